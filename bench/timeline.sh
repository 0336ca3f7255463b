#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Onset error and end loss of a recording, ours against parecord --latency-msec=250 in the same
# run, with a player of a browser's buffer (40 ms) and one of the sound server's default (2 s).
#   bench/timeline.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=$work/server
trap '"$here/../tests/support/pulse-server.sh" stop "$server"; rm -rf "$work"' EXIT
"$here/../tests/support/pulse-server.sh" start "$server"
export PULSE_SERVER=unix:$server/native
for buffer in 40 2000; do
  for run in $(seq "$runs"); do
    # A sink of its own for each run, with no other player on it.
    module=$(pactl load-module module-null-sink sink_name=timeline)
    mkdir -p "$work/$buffer-$run"
    "$build/bench_timeline" timeline "$buffer" "$work/$buffer-$run" | sed "s/^/player $buffer ms: /"
    pactl unload-module "$module"
  done
done
