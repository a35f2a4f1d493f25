#!/usr/bin/env bash
# Builds the web edition into build-web/site/: first what it takes from the desktop build (the app
# folder's pictures and data files, the caption atlas and the icons), then the page and the core
# with emscripten. Extra arguments go to both CMake configurations (./test.sh gives -DPOWAPON_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends nodejs npm
fi
# The npm packages, exactly as package-lock.json pins them.
(cd web && npm ci --no-audit --no-fund --loglevel=error)

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$jobs" --target powapon_web_inputs
# Debian's emscripten finds its JavaScript packages (acorn) in the system's node folder.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DPOWAPON_DESKTOP_BUILD="$PWD/build" "$@" >/dev/null
cmake --build build-web -j"$jobs" --target "${POWAPON_WEB_TARGETS:-all}"
