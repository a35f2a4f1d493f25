#!/usr/bin/env bash
# Whole-program cost of powapon against the toolkit's floor.
#
# Builds powapon and, in the same run, a bare Qt program with the same window (its button and label included) and timers
# (bare_qt.cpp), then runs the two alternately on an X server of its own (Xvfb with openbox), in
# three phases:
#   title   the title loop, no press;
#   story   the button pressed through steps 1 to 199 while measuring (pictures, captions, shakes);
#   end     200 presses first, then steps 200 and later, where nothing is drawn any more.
# For each phase it prints the medians of the CPU time used during the measured window
# (utime + stime of the whole process, every thread), the wake-ups a second in that window (the
# times any thread of the process slept and was woken again: voluntary context switches), the
# peak resident memory (VmHWM) and the time from launch to the mapped window, and the ratio
# ours/bare. Peak memory is also set against the bare program plus the SoundFont, which the music
# player keeps in memory when it can play.
#
# Without SOUND=1 the programs find no sound server (PULSE_SERVER names a socket that does not
# exist): the music player opens no output, loads no SoundFont and renders nothing. SOUND=1 runs
# both programs against a PulseAudio server of the script's own with a null sink (needs the
# pulseaudio package), so the SoundFont is loaded and the tunes are rendered as on a desktop with
# sound. PIPEWIRE=1 runs them instead on a PipeWire stack of the script's own (pipewire,
# wireplumber, pipewire-pulse and a null sink; needs the pipewire-pulse and wireplumber packages).
# With either server the table also gives the server's own wake-ups a second in the measured
# window (voluntary context switches of pulseaudio, or of pipewire, pipewire-pulse and
# wireplumber), and what our program adds to them over the bare one, which plays nothing. Last, the
# same is measured for stock players of a tone beside the bare program, with their own wake-ups: pacat
# (a client of the PulseAudio protocol, as we are) asking for 2 s of latency, and on PipeWire also
# pw-play (a native PipeWire client, with no pipewire-pulse in the path) asking for 1 s.
#
# Targets: with the music playing, at most 15 wake-ups a second at the title loop and 5 from step
# 200 on, and CPU at the title loop at most 1.2x the bare program's; without a sound server,
# start-up at most 1.2x and peak memory at most 1.15x the bare program's; at most 60 server
# wake-ups a second for our music.
#
# Usage: bench/whole_program/run.sh            (ROUNDS=5 RUN_SECONDS=10 by default)
#        ROUNDS=3 RUN_SECONDS=6 PHASES="story end" SOUND=1 bench/whole_program/run.sh
#        ROUNDS=1 RUN_SECONDS=10 PHASES="title end" PIPEWIRE=1 bench/whole_program/run.sh
# Every single run is kept in build/whole_program/runs.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
rounds=${ROUNDS:-5}
run_seconds=${RUN_SECONDS:-10}
phases=${PHASES:-title story end}
sound=${SOUND:-0}
pipewire=${PIPEWIRE:-0}
soundfont=/usr/share/sounds/sf2/default-GM.sf2

echo "Building powapon and the bare program..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
cmake -S bench/whole_program -B build/whole_program -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/whole_program -j"$(nproc)" >/dev/null

source bench/bench_session.sh cost

# Ours runs from a copy of the app folder, so the build's profile stays as it is.
cp -r build/powapon "$scratch/app"
ours=$scratch/app/powapon
bare=$root/build/whole_program/bare_qt
launch=$root/build/whole_program/launch_timed

sound_servers=()
if [ "$pipewire" = 1 ]; then
  start_session pipewire
  echo "Sound: PipeWire ($(pipewire --version | awk '/Linked/ { print $NF }')) with pipewire-pulse and a null sink"
elif [ "$sound" = 1 ]; then
  start_session pulseaudio
  echo "Sound: a PulseAudio server with a null sink"
else
  start_session none
  export PULSE_SERVER=unix:$scratch/no-sound-server
  echo "Sound: no sound server"
