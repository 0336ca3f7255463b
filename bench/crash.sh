#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sound lost to a crash: the recorder is killed with SIGKILL at a random moment of a recording,
# then the seconds of sound its spool holds on disk are set against the seconds its header
# makes readable (what a player shows before the next start repairs the header).
# A private PulseAudio server with a null sink is started for the run; noise is played into it.
#   bench/crash.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=$work/server
cleanup() {
  [ -n "${noise:-}" ] && kill "$noise" 2>/dev/null || true
  "$here/../tests/support/pulse-server.sh" stop "$server"
  rm -rf "$work"
}
trap cleanup EXIT
"$here/../tests/support/pulse-server.sh" start "$server"
export PULSE_SERVER=unix:$server/native
pacat --latency-msec=40 /dev/urandom </dev/null >/dev/null 2>&1 &
noise=$!

: >"$work/loss"
for run in $(seq "$runs"); do
  spool=$work/spool-$run
  mkdir -p "$spool"
  TMPDIR=$spool "$build/bench_record" 60 "$work/unused.wav" >/dev/null 2>&1 &
  recorder=$!
  sleep "$(awk -v seed="$RANDOM" 'BEGIN {srand(seed); printf "%.2f", 3 + rand() * 9}')"
  kill -9 "$recorder"
  wait "$recorder" 2>/dev/null || true
  python3 - "$spool"/quillora-bench-spool/capture-*.wav >>"$work/loss" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.index(b"data")
header = struct.unpack("<I", data[at + 4:at + 8])[0]
on_disk = len(data) - (at + 8)
print(f"{on_disk / 176400:.3f} {header / 176400:.3f} {(on_disk - header) / 176400:.3f}")
PY
  tail -n 1 "$work/loss" | awk -v run="$run" '{printf "run %d: %s s on disk, %s s readable, %s s lost\n", run, $1, $2, $3}'
done
sort -k3 -n "$work/loss" | tail -n 1 | awk '{printf "worst loss over the runs: %s s\n", $3}'
