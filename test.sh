#!/usr/bin/env bash
# Installs what is missing, builds and checks the Debian package, builds, and runs every test: the
# unit and whole-program tests (one of them installs that package), the web edition's tests (the
# core's unit tests under node, the page in Chromium), the unit tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the music tests under ThreadSanitizer, and a short fuzzing run
# when clang is present. Every build treats a compiler warning as an error.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh run build test web
jobs=$(nproc)

tools/check_build_depends.sh
tools/check_package.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOWAPON_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

tools/build_web.sh -DPOWAPON_WERROR=ON
ctest --test-dir build-web --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPOWAPON_SANITIZE=ON -DPOWAPON_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L unit

# The tests labelled "tsan" (the music's: its player is shared by the user-interface thread and
# the music's own thread) run again under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOWAPON_TSAN=ON -DPOWAPON_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target powapon_tsan_tests
TSAN_OPTIONS="history_size=7 suppressions=$PWD/tests/music/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L tsan

if command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPOWAPON_FUZZ=ON \
    -DPOWAPON_WERROR=ON >/dev/null
  cmake --build build-fuzz -j"$jobs" --target powapon_fuzzers
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
else
  echo "clang++ not found: the fuzzers are skipped"
fi
