#!/usr/bin/env bash
# Builds the web edition's site into build-web/site/: first what it takes from the desktop build
# (the app folder's pictures and data files, the caption atlas and the icons), then the core and the
# page with emscripten. The site's build installs the npm packages with npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target powapon_web_inputs
# Debian's emscripten finds its JavaScript packages (acorn) in the system's node folder.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DPOWAPON_DESKTOP_BUILD="$PWD/build" >/dev/null
cmake --build build-web -j"$jobs" --target powapon_site
