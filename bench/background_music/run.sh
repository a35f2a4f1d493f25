#!/usr/bin/env bash
# What the background music costs: powapon at its title loop, playing "uu.mid", against the
# fluidsynth command line playing the same "uu.mid" with the same SoundFont and its default
# settings.
#
# Starts a PulseAudio server of its own (a null sink with rewinds off, as with them PulseAudio 16
# can stall a new stream; reached through an anonymous unix socket in a scratch folder via
# PULSE_SERVER, so no real sound server or sound card is touched) and an X server (Xvfb) for
# powapon, then runs the two programs by turns for the same time. For every run it reads, over the
# measured window after a warm-up:
#   cpu        CPU time of the whole process (all threads) per second of wall time, in percent;
#   wakes      times a thread of the process went to sleep and was woken again, per second
#              (voluntary context switches, summed over its threads);
#   audio      the same for the audio threads alone: our "music" thread, or FluidSynth's
#              "pulse-audio" writer and libpulse's "threaded-ml" main loop;
#   server     CPU of the sound server in the same window, in percent;
#   underruns  the times the server found the stream's buffer empty while it played ("underrun"
#              lines of its debug log).
# Phases: "quiet" on an otherwise idle machine; "busy" with a second process keeping one core busy
# throughout. It prints the medians per phase and program, ours over the command line's.
#
# Targets: ours at most 0.25x the command line's CPU, at most 5 audio wake-ups a second, and no
# underruns in either phase.
#
# Usage: bench/background_music/run.sh          (ROUNDS=3 RUN_SECONDS=10 PHASES="quiet busy")
# Every single run is kept in build/background_music/runs.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
rounds=${ROUNDS:-3}
run_seconds=${RUN_SECONDS:-10}
warm_up=${WARM_UP_SECONDS:-3}
phases=${PHASES:-quiet busy}
soundfont=/usr/share/sounds/sf2/default-GM.sf2

for tool in pulseaudio pactl fluidsynth Xvfb; do
  command -v "$tool" >/dev/null || { echo "needs $tool: run tools/setup.sh" >&2; exit 1; }
done

echo "Building the app folder..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target powapon powapon_cg powapon_data_files powapon_tunes with_session >/dev/null

source bench/bench_session.sh music-cost
busy=""  # the busy process of the busy phase

# Ours runs from a copy of the app folder, so the build's profile stays as it is.
cp -r build/powapon "$scratch/app"
ours=$scratch/app/powapon
tune=$scratch/app/dat/uu.mid

start_session --no-window-manager pulseaudio

# Ours renders and writes on its thread "music"; FluidSynth's driver writes on "pulse-audio" beside
# libpulse's main loop "threaded-ml".
audio_threads="music|pulse-audio|threaded-ml"
underruns() { grep -c -i 'underrun of' "$sound_server_log" || true; }

# One run; appends "cpu wakes audio server underruns" to the phase's results for that program.
run_once() {
  local who=$1 phase=$2
  shift 2
  "$@" >>"$scratch/programs.log" 2>&1 &
  program=$!
  sleep "$warm_up"
  kill -0 "$program" 2>/dev/null || { echo "$who ended before it was measured" >&2; exit 1; }
  local cpu0 wake0 audio0 server0 under0
  cpu0=$(cpu_ms "$program")
  read -r wake0 audio0 < <(wakes "$program" "$audio_threads")
  server0=$(cpu_ms "$sound_server")
  under0=$(underruns)
  sleep "$run_seconds"
  local cpu1 wake1 audio1 server1 under1
  cpu1=$(cpu_ms "$program")
  read -r wake1 audio1 < <(wakes "$program" "$audio_threads")
  server1=$(cpu_ms "$sound_server")
  under1=$(underruns)
  kill -TERM "$program"
  wait "$program" 2>/dev/null || true
  program=""
  local result
  result=$(awk -v s="$run_seconds" -v c0="$cpu0" -v c1="$cpu1" -v w0="$wake0" -v w1="$wake1" \
    -v a0="$audio0" -v a1="$audio1" -v v0="$server0" -v v1="$server1" -v u=$((under1 - under0)) \
    'BEGIN { printf "%.2f %.0f %.0f %.2f %d", (c1 - c0) / s / 10, (w1 - w0) / s, (a1 - a0) / s, (v1 - v0) / s / 10, u }')
  echo "$result" >>"$scratch/$phase.$who"
  echo "$phase $who $result" >>"$runs"
  sleep 1
}

column_sum() { awk -v c="$2" '{ s += $c } END { print s + 0 }' "$1"; }

mkdir -p build/background_music
runs=$root/build/background_music/runs.txt
echo "phase program cpu_percent wakes_per_s audio_wakes_per_s server_cpu_percent underruns" >"$runs"

echo "Each run: ${warm_up} s warm-up, then ${run_seconds} s measured; $rounds rounds by turns."
for phase in $phases; do
  if [ "$phase" = busy ]; then
    sh -c 'while :; do :; done' &
    busy=$!
    pids+=("$busy")
  fi
  for round in $(seq "$rounds"); do
    echo "  $phase round $round"
    run_once ours "$phase" "$ours"
    run_once cli "$phase" fluidsynth -n -i -a pulseaudio "$soundfont" "$tune"
  done
  if [ -n "$busy" ]; then
    kill "$busy"
    wait "$busy" 2>/dev/null || true
    busy=""
  fi
done

echo
printf '%-6s %-5s %8s %9s %9s %9s %10s\n' phase who "cpu %" "wakes/s" "audio/s" "server %" underruns
for phase in $phases; do
  for who in ours cli; do
    file=$scratch/$phase.$who
    printf '%-6s %-5s %8s %9s %9s %9s %10s\n' "$phase" "$who" "$(column_median "$file" 1)" \
      "$(column_median "$file" 2)" "$(column_median "$file" 3)" "$(column_median "$file" 4)" "$(column_sum "$file" 5)"
  done
  awk -v o="$(column_median "$scratch/$phase.ours" 1)" -v c="$(column_median "$scratch/$phase.cli" 1)" \
    -v ow="$(column_median "$scratch/$phase.ours" 2)" -v cw="$(column_median "$scratch/$phase.cli" 2)" \
    -v p="$phase" 'BEGIN { printf "%-6s ours/cli: CPU %.3fx (target 0.25x), wake-ups %.3fx\n", p, o / c, ow / cw }'
done
echo "(cpu and server: percent of one core; underruns: summed over the rounds)"
