#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Encoding a capture to MP3 and to Opus, against lame and ffmpeg on the same file in the same run:
# whole-process wall and CPU time, median of the pairwise ratios.
#   bench/encoding.sh [BUILD_DIR] [RUNS]   (MINUTES=60: the capture's length)
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-3}
minutes=${MINUTES:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A capture of 16-bit stereo 44100 Hz: speech-like sound, a tone whose pitch and level move, with
# a little noise, so that neither encoder meets silence.
python3 - "$work/capture.wav" "$minutes" <<'PY'
import math, random, struct, sys
rate, minutes = 44100, int(sys.argv[2])
second = bytearray()
random.seed(1)
for i in range(rate):
    t = i / rate
    level = 0.3 + 0.2 * math.sin(2 * math.pi * 3 * t)
    v = level * math.sin(2 * math.pi * (220 + 80 * math.sin(2 * math.pi * 0.5 * t)) * t)
    v += random.uniform(-0.02, 0.02)
    s = int(v * 32767)
    second += struct.pack("<hh", s, s)
data = len(second) * 60 * minutes
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 2, rate, rate * 4, 4, 16) + b"data" + struct.pack("<I", data))
    for _ in range(60 * minutes):
        f.write(second)
PY
measure() { # prints "wall_seconds cpu_seconds"
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time" | awk '{print $1, $2 + $3}'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

compare() { # label ours-target reference-command...
  local label=$1 target=$2
  shift 2
  : >"$work/wall"; : >"$work/cpu"
  for _ in $(seq "$runs"); do
    read -r ours_wall ours_cpu < <(measure "$build/bench_encode" "$work/capture.wav" "$work/$target")
    read -r ref_wall ref_cpu < <(measure "$@")
    awk -v a="$ours_wall" -v b="$ref_wall" 'BEGIN {print a / b}' >>"$work/wall"
    awk -v a="$ours_cpu" -v b="$ref_cpu" 'BEGIN {print a / b}' >>"$work/cpu"
    echo "$label: quillora ${ours_wall} s (cpu ${ours_cpu} s), reference ${ref_wall} s (cpu ${ref_cpu} s)"
  done
  echo "$label, $minutes min, median ratio quillora/reference: wall $(median <"$work/wall"), cpu $(median <"$work/cpu")"
}
compare "MP3 vs lame -b 128" out.mp3 lame --quiet -b 128 "$work/capture.wav" "$work/lame.mp3"
compare "Opus vs ffmpeg libopus 64k" out.opus ffmpeg -nostdin -loglevel error -y -i "$work/capture.wav" \
  -c:a libopus -b:a 64k "$work/ffmpeg.opus"
