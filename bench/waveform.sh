#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The CPU time of playing a two-hour recording with the waveform strip in view (showing the whole
# recording, and zoomed to a minute) against playing it without the strip, in turns; medians and
# the ratio of medians. OLD_BENCH=path adds a bench_waveform built against another version of
# the strip, run in the same turns. A private PulseAudio server with a null sink is started.
#   bench/waveform.sh [BUILD_DIR] [RUNS] [SECONDS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
seconds=${3:-30}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common/sound-server.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"

"$build/bench_waveform" write "$work/two-hours.wav" 7200
modes=(none whole zoomed)
[ -n "${OLD_BENCH:-}" ] && modes+=(old)
for run in $(seq "$runs"); do
  for mode in "${modes[@]}"; do
    if [ "$mode" = old ]; then
      "$OLD_BENCH" play "$work/two-hours.wav" "$seconds" whole 2>/dev/null | sed 's/^whole/old/'
    else
      "$build/bench_waveform" play "$work/two-hours.wav" "$seconds" "$mode" 2>/dev/null
    fi
  done
done | tee "$work/figures"
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
none=$(awk '$1 == "none:" {print $2}' "$work/figures" | median)
for mode in "${modes[@]}"; do
  m=$(awk -v m="$mode:" '$1 == m {print $2}' "$work/figures" | median)
  echo "$mode: median $m s CPU, ratio to none $(awk -v a="$m" -v b="$none" 'BEGIN {printf "%.2f", a / b}')"
done
