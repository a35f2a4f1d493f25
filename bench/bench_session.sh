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

# An X server (Xvfb), which prints its display number once it accepts connections.
start_x_server() {
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$scratch/display" 2>"$scratch/xvfb.log" &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.05; done
  [ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -1 "$scratch/display") QT_QPA_PLATFORM=xcb XAUTHORITY=/dev/null
}

start_window_manager() {
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}

# A PulseAudio server with a null sink, reached through an anonymous unix socket in the scratch
# folder via PULSE_SERVER, so no real sound server or sound card is touched. Its home and runtime
# folders are in the scratch folder too. Rewinds are off: with them PulseAudio 16's null sink can
# leave a new stream stalled. Sets sound_server (its pid), sound_servers (the pids whose wake-ups
# are the server's) and sound_server_log (its debug log).
start_sound_server() {
  command -v pulseaudio >/dev/null || { echo "needs pulseaudio: run tools/setup.sh" >&2; exit 1; }
  mkdir -p "$scratch/home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime PULSE_SERVER=unix:$scratch/pulse.sock
  sound_server_log=$scratch/pulseaudio.log
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no -vvvv \
    --load="module-null-sink sink_name=bench norewinds=1" \
    --load="module-native-protocol-unix socket=$scratch/pulse.sock auth-anonymous=1" >"$sound_server_log" 2>&1 &
  sound_server=$!
  pids+=("$sound_server")
  sound_servers=("$sound_server")
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || { echo "pulseaudio did not start" >&2; exit 1; }
}

# Waits up to ten seconds for a file to appear.
wait_for_file() {
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done
  echo "$1 did not appear" >&2
  exit 1
}

# The same on PipeWire: a session bus of its own, pipewire, wireplumber and pipewire-pulse, whose
# socket PULSE_SERVER names, and a null sink made through it as the default sink. Home, runtime,
# config and state folders are in the scratch folder. Sets sound_servers (pipewire, wireplumber
# and pipewire-pulse) and sound_server_log (pipewire's and pipewire-pulse's log, at the level that
# reports dropouts: "client too slow", "UNDERFLOW").
start_pipewire() {
  command -v pipewire-pulse >/dev/null || { echo "needs pipewire-pulse: run tools/setup.sh" >&2; exit 1; }
  mkdir -p "$scratch/home" "$scratch/runtime" "$scratch/config" "$scratch/state"
  chmod 700 "$scratch/runtime"
  export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config \
    XDG_STATE_HOME=$scratch/state DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/runtime/bus
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$scratch/dbus.log" 2>&1 &
  pids+=($!)
  wait_for_file "$scratch/runtime/bus"
  sound_server_log=$scratch/pipewire.log
  PIPEWIRE_DEBUG=3 pipewire >>"$sound_server_log" 2>&1 &
  pids+=($!)
  sound_servers=($!)
  wait_for_file "$XDG_RUNTIME_DIR/pipewire-0"
  wireplumber >"$scratch/wireplumber.log" 2>&1 &
  pids+=($!)
  sound_servers+=($!)
  PIPEWIRE_DEBUG=3 pipewire-pulse >>"$sound_server_log" 2>&1 &
  pids+=($!)
  sound_servers+=($!)
  wait_for_file "$XDG_RUNTIME_DIR/pulse/native"
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl load-module module-null-sink sink_name=bench >/dev/null &&
    pactl set-default-sink bench || { echo "pipewire-pulse made no null sink" >&2; exit 1; }
}

# The cycle PipeWire's graph runs at now, as pw-top shows it for the null sink that drives it:
# "frames/rate", such as 2048/48000.
pipewire_cycle() {
  local id
  id=$(pw-cli ls Node 2>/dev/null | awk '$1 == "id" { sub(",", "", $2); id = $2 } /node.name = "bench"/ { print id }')
  timeout 4 pw-top 2>/dev/null | sed 's/\x1b\[[0-9;?]*[a-zA-Z]/ /g' | tr -s ' ' |
    grep -oE "R $id [0-9]+ [0-9]+" | tail -1 | awk '{ print $3 "/" $4 }' || true
}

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
