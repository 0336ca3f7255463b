#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sound lost to a crash: the recorder is killed with SIGKILL at a random moment 3 to 12 s after
# its record press (bench_crash), with a player of a browser's buffer (40 ms) and one of the sound
# server's default (2 s), on a quiet machine and with one core kept busy by a CPU hog. Prints, per
# run, the sound the spool holds on disk and what its header makes readable, against the time from
# the press to the kill; then the worst and the median loss of each case.
# A private PulseAudio server is started for the run, with a null sink of its own for each run.
#   bench/crash.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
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
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

for load in quiet loaded; do
  if [ "$load" = loaded ]; then
    yes >/dev/null &
    hog=$!
  fi
  for buffer in 40 2000; do
    : >"$work/loss"
    for run in $(seq "$runs"); do
      module=$(pactl load-module module-null-sink sink_name=crashing)
      rm -rf "$work/run"
      mkdir -p "$work/run"
      line=$("$build/bench_crash" crashing "$buffer" "$work/run")
      pactl unload-module "$module"
      echo "$load, player $buffer ms: $line"
      echo "$line" | awk '{print $NF == "s" ? $(NF-1) : $NF}' >>"$work/loss"
    done
    printf '%s, player %s ms: loss worst %s s, median %s s\n' "$load" "$buffer" \
      "$(sort -n "$work/loss" | tail -n 1)" "$(median <"$work/loss")"
  done
  if [ -n "$hog" ]; then
    kill "$hog"
    hog=""
  fi
done
