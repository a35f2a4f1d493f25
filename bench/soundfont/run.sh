#!/usr/bin/env bash
# What a large SoundFont costs powapon, against the shipped default one in the same run.
#
# The program always loads /usr/share/sounds/sf2/default-GM.sf2. This script runs it in a private
# mount namespace of its own where that file is, in turn, the default SoundFont and the large one
# (LARGE, FluidR3_GM.sf2 from fluid-soundfont-gm by default), so the system's choice is never
# touched. Each run starts the program on an X server and a PulseAudio server of the script's own,
# records the null sink's monitor and prints:
#   first sound   from the window being mapped to the first sound heard on the monitor;
#   peak memory   the program's VmHWM a few seconds into the title tune.
# Targets for the large SoundFont: the first sound within 300 ms of the window, and peak memory
# at most 40 MB above the run with the default SoundFont.
#
# Usage: bench/soundfont/run.sh                      (ROUNDS=3)
#        LARGE=/path/to/FluidR3_GM.sf2 ROUNDS=5 bench/soundfont/run.sh
set -euo pipefail
[ -n "${TRACE:-}" ] && set -x
cd "$(dirname "$0")/../.."
root=$(pwd)
rounds=${ROUNDS:-3}
default_font=/usr/share/sounds/sf2/default-GM.sf2
large=${LARGE:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
rate=22050

if [ -z "${POWAPON_IN_NAMESPACE:-}" ]; then
  [ -e "$large" ] || { echo "no large SoundFont at $large (apt-get install fluid-soundfont-gm, or set LARGE)" >&2; exit 1; }
  [ -e "$default_font" ] || { echo "no $default_font: run tools/setup.sh" >&2; exit 1; }
  echo "Building powapon and the launcher..."
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target powapon with_session >/dev/null
  cmake -S bench/whole_program -B build/whole_program -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/whole_program -j"$(nproc)" --target launch_timed >/dev/null
  # A mount namespace of our own: root may bind files there; anyone else maps to root in a user
  # namespace of their own.
  if [ "$(id -u)" = 0 ]; then unshare_flags=(-m); else unshare_flags=(-r -m); fi
  POWAPON_IN_NAMESPACE=1 exec unshare "${unshare_flags[@]}" --propagation private "$0" "$@"
fi

source bench/bench_session.sh soundfont
cp -r build/powapon "$scratch/app"
cp "$(readlink -f "$default_font")" "$scratch/default.sf2"
launch=$root/build/whole_program/launch_timed

start_session pulseaudio

now_ns() { date +%s%N; }

# The index of the first sample louder than -50 dBFS in a raw mono s16 file, or nothing.
first_sound() {
  od -An -v -td2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > 100) { print NR - 1; exit } }' || true
}

# One run with the SoundFont given; prints "first_sound_ms peak_kb".
run_once() {
  local font=$1 recording=$scratch/monitor.raw
  mount --bind "$font" "$(readlink -f "$default_font")"
  parec --raw --format=s16le --channels=1 --rate="$rate" --latency-msec=5 -d "$POWAPON_SINK.monitor" >"$recording" &
  local recorder=$!
  local recording_from
  recording_from=$(now_ns)
  # The recording has begun once its first bytes are in.
  for _ in $(seq 200); do [ -s "$recording" ] && break; sleep 0.01; done
  recording_from=$(( $(now_ns) - $(stat -c %s "$recording") / 2 * 1000000000 / rate ))
  local launched
  launched=$(now_ns)
  launch_and_wait "$scratch/app/powapon"
  local pid=$launched_pid
  sleep 4
  local peak
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$launcher" || true
  program=""
  kill "$recorder"; wait "$recorder" 2>/dev/null || true
  umount "$(readlink -f "$default_font")"
  local sample
  sample=$(first_sound "$recording")
  [ -n "$sample" ] || { echo "no sound heard" >&2; exit 1; }
  awk -v r="$recording_from" -v l="$launched" -v w="$shown_ms" -v s="$sample" -v rate="$rate" -v p="$peak" \
    'BEGIN { heard = (r - l) / 1e6 + s * 1000 / rate; printf "%.0f %d\n", heard - w, p }'
}

printf '\n%d rounds; default SoundFont %s (%d kB), large %s (%d kB)\n\n' "$rounds" \
  "$(readlink -f "$default_font")" $(( $(stat -L -c %s "$default_font") / 1024 )) \
  "$large" $(( $(stat -L -c %s "$large") / 1024 ))
for round in $(seq "$rounds"); do
  run_once "$scratch/default.sf2" >>"$scratch/default.runs"
  run_once "$large" >>"$scratch/large.runs"
done
d_first=$(column_median "$scratch/default.runs" 1); l_first=$(column_median "$scratch/large.runs" 1)
d_peak=$(column_median "$scratch/default.runs" 2); l_peak=$(column_median "$scratch/large.runs" 2)
printf '%-34s %10s %10s %10s %10s\n' measure default large large-default target
awk -v df="$d_first" -v lf="$l_first" -v dp="$d_peak" -v lp="$l_peak" 'BEGIN {
  printf "%-34s %10.0f %10.0f %10.0f %10s\n", "first sound, ms after the window", df, lf, lf - df, "<=300"
  printf "%-34s %10.1f %10.1f %10.1f %10s\n", "peak memory MB", dp / 1024, lp / 1024, (lp - dp) / 1024, "<=40"
}'
