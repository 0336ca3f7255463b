#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The listener's own stations at 50 000, against an empty list (start-up, the schedule window),
# against 500 (import, one edit) and against QJsonDocument (reading the list), run in turns.
#   bench/stations.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
count=${COUNT:-50000}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench_stations" list "$count" "$work/stations.json"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
field() { grep -o "$1 [0-9][0-9.]*" | awk '{print $NF}'; } # the number after a phrase

# One start of the program in a home of its own, with the listener's list given or none.
start() { # start LIST_FILE|none -> lines of bench_startup_program, then "peak KB"
  local home
  home=$(mktemp -d -p "$work")
  mkdir -p "$home/Desktop" "$home/run" "$home/.local/share/Quillora/Quillora"
  chmod 700 "$home/run"
  if [ "$1" != none ]; then cp "$1" "$home/.local/share/Quillora/Quillora/stations.json"; fi
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run \
    /usr/bin/time -f 'peak %M' -o "$home/time" \
    "$build/bench_startup_program" online schedule 2>/dev/null || true
  cat "$home/time"
}

for list in none "$work/stations.json"; do : >"$work/start-$(basename "$list")"; done
: >"$work/ratio"
for _ in $(seq "$runs"); do
  start none >"$work/empty"
  start "$work/stations.json" >"$work/long"
  cat "$work/empty" >>"$work/start-none"
  cat "$work/long" >>"$work/start-stations.json"
  awk -v a="$(field 'main window shown after' <"$work/long")" \
    -v b="$(field 'main window shown after' <"$work/empty")" 'BEGIN {print a/b}' >>"$work/ratio"
done
report() { # report PHRASE UNIT: the median of each list and their ratio
  local empty long
  empty=$(field "$1" <"$work/start-none" | median)
  long=$(field "$1" <"$work/start-stations.json" | median)
  printf '%-42s empty %8s %s   %d stations %8s %s   ratio %.2f\n' "$1" "$empty" "$2" "$count" \
    "$long" "$2" "$(awk -v a="$long" -v b="$empty" 'BEGIN {print (b > 0 ? a/b : 0)}')"
}
report 'main window shown after' ms
echo "  (median of the pairwise ratios: $(median <"$work/ratio"))"
report 'the page listed every station after' ms
report 'schedule window shown after' ms
report 'its station list open after' ms
report 'program' KiB
report 'page renderer' KiB
report 'peak' KiB

: >"$work/ours"; : >"$work/reference"
for _ in $(seq "$runs"); do
  "$build/bench_stations" load "$work/stations.json" >>"$work/ours"
  "$build/bench_stations" load-reference "$work/stations.json" >>"$work/reference"
done
for who in ours reference; do
  printf 'reading the list, %-9s %6s ms, +%6s KiB with the list, at most +%6s KiB\n' "$who" \
    "$(field 'stations:' <"$work/$who" | median)" \
    "$(grep -o '+[0-9]* KiB with' "$work/$who" | tr -d '+' | awk '{print $1}' | median)" \
    "$(grep -o 'most +[0-9]*' "$work/$who" | tr -d '+' | awk '{print $2}' | median)"
done

: >"$work/short"; : >"$work/site"
for _ in $(seq "$runs"); do
  "$build/bench_stations" site 500 >>"$work/short"
  "$build/bench_stations" site "$count" >>"$work/site"
done
for who in short site; do
  printf '%-6s import %6s ms; a page idle %5s ms, during the import median %5s ms, longest %6s ms; one edit %6s ms; the whole list %5s ms; memory +%s KiB\n' \
    "$(head -1 "$work/$who" | awk '{print $1}')" \
    "$(field 'import' <"$work/$who" | median)" "$(field 'idle' <"$work/$who" | median)" \
    "$(field 'import median' <"$work/$who" | median)" "$(field 'longest' <"$work/$who" | median)" \
    "$(field 'one edit' <"$work/$who" | median)" "$(field 'whole list' <"$work/$who" | median)" \
    "$(grep -o 'memory +[0-9]*' "$work/$who" | tr -d '+' | awk '{print $2}' | median)"
done
