#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The recorder's figures against public tools on the same source in the same run:
#  - CPU time and peak resident memory of a 60-second recording, against parecord, with a
#    browser-like player and with low-latency players feeding the sound card, on a quiet machine
#    and with one core kept busy by a CPU hog;
#  - resident memory after 1 and after 10 minutes of recording (with LONG=1);
#  - time to save a 60-minute capture, against copying the same bytes with cp.
# A private PulseAudio server with a null sink is started for the run; noise is played into it.
#   bench/recording.sh [BUILD_DIR] [PAIRS]   (SECONDS_PER_RUN=60, LONG=1 for the 10-minute run)
set -euo pipefail
build=$(realpath "${1:-build}")
pairs=${2:-2}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=$work/server
cleanup() {
  [ -n "${noise:-}" ] && kill $noise 2>/dev/null || true
  [ -n "${hog:-}" ] && kill "$hog" 2>/dev/null || true
  "$here/../tests/support/pulse-server.sh" stop "$server"
  rm -rf "$work"
}
trap cleanup EXIT
"$here/../tests/support/pulse-server.sh" start "$server"
export PULSE_SERVER=unix:$server/native
seconds=${SECONDS_PER_RUN:-60}

measure() { # prints "cpu_seconds max_rss_kb"
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time" | awk '{print $1 + $2, $3}'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

record_pairs() { # label
  : >"$work/cpu"; : >"$work/rss"
  for _ in $(seq "$pairs"); do
    read -r ours_cpu ours_rss < <(measure "$build/bench_record" "$seconds" "$work/ours.wav")
    read -r ref_cpu ref_rss < <(measure timeout -s INT "$seconds" parecord --file-format=wav \
      --format=s16le --rate=44100 --channels=2 -d @DEFAULT_MONITOR@ "$work/parecord.wav")
    awk -v a="$ours_cpu" -v b="$ref_cpu" 'BEGIN {print a / b}' >>"$work/cpu"
    awk -v a="$ours_rss" -v b="$ref_rss" 'BEGIN {print a / b}' >>"$work/rss"
    echo "$1, $seconds s: quillora cpu ${ours_cpu} s, rss ${ours_rss} KiB; parecord cpu ${ref_cpu} s, rss ${ref_rss} KiB"
  done
  echo "$1, median ratio quillora/parecord: cpu $(median <"$work/cpu"), peak rss $(median <"$work/rss")"
}

# A player with a browser's buffer (40 ms) is what the recorder records on a desktop.
kill "$(cat "$server/keeper.pid")" 2>/dev/null || true
pacat --latency-msec=40 /dev/urandom </dev/null >/dev/null 2>&1 &
noise=$!
sleep 1
record_pairs "browser-like player (40 ms)"
yes >/dev/null &
hog=$!
record_pairs "browser-like player (40 ms), loaded"
kill "$hog" "$noise"
hog=""
# Two players with very short buffers make the server send thousands of tiny fragments a second:
# the worst case for both recorders.
pacat --latency-msec=10 /dev/zero </dev/null >/dev/null 2>&1 &
keeper=$!
pacat --latency-msec=20 /dev/urandom </dev/null >/dev/null 2>&1 &
noise="$! $keeper"
sleep 1
record_pairs "low-latency players (10 ms + 20 ms)"
# The same with one core kept busy by a CPU hog.
yes >/dev/null &
hog=$!
record_pairs "low-latency players (10 ms + 20 ms), loaded"
kill "$hog"
hog=""

if [ "${LONG:-0}" = 1 ]; then
  "$build/bench_record" 600 "$work/long.wav" 60 600
fi

# A 60-minute capture of 16-bit stereo 44100 Hz: 635 MB.
python3 - "$work/capture.wav" <<'PY'
import struct, sys
frames = 44100 * 3600
data = frames * 4
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) + b"data" + struct.pack("<I", data))
    chunk = bytes(range(256)) * 4096
    left = data
    while left:
        n = min(left, len(chunk))
        f.write(chunk[:n])
        left -= n
PY
timed() { # prints wall seconds
  /usr/bin/time -f '%e' -o "$work/time" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time"
}
for place in "$work" /dev/shm; do
  : >"$work/save"
  for _ in 1 2 3; do
    ours=$(timed "$build/bench_save" "$work/capture.wav" "$place/quillora-saved.wav")
    rm -f "$place/quillora-saved.wav"
    ref=$(timed cp "$work/capture.wav" "$place/cp-copy.wav")
    rm -f "$place/cp-copy.wav"
    echo "$ours $ref" >>"$work/save"
  done
  kind=$([ "$place" = "$work" ] && echo "same file system (link)" || echo "other file system (copy)")
  printf 'save of a 60-minute capture, %s: quillora %.3f s, cp %.3f s\n' "$kind" \
    "$(cut -d' ' -f1 "$work/save" | median)" "$(cut -d' ' -f2 "$work/save" | median)"
done
