#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Precision and recall of the sentence starts (下一句) on a news programme of six speakers with
# jingles and beds between the stories, made with espeak-ng and sox, under a quiet and a noisy
# floor: by the pauses alone (as before music was told apart) and with the music left out, for
# each shortest pause.
#   bench/sentences.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for noise in -60 -45; do
  echo "noise floor $noise dBFS"
  "$build/bench_sentences" "$work/$noise" "$noise"
  echo
done
