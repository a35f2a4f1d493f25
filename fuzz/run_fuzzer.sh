#!/usr/bin/env bash
# Runs one fuzzer for a while: a fresh working corpus seeded from the seed folder, with the
# fuzzer's dictionary.
# Usage: run_fuzzer.sh FUZZER CORPUS_DIR SEED_DIR DICTIONARY [SECONDS]
set -euo pipefail
fuzzer=$1 corpus=$2 seeds=$3 dictionary=$4 seconds=${5:-30}
rm -rf "$corpus" && mkdir -p "$corpus"
[ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$dictionary" -artifact_prefix="$(dirname "$corpus")/" "$corpus"