fi

peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# Presses the space bar n times, delay ms apart, in the program's window.
press() {
  local window=$1 n=$2 delay=$3
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  # shellcheck disable=SC2046
  xdotool key --clearmodifiers --delay "$delay" $(yes space | head -n "$n")
}

# One run of one program in one phase; appends "cpu_ms peak_kb startup_ms wakes_per_s
# server_wakes_per_s" to the results file.
run_once() {
  local who=$1 phase=$3
  launch_and_wait "$2"
  local pid=$launched_pid startup=$shown_ms
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.05
  done
  case $phase in
    title) sleep 1 ;;
    end) press "$window" 200 5; sleep 1 ;;
    story) sleep 1 ;;
  esac
  local before woken
  before=$(cpu_ms "$pid")
  read -r woken _ < <(wakes "$pid")
  local server_before
  server_before=$(server_wakes)
  if [ "$phase" = story ]; then
    # Steps 1 to 199 spread over the measured window; the shakes come with the first step of each range.
    press "$window" 199 $((run_seconds * 1000 / 220)) &
    local presser=$!
    sleep "$run_seconds"
    wait "$presser"
  else
    sleep "$run_seconds"
  fi
  local after peak awake
  after=$(cpu_ms "$pid")
  read -r awake _ < <(wakes "$pid")
  local server_after
  server_after=$(server_wakes)
  peak=$(peak_kb "$pid")
  [ "$pipewire" = 1 ] && [ "$who" = ours ] && echo "$phase: PipeWire's graph runs in cycles of $(pipewire_cycle) frames"
  kill -TERM "$pid"
  wait "$launcher" || true
  program=""
  local result
  result="$(awk -v a="$after" -v b="$before" 'BEGIN { print a - b }') $peak $startup"
  result="$result $(awk -v a="$awake" -v b="$woken" -v s="$run_seconds" 'BEGIN { printf "%.1f", (a - b) / s }')"
  result="$result $(awk -v a="$server_after" -v b="$server_before" -v s="$run_seconds" 'BEGIN { printf "%.1f", (a - b) / s }')"
  echo "$result" >>"$scratch/$phase.$who"
  echo "$phase $who $result" >>"$runs"
}


runs=$root/build/whole_program/runs.txt
echo "phase program cpu_ms peak_kb startup_ms wakes_per_s server_wakes_per_s" >"$runs"

soundfont_kb=0
[ -e "$soundfont" ] && soundfont_kb=$(( $(stat -L -c %s "$soundfont") / 1024 ))

printf '\n%d rounds of %d s per phase; each round runs the bare program and powapon, alternating which goes first.\n' \
  "$rounds" "$run_seconds"
