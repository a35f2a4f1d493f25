#!/usr/bin/env bash
# Installs what is missing, builds and checks the Debian package, then builds and runs every test,
# one CMake workflow (CMakePresets.json) after another, each treating a compiler warning as an
# error: the unit and whole-program tests (one of them installs that package); the web edition's
# (the core's unit tests under node, the page and its music in Chromium); the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer; the music's tests under ThreadSanitizer; and a
# short run of each fuzzer when clang is present.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh run build test web
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

tools/check_package.sh
cmake --workflow --preset default
cmake --workflow --preset web
cmake --workflow --preset sanitize
cmake --workflow --preset tsan
if command -v clang++ >/dev/null; then
  cmake --workflow --preset fuzz
else
  echo "clang++ not found: the fuzzers are skipped"
fi
