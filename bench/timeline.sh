#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Onset error and end loss of a recording, ours against parecord --latency-msec=250 in the same
# run, with a player of a browser's buffer (40 ms) and one of the sound server's default (2 s), on
# a quiet machine and with one core kept busy by a CPU hog.
#   bench/timeline.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=$work/server
hog=""
cleanup() {
  [ -n "$hog" ] && kill "$hog" 2>/dev/null || true
  "$here/../tests/support/pulse-server.sh" stop "$server"
  rm -rf "$work"
}
trap cleanup EXIT
"$here/../tests/support/pulse-server.sh" start "$server"
export PULSE_SERVER=unix:$server/native
for load in quiet loaded; do
  if [ "$load" = loaded ]; then
    yes >/dev/null &
    hog=$!
  fi
  for buffer in 40 2000; do
    for run in $(seq "$runs"); do
      # A sink of its own for each run, with no other player on it.
      module=$(pactl load-module module-null-sink sink_name=timeline)
      rm -rf "$work/run"
      mkdir -p "$work/run"
      "$build/bench_timeline" timeline "$buffer" "$work/run" | sed "s/^/$load, player $buffer ms: /"
      pactl unload-module "$module"
    done
  done
  if [ -n "$hog" ]; then
    kill "$hog"
    hog=""
  fi
done
