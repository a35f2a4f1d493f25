#!/usr/bin/env bash
# Whether the music plays without a dropout for minutes on end while every core is busy.
#
# Runs the whole-program test of the busy cores (tests/whole/busy_cores_test.cpp) for longer: on an
# X server with openbox and a sound server of its own (PipeWire with pipewire-pulse and
# wireplumber, or with SERVER=pulseaudio a PulseAudio server), both with a null sink, it starts
# powapon, lets the title tune play for a few seconds beside a reference tone from pacat (named
# "reference", asking for 2 s of latency), and then keeps every core busy with a shell loop for
# SECONDS_BUSY (300 by default). It prints the dropouts the server logged for the program's stream
# in that time, and the graph's cycle on PipeWire; it fails when the program's stream dropped out
# in a cycle where the reference did not. Not part of ./test.sh: it takes minutes and wants a
# machine to itself.
#
# With REFERENCE=1 it prints the reference's dropouts in the same log as well: when the reference
# drops out at the same rate, the dropouts are the server's under that load, not ours.
#
# Usage: bench/busy_cores_soak/run.sh            (needs a build: cmake --build build --target whole_busy_cores_test)
#        SECONDS_BUSY=60 SERVER=pulseaudio bench/busy_cores_soak/run.sh
#        REFERENCE=1 bench/busy_cores_soak/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
busy_seconds=${SECONDS_BUSY:-300}
server=${SERVER:-pipewire}
reference=${REFERENCE:-0}
test_program=build/tests/whole/whole_busy_cores_test

[ -x "$test_program" ] || { echo "build the test first: cmake --build build --target whole_busy_cores_test" >&2; exit 1; }
case $server in
  pulseaudio) kind=PulseAudio ;;
  pipewire) kind=PipeWire ;;
  *) echo "SERVER is pipewire or pulseaudio" >&2; exit 1 ;;
esac

# The test's own lines, less gtest's (in brackets, after a line of its main) and, unless asked
# for, the reference's dropouts.
POWAPON_BUSY_SECONDS=$busy_seconds "$test_program" --gtest_brief=1 --gtest_filter="*BusyCoresCauseNoDropouts/$kind" |
  awk -v reference="$reference" '/^\[|^Running main\(\) from / { next }
    /^Dropouts of the reference stream/ { hidden = reference != 1 }
    /^Dropouts of the program|: Failure$/ { hidden = 0 }
    !hidden'
