#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and whole-program tests,
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# fuzzing run when clang is present.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPOWAPON_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L unit

if command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPOWAPON_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j"$jobs" --target powapon_fuzzers
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
else
  echo "clang++ not found: the fuzzers are skipped"
fi
