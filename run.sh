#!/usr/bin/env bash
# Installs what is missing, builds, and starts powapon.
#   ./run.sh               the desktop program
#   ./run.sh web [PORT]    the web edition, served on http://127.0.0.1:PORT/ (8000 by default)
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = web ]; then
  tools/setup.sh run build web
  tools/build_web.sh
  exec node web/serve.mjs build-web/site "${2:-8000}"
fi
tools/setup.sh run build
cmake --preset run >/dev/null
# Only the app folder: the program, its pictures, data files and tunes. ./test.sh builds the rest.
cmake --build --preset run -j"$(nproc)"
exec build/powapon/powapon
