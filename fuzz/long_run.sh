#!/usr/bin/env bash
# Runs each fuzzer for SECONDS on a fresh corpus from its seeds and prints, for each, the inputs
# executed, the coverage edges at the start (after the seeds) and at the end, and its findings (the
# inputs it saved as crashes, leaks, time-outs or out-of-memory). Builds the fuzzers first (clang).
# Usage: fuzz/long_run.sh SECONDS [FUZZER...]   (all fuzzers when none is named)
# The logs, corpora and findings stay in build-fuzz/long_run/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/long_run.sh SECONDS [FUZZER...]}
shift
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPOWAPON_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target powapon_fuzzers >/dev/null
if [ $# -eq 0 ]; then
  set -- $(cd fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')
fi
out=build-fuzz/long_run
mkdir -p "$out"
printf '%-22s %12s %10s %10s %9s\n' fuzzer executions edges_start edges_end findings
status=0
for name in "$@"; do
  rm -rf "${out:?}/$name" && mkdir -p "$out/$name/findings"
  log=$out/$name.log
  code=0
  QT_QPA_PLATFORM=offscreen fuzz/run_fuzzer.sh "build-fuzz/fuzz/$name" "$out/$name/corpus" "fuzz/seeds/$name" \
    "fuzz/dictionaries/$name.dict" "$seconds" >"$log" 2>&1 || code=$?
  # run_fuzzer.sh saves findings beside the corpus folder.
  find "$out/$name" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
    -exec mv {} "$out/$name/findings/" \;
  findings=$(find "$out/$name/findings" -type f | wc -l)
  [ "$code" -ne 0 ] && [ "$findings" -eq 0 ] && findings="exit $code"
  executions=$(sed -n 's/^stat::number_of_executed_units: //p' "$log")
  start=$(sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$log" | head -1)
  end=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-22s %12s %10s %10s %9s\n' "$name" "${executions:-?}" "${start:-?}" "${end:-?}" "$findings"
  [ "$findings" = 0 ] || status=1
done
exit $status
