#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time and resident memory of Quillora against a bare QWebEngineView window showing the
# same page, run in turns, as whole processes measured by /usr/bin/time.
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
  XDG_STATE_HOME=$home/.local/state
mkdir -p "$home/Desktop"

measure() { # prints "wall_seconds max_rss_kb"
  /usr/bin/time -f '%e %M' -o "$home/time" "$@" >/dev/null 2>&1 || true
  cat "$home/time"
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

for mode in online offline; do
  : >"$home/ours" ; : >"$home/bare"; : >"$home/ratio"
  for _ in $(seq "$runs"); do
    read -r ours_s ours_kb < <(measure "$build/bench_startup_program" "$mode")
    read -r bare_s bare_kb < <(measure "$build/bench_startup_bare")
    echo "$ours_s $ours_kb" >>"$home/ours"
    echo "$bare_s $bare_kb" >>"$home/bare"
    awk -v a="$ours_s" -v b="$bare_s" -v c="$ours_kb" -v d="$bare_kb" 'BEGIN {print a/b, c/d}' >>"$home/ratio"
  done
  printf '%-8s start-up: quillora %.2f s, bare view %.2f s, ratio %.2f | peak RSS: quillora %d MiB, bare %d MiB, ratio %.2f\n' \
    "$mode" \
    "$(cut -d' ' -f1 "$home/ours" | median)" "$(cut -d' ' -f1 "$home/bare" | median)" \
    "$(cut -d' ' -f1 "$home/ratio" | median)" \
    "$(( $(cut -d' ' -f2 "$home/ours" | median | cut -d. -f1) / 1024 ))" \
    "$(( $(cut -d' ' -f2 "$home/bare" | median | cut -d. -f1) / 1024 ))" \
    "$(cut -d' ' -f2 "$home/ratio" | median)"
done
