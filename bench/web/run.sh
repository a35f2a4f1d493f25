#!/usr/bin/env bash
# The web edition's cost on loopback in each engine the page's tests drive (Debian's Chromium,
# Firefox ESR and WebKitGTK, through the tests' own seam and server): the time from the icon to the
# window and to the first title frame (first visit, a second start and a later visit), the bytes
# fetched before the click, from it to that frame and in all (with the sizes of the site's files as
# the server sends them, brotli and gzip), and the browser's CPU at the title loop and from step
# 200 on, each over a bare page with the same icon, window, canvas and three timers (bare.html)
# measured in the same run in the same engine; the CPU once with the music playing through Web
# Audio and once in a browser without it (silent).
#
# Targets: the first frame within 300 ms of start-up; at most 600 kB fetched before it; CPU at
# most 1.2x the bare page's.
#
# Usage: bench/web/run.sh [SITE_DIR]     (build-web/site by default; ENGINES="chromium firefox
#        webkit" ROUNDS=3 RUN_SECONDS=10 SETTLE_SECONDS=5)
# It is a benchmark, not a test: run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/../.."
site=${1:-build-web/site}
[ -f "$site/index.html" ] || { echo "no site in $site: build it first (./run.sh web)" >&2; exit 1; }
[ -d web/node_modules/playwright-core ] || { echo "no web/node_modules: build the web preset first" >&2; exit 1; }
for engine in ${ENGINES:-chromium firefox webkit}; do
  POWAPON_ENGINE=$engine POWAPON_SITE="$(realpath "$site")" node bench/web/measure.mjs "$(realpath "$site")" "$(realpath bench/web)"
done
