#!/usr/bin/env bash
# Whether the music plays without a dropout for minutes on end while every core is busy.
#
# Starts an X server with openbox and a sound server of its own (PipeWire with pipewire-pulse and
# wireplumber, or with SERVER=pulseaudio a PulseAudio server), both with a null sink, starts
# powapon from a copy of the built app folder, lets the title tune play for a few seconds, and then
# keeps every core busy with a shell loop for SECONDS (300 by default). It prints the dropouts the
# server logged for the program's stream in that time, and the graph's cycle on PipeWire; it fails
# when there was one. Not part of ./test.sh: it takes minutes and wants a machine to itself.
#
# Usage: bench/busy_cores_soak/run.sh            (needs a build: cmake --build build --target powapon)
#        SECONDS_BUSY=60 SERVER=pulseaudio bench/busy_cores_soak/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
busy_seconds=${SECONDS_BUSY:-300}
server=${SERVER:-pipewire}
name="ぽわぽん"

[ -x build/powapon/powapon ] || { echo "build powapon first: cmake --build build --target powapon" >&2; exit 1; }
source bench/bench_session.sh soak
cp -r build/powapon "$scratch/app"

start_x_server
start_window_manager
if [ "$server" = pulseaudio ]; then
  start_sound_server
else
  start_pipewire
fi

"$scratch/app/powapon" >"$scratch/powapon.log" 2>&1 &
program=$!
for _ in $(seq 300); do
  LC_ALL=C pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$program\"" && break
  sleep 0.1
done
LC_ALL=C pactl list sink-inputs | grep -q "application.process.id = \"$program\"" ||
  { echo "the program plays on no stream" >&2; exit 1; }
# A stream may start on an empty buffer without a listener hearing a gap.
sleep 3

if [ "$server" != pulseaudio ]; then
  echo "PipeWire's graph runs in cycles of $(pipewire_cycle) frames"
fi

from=$(stat -c %s "$sound_server_log")
busy=()
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
  pids+=($!)
done
echo "Every core ($(nproc)) busy for $busy_seconds s against $server..."
sleep "$busy_seconds"
kill "${busy[@]}"
to=$(stat -c %s "$sound_server_log")
kill -0 "$program" || { echo "the program ended" >&2; exit 1; }

if [ "$server" = pulseaudio ]; then
  pattern="(Actual|Implicit) underrun of '$name'"
else
  pattern="\\[$name\\]: UNDERFLOW|\\($name-[0-9]+\\) client too slow!"
fi
tail -c +"$((from + 1))" "$sound_server_log" | head -c "$((to - from))" | grep -aE "$pattern" >"$scratch/dropouts" || true
dropouts=$(wc -l <"$scratch/dropouts")
echo "Dropouts of the program's stream in $busy_seconds s: $dropouts"
head -5 "$scratch/dropouts"
[ "$dropouts" -eq 0 ]
