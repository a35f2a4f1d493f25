#!/usr/bin/env bash
# Installs what is missing, builds, and starts powapon.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh run build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the app folder: the program, its pictures, data files and tunes. ./test.sh builds the rest.
cmake --build build -j"$(nproc)" --target powapon powapon_cg powapon_data_files powapon_tunes
exec build/powapon/powapon
