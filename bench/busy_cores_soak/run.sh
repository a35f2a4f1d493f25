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
# With REFERENCE=1 a second stream plays beside ours all the while, a tone from pacat (named
# "reference", asking for 2 s of latency), and its dropouts are counted in the same log: when the
# reference drops out at the same rate, the dropouts are the server's under that load, not ours.
#
# Usage: bench/busy_cores_soak/run.sh            (needs a build: cmake --build build --target powapon)
#        SECONDS_BUSY=60 SERVER=pulseaudio bench/busy_cores_soak/run.sh
#        REFERENCE=1 bench/busy_cores_soak/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
busy_seconds=${SECONDS_BUSY:-300}
server=${SERVER:-pipewire}
reference=${REFERENCE:-0}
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
if [ "$reference" = 1 ]; then
  sox -n -r 22050 -c 2 -b 16 -e signed -t raw "$scratch/tone.raw" synth "$((busy_seconds + 60))" sine 440 vol 0.1
  pacat --stream-name=reference --client-name=reference --format=s16le --rate=22050 --channels=2 \
    --latency-msec=2000 "$scratch/tone.raw" &
  reference_player=$!
  pids+=("$reference_player")
fi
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
if [ "$reference" = 1 ]; then
  kill -0 "$reference_player" || { echo "the reference stream ended before the busy time did" >&2; exit 1; }
fi

# The dropouts the server logged in the busy time for the stream of one name, into a file.
count_dropouts() {
  local pattern
  if [ "$server" = pulseaudio ]; then
    pattern="(Actual|Implicit) underrun of '$1'"
  else
    pattern="\\[$1\\]: UNDERFLOW|\\($1-[0-9]+\\) client too slow!"
  fi
  tail -c +"$((from + 1))" "$sound_server_log" | head -c "$((to - from))" | grep -aE "$pattern" >"$2" || true
  wc -l <"$2"
}
dropouts=$(count_dropouts "$name" "$scratch/dropouts")
echo "Dropouts of the program's stream in $busy_seconds s: $dropouts"
head -5 "$scratch/dropouts"
if [ "$reference" = 1 ]; then
  echo "Dropouts of the reference stream in the same $busy_seconds s: $(count_dropouts reference "$scratch/reference")"
  head -5 "$scratch/reference"
fi
[ "$dropouts" -eq 0 ]