printf 'SoundFont %s: %d kB\n\n' "$(readlink -f "$soundfont" 2>/dev/null || echo none)" "$soundfont_kb"
printf '%-6s %-28s %10s %10s %10s %8s\n' phase measure bare ours ours/bare target
for phase in $phases; do
  for round in $(seq "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
      run_once bare "$bare" "$phase"; run_once ours "$ours" "$phase"
    else
      run_once ours "$ours" "$phase"; run_once bare "$bare" "$phase"
    fi
  done
  b_cpu=$(column_median "$scratch/$phase.bare" 1); o_cpu=$(column_median "$scratch/$phase.ours" 1)
  b_mem=$(column_median "$scratch/$phase.bare" 2); o_mem=$(column_median "$scratch/$phase.ours" 2)
  b_up=$(column_median "$scratch/$phase.bare" 3); o_up=$(column_median "$scratch/$phase.ours" 3)
  b_wake=$(column_median "$scratch/$phase.bare" 4); o_wake=$(column_median "$scratch/$phase.ours" 4)
  b_server=$(column_median "$scratch/$phase.bare" 5); o_server=$(column_median "$scratch/$phase.ours" 5)
  awk -v p="$phase" -v s="$run_seconds" -v bc="$b_cpu" -v oc="$o_cpu" -v bm="$b_mem" -v om="$o_mem" \
      -v bu="$b_up" -v ou="$o_up" -v bw="$b_wake" -v ow="$o_wake" -v sf="$soundfont_kb" \
      -v bs="$b_server" -v os="$o_server" -v servers="${#sound_servers[@]}" 'BEGIN {
    wake_target = p == "title" ? "15/s" : p == "end" ? "5/s" : ""
    printf "%-6s %-28s %10.0f %10.0f %10.2f %8s\n", p, "CPU ms in " s " s", bc, oc, (bc > 0 ? oc / bc : 0), (p == "title" ? "1.2" : "")
    printf "%-6s %-28s %10.1f %10.1f %10.2f %8s\n", "", "wake-ups a second", bw, ow, (bw > 0 ? ow / bw : 0), wake_target
    printf "%-6s %-28s %10.1f %10.1f %10.2f %8s\n", "", "start-up ms", bu, ou, ou / bu, "1.2"
    printf "%-6s %-28s %10.1f %10.1f %10.2f %8s\n", "", "peak memory MB", bm / 1024, om / 1024, om / bm, "1.15"
    printf "%-6s %-28s %10.1f %10.1f %10.2f\n", "", "peak memory MB, + SoundFont", (bm + sf) / 1024, om / 1024, om / (bm + sf)
    if (servers > 0) {
      printf "%-6s %-28s %10.1f %10.1f %10.2f\n", "", "server wake-ups a second", bs, os, (bs > 0 ? os / bs : 0)
      printf "%-6s %-28s %10s %10.1f %10s %8s\n", "", "server wake-ups for ours", "", os - bs, "", "60/s"
    }
  }'
done

# Wake-ups a second over the measured window of the sound servers (less what they make beside the
# bare program alone) and of a reference player started by the command given, beside the bare program.
reference_wakes() {
  launch_and_wait "$bare"
  "$@" >>"$scratch/players.log" 2>&1 &
  local player=$!
  pids+=("$player")
  sleep 3
  local server_before before
  server_before=$(server_wakes)
  read -r before _ < <(wakes "$player")
  sleep "$run_seconds"
  local server_after after
  server_after=$(server_wakes)
  read -r after _ < <(wakes "$player")
  kill "$player" "$program"
  wait "$launcher" || true
  program=""
  awk -v sa="$server_after" -v sb="$server_before" -v a="$after" -v b="$before" -v s="$run_seconds" -v bs="$b_server" \
    'BEGIN { printf "%.1f %.1f", (sa - sb) / s - bs, (a - b) / s }'
}

if [ ${#sound_servers[@]} -gt 0 ]; then
  printf '\nWake-ups a second for stock players of a tone beside the bare program, against ours (last phase):\n'
  printf '%-40s %14s %14s\n' player "server wakes/s" "player wakes/s"
  printf '%-40s %14.1f %14s\n' "powapon (server's, ours over bare)" "$(awk -v o="$o_server" -v b="$b_server" 'BEGIN { print o - b }')" ""
  # Tones longer than the measure: pacat keeps the server's buffer full as it plays.
  sox -n -r 22050 -c 2 -b 16 "$scratch/tone.wav" synth $((run_seconds + 300)) sine 440 vol 0.1
  read -r server player <<<"$(reference_wakes pacat --file-format=wav --latency-msec=2000 "$scratch/tone.wav")"
  printf '%-40s %14.1f %14.1f\n' "pacat, 2 s latency" "$server" "$player"
  if [ "$pipewire" = 1 ]; then
    # A native PipeWire client at the graph's longest cycle: no pipewire-pulse in the path.
    read -r server player <<<"$(reference_wakes pw-play --latency=1s "$scratch/tone.wav")"
    printf '%-40s %14.1f %14.1f\n' "pw-play, native, 1 s latency" "$server" "$player"
  fi
fi
