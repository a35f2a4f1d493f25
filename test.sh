#!/usr/bin/env bash
# Installs what is missing, builds and checks the Debian package, then builds and runs every test,
# tree by tree (the presets of CMakePresets.json), each treating a compiler warning as an
# error: the unit and whole-program tests (one of them installs that package); the web edition's
# (the core's unit tests under node, the page and its music in Chromium, Firefox and WebKitGTK); the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer; the music's tests under ThreadSanitizer; and a
# short run of each fuzzer when clang is present.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh run build test web
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

tools/check_package.sh
cmake --preset default
cmake --build --preset default
# The soak spends minutes waiting on the program: the web edition and the ThreadSanitizer tree build
# beside it, and the default tree's other tests, some of which must run alone, come after.
soak='^Soak\.'
soak_log=build/Testing/soak.log
mkdir -p build/Testing
ctest --preset default -R "$soak" --no-tests=error >"$soak_log" 2>&1 &
soak_run=$!
built=0
{ cmake --preset web && cmake --build --preset web && cmake --preset tsan && cmake --build --preset tsan; } ||
  built=$?
soak_passed=0
wait "$soak_run" || soak_passed=$?
cat "$soak_log"
if [ "$soak_passed" -ne 0 ] || [ "$built" -ne 0 ]; then exit 1; fi
ctest --preset default -E "$soak"
ctest --preset web
cmake --workflow --preset sanitize
ctest --preset tsan
if command -v clang++ >/dev/null; then
  cmake --workflow --preset fuzz
else
  echo "clang++ not found: the fuzzers are skipped"
fi
