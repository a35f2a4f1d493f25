#!/usr/bin/env bash
# The web edition against its anchors, in each engine the page's tests drive (Debian's Chromium,
# Firefox ESR and WebKitGTK, through the tests' own seam and server): a bare page with the toy's
# window, canvas and timers, a typical page that plays the same tune through js-synthesizer, and
# the toy. It prints the CPU of the browser's processes as ratios between them, and the time from
# the click to the first frame and to the first sound and the bytes before them, on loopback and on
# two slower links, on a first visit and a second one.
#
# Usage: bench/web/run.sh [SITE_DIR]     (build-web/site by default; ENGINES="chromium firefox
#        webkit" ROUNDS=5 LATENCY_ROUNDS=3 RUN_SECONDS=10)
# It is a benchmark, not a test: run it on a quiet machine. Needs pulseaudio for the null sink the
# browsers play into.
set -euo pipefail
cd "$(dirname "$0")/../.."
site=${1:-build-web/site}
[ -f "$site/index.html" ] || { echo "no site in $site: build it first (./run.sh web)" >&2; exit 1; }
[ -d web/node_modules/js-synthesizer ] || { echo "no web/node_modules: build the web preset first" >&2; exit 1; }
for engine in ${ENGINES:-chromium firefox webkit}; do
  POWAPON_ENGINE=$engine POWAPON_SITE="$(realpath "$site")" node bench/web/measure.mjs "$(realpath "$site")"
done
