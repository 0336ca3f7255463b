#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's first sound of a new file against paplay and gst-play-1.0, its resident memory,
# and the pause finding of an hour against ffmpeg's silence detection.
# A private PulseAudio server with a null sink is started for the run.
#   bench/player.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common/sound-server.sh"
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_STATE_HOME=$work/home/.local/state
mkdir -p "$HOME/Desktop"
# The program writes into its own folder: run a copy from the temporary one.
cp "$build/bench_player" "$work/"
cp -r "$build/site" "$work/site"
"$work/bench_player" "$runs" 2>/dev/null

# Finding the pauses of an hour-long recording against ffmpeg's silence detection of the same file.
"$build/bench_pauses" write "$work/hour.wav" 3600
cp "$work/hour.wav" /dev/null # both start from the page cache
for run in $(seq "$runs"); do
  /usr/bin/time -f "%e s, %M KiB" -o "$work/ours" "$build/bench_pauses" analyse "$work/hour.wav" >/dev/null
  /usr/bin/time -f "%e s, %M KiB" -o "$work/theirs" ffmpeg -nostdin -hide_banner -nostats \
    -i "$work/hour.wav" -af silencedetect=noise=-40dB:duration=0.3 -f null - >/dev/null 2>&1
  echo "pauses of one hour, run $run: quillora $(cat "$work/ours"), ffmpeg silencedetect $(cat "$work/theirs")"
done

# M4A=1: the same hour as AAC, which FFmpeg's libraries decode for the analysis (encoding it takes
# a few minutes).
if [ "${M4A:-0}" = 1 ]; then
  ffmpeg -nostdin -loglevel error -y -i "$work/hour.wav" -c:a aac -b:a 96k "$work/hour.m4a"
  for run in $(seq "$runs"); do
    /usr/bin/time -f "%e s, %M KiB" -o "$work/ours" "$build/bench_pauses" analyse "$work/hour.m4a" >/dev/null
    /usr/bin/time -f "%e s, %M KiB" -o "$work/theirs" ffmpeg -nostdin -hide_banner -nostats \
      -i "$work/hour.m4a" -af silencedetect=noise=-40dB:duration=0.3 -f null - >/dev/null 2>&1
    echo "pauses of one hour of M4A, run $run: quillora $(cat "$work/ours"), ffmpeg silencedetect $(cat "$work/theirs")"
  done
fi
