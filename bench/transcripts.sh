#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reading long SubRip and WebVTT files: Quillora's transcript reader against a reader on Python's
# standard library (re, html), the same files, in turns, in the same go.
#   bench/transcripts.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { python3 -c 'import statistics, sys; print(f"{statistics.median(map(float, sys.argv[1:])):.3g}")' "$@"; }
# Each round: 20 reads inside each process, the median processor time printed; whole-process time
# and memory from /usr/bin/time. 30 000 cues of WebVTT are 4.5 MB, near the largest transcript the
# program reads (5 MB).
for cues in 10000 30000; do
  "$build/bench_transcripts" write-srt "$work/long.srt" "$cues"
  "$build/bench_transcripts" write-vtt "$work/long.vtt" "$cues"
  for file in long.srt long.vtt; do
    echo "$file, $cues cues, $(stat -c %s "$work/$file") bytes"
    ours_ms=() theirs_ms=() ratios=()
    for round in $(seq "$rounds"); do
      ours=$(/usr/bin/time -f "%e s %M KiB" -o "$work/ours" "$build/bench_transcripts" parse "$work/$file" 20)
      theirs=$(/usr/bin/time -f "%e s %M KiB" -o "$work/theirs" python3 "$here/transcripts/reference_parser.py" "$work/$file" 20)
      echo "  round $round: quillora $ours ($(cat "$work/ours")), python $theirs ($(cat "$work/theirs"))"
      a=$(sed 's/.*median \([0-9.]*\) ms/\1/' <<<"$ours")
      b=$(sed 's/.*median \([0-9.]*\) ms/\1/' <<<"$theirs")
      ours_ms+=("$a") theirs_ms+=("$b") ratios+=("$(python3 -c "print($a / $b)")")
    done
    echo "  medians: quillora $(median "${ours_ms[@]}") ms, python $(median "${theirs_ms[@]}") ms, ratio $(median "${ratios[@]}")"
  done
done
