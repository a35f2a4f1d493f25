#!/usr/bin/env bash
# Installs what is missing, builds and checks the Debian package, builds, and runs every test: the
# unit and whole-program tests (one of them installs that package), the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the music tests under ThreadSanitizer, and a
# short fuzzing run when clang is present. Every build treats a compiler warning as an error.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh run build test
jobs=$(nproc)

tools/check_build_depends.sh
tools/check_package.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOWAPON_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPOWAPON_SANITIZE=ON -DPOWAPON_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L unit

# The music player is shared by the user-interface thread and the music's own thread.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOWAPON_TSAN=ON -DPOWAPON_WERROR=ON >/dev/null
music_tests=(music_logic_test music_player_test music_tunes_test)
cmake --build build-tsan -j"$jobs" --target "${music_tests[@]}"
for test in "${music_tests[@]}"; do
  echo "ThreadSanitizer: $test"
  QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="history_size=7 suppressions=$PWD/tests/music/tsan.supp" \
    "build-tsan/tests/music/$test" --gtest_brief=1
done

if command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPOWAPON_FUZZ=ON \
    -DPOWAPON_WERROR=ON >/dev/null
  cmake --build build-fuzz -j"$jobs" --target powapon_fuzzers
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
else
  echo "clang++ not found: the fuzzers are skipped"
fi
