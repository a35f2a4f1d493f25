#!/usr/bin/env bash
# Builds the web edition's site into build-web/site/: first what it takes from the desktop build
# (the app folder's pictures and data files, the caption atlas and the icons), then the core and the
# page with emscripten. The site's build installs the npm packages with npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset run >/dev/null
cmake --build --preset run-web-inputs -j"$jobs"
cmake --preset run-web >/dev/null
cmake --build --preset run-web -j"$jobs"
