# Sourced by the benchmark scripts: a scratch folder and servers of the script's own, all ended
# and removed when the script exits, and the measures the scripts share.
#
# Usage: source bench/bench_session.sh <name>; the script keeps the process of the run in progress
# in `program` and adds any other process it starts to `pids`.

scratch=$(mktemp -d "/tmp/powapon-$1-XXXXXX")
pids=()
program=""
cleanup() {
  local pid
  [ -n "$program" ] && kill "$program" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Usage: start_session [--no-window-manager] pulseaudio|pipewire|none
# An X server (Xvfb) with openbox and, unless the kind is "none", a sound server ("pulseaudio", or
# "pipewire" with pipewire-pulse and wireplumber) with a null sink, all of the tests' private
# desktop (build/tests/support/with_session), whose variables the script takes on: DISPLAY,
# PULSE_SERVER and, with a sound server, HOME and XDG_RUNTIME_DIR and the rest in a scratch folder
# of its own, so no real sound server or sound card is touched. Sets sound_servers (the pids whose
# wake-ups are the server's), sound_server (the first of them) and sound_server_log (its log, at
# the level that reports dropouts).
start_session() {
  local with_session=$PWD/build/tests/support/with_session
  [ -x "$with_session" ] || { echo "build the tests first: cmake --build build --target with_session" >&2; exit 1; }
  local options=()
  [ "$1" = --no-window-manager ] && { options+=("$1"); shift; }
  case $1 in
    pulseaudio) command -v pulseaudio >/dev/null || { echo "needs pulseaudio: run tools/setup.sh" >&2; exit 1; } ;;
    pipewire) command -v pipewire-pulse >/dev/null || { echo "needs pipewire-pulse: run tools/setup.sh" >&2; exit 1; } ;;
  esac
  "$with_session" "${options[@]}" --sound="$1" >"$scratch/session.env" 2>"$scratch/session.log" &
  local session=$!
  pids+=("$session")
  while ! grep -qx '# ready' "$scratch/session.env"; do
    kill -0 "$session" 2>/dev/null || { cat "$scratch/session.log" >&2; echo "the private session did not start" >&2; exit 1; }
    sleep 0.05
  done
  set -a
  source "$scratch/session.env"
  set +a
  read -r -a sound_servers <<<"${POWAPON_SOUND_SERVER_PIDS:-}"
  sound_server=${sound_servers[0]:-}
  sound_server_log=${POWAPON_SOUND_SERVER_LOG:-}
}

# The cycle PipeWire's graph runs at now for the session's null sink: "frames/rate", such as 2048/48000.
pipewire_cycle() { tests/support/pipewire_cycle.sh "$POWAPON_SINK"; }

# Starts a program through launch_timed (path in `launch`) and waits for its window. Sets `program`
# and `launched_pid` (the program's), `launcher` (launch_timed's, to wait for) and `shown_ms` (from
# launch to the mapped window); exits when no window came.
launch_and_wait() {
  local out=$scratch/launch.out
  : >"$out"
  "$launch" "$1" >"$out" 2>>"$scratch/programs.log" &
  launcher=$!
  for _ in $(seq 400); do [ -s "$out" ] && break; sleep 0.05; done
  read -r launched_pid shown_ms <"$out"
  program=$launched_pid
  [ "$shown_ms" != "-1.0" ] || { echo "$1 showed no window" >&2; exit 1; }
}

clock_ticks=$(getconf CLK_TCK)
# CPU time of a process so far in milliseconds: utime + stime, all threads.
cpu_ms() { awk -v hz="$clock_ticks" '{ sub(/^.*\) /, ""); print ($12 + $13) * 1000 / hz }' "/proc/$1/stat"; }

# Voluntary context switches of a process's threads so far: all of them, then those whose name is
# one of a list ("music|threaded-ml"). Each is a time a thread slept and was woken again.
wakes() {
  local task all=0 some=0 n
  for task in /proc/"$1"/task/*; do
    n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null) || continue
    [ -n "$n" ] || continue
    all=$((all + n))
    [[ "|${2:-}|" == *"|$(cat "$task/comm" 2>/dev/null)|"* ]] && some=$((some + n))
  done
  echo "$all $some"
}

# Voluntary context switches of the sound server's processes (sound_servers) so far.
server_wakes() {
  local pid total=0 all
  for pid in "${sound_servers[@]}"; do
    read -r all _ < <(wakes "$pid")
    total=$((total + all))
  done
  echo "$total"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }
