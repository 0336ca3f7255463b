#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Processor time of the program left idle against a bare QWebEngineView window showing the same
# page, in turns in one go. The built program runs as a user starts it, in a private home: the
# main window with the built-in station site and nothing playing, the offline window (the probe
# fails) and the offline window asked for with --offline. Each is left SETTLE seconds to load, then
# the processor time of the process and all its descendants (the web engine's QtWebEngineProcess
# zygotes and renderers) is taken over SECONDS_IDLE seconds. The web engine does its deferred
# start-up work for about a minute after a page has loaded (one-off tasks about 40 s after start,
# its thread pools letting their idle threads go), so the default settling time passes that.
#   bench/idle.sh [BUILD_DIR] [RUNS]    (SECONDS_IDLE=90, SETTLE=90 by default)
# OLD_PROGRAM= names the program built before a change: its main window is measured in the same
# turns.
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-3}
seconds=${SECONDS_IDLE:-90}
settle=${SETTLE:-90}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The connection probe needs something that answers on loopback; the failing probe a port that
# nothing listens on.
/usr/bin/python3 -c '
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64)
print(s.getsockname()[1], flush=True)
while True: s.accept()[0].close()' >"$work/probe-port" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/probe-port" ] && break; sleep 0.1; done
closed_port=$(/usr/bin/python3 -c '
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '[General]\nProbeUrl=http://127.0.0.1:%s/\n' "$(cat "$work/probe-port")" >"$work/online.ini"
printf '[General]\nProbeUrl=http://127.0.0.1:%s/\n' "$closed_port" >"$work/offline.ini"

# The program writes into its own folder: it runs from a copy beside the built-in site.
cp "$build/quillora" "$build/bench_startup_bare" "$work/"
[ -n "${OLD_PROGRAM:-}" ] && cp "$OLD_PROGRAM" "$work/quillora-before"
cp -r "$build/site" "$work/site"

# Each thread of a process and its descendants with its time on a core in nanoseconds, as the
# scheduler counts it (/proc/PID/task/TID/schedstat: far finer than the clock ticks of
# /proc/PID/stat, of which an idle program spends a handful a minute).
tree_threads() {
  local pid task
  for pid in $(cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$1" '
      { rest = $0; sub(/^.*\) /, "", rest); split(rest, f, " "); parent[$1] = f[2] }
      END { for (pid in parent) { p = pid
              while (p != "" && p > 1 && p != root) p = parent[p]
              if (p == root) print pid } }'); do
    for task in /proc/"$pid"/task/*; do
      echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)"
    done
  done
}

# The time spent between two lists of threads: the growth of those in both, and all of the time of
# those that started in between (those that ended in between are left out: the thread pools let
# their idle threads go after a while, and they leave nothing to read).
time_between() {
  awk 'NR == FNR { before[$1] = $2; next } $2 != "" { sum += $2 - ($1 in before ? before[$1] : 0) }
       END { printf "%.1f", sum / 1e6 }' "$1" "$2"
}

# Runs one case and prints the processor milliseconds it spent idle.
idle_ms() { # INSTALLATION PROGRAM [ARGUMENTS...]
  local installation=$1
  shift
  rm -rf "$work/home" "$work/runtime"
  mkdir -p "$work/home/Desktop" "$work/runtime"
  chmod 700 "$work/runtime"
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu \
    QUILLORA_INSTALLATION="$installation" "$@" >"$work/log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep "$settle"
  tree_threads "$pid" >"$work/before"
  sleep "$seconds"
  tree_threads "$pid" >"$work/after"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  time_between "$work/before" "$work/after"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); ${seconds} s idle after ${settle} s"
: >"$work/results"
for run in $(seq "$runs"); do
  bare=$(idle_ms "$work/online.ini" "$work/bench_startup_bare" stay)
  online=$(idle_ms "$work/online.ini" "$work/quillora")
  offline=$(idle_ms "$work/offline.ini" "$work/quillora")
  asked=$(idle_ms "$work/online.ini" "$work/quillora" --offline)
  before=0
  [ -n "${OLD_PROGRAM:-}" ] && before=$(idle_ms "$work/online.ini" "$work/quillora-before")
  echo "run $run: bare view $bare ms, main window $online ms, offline window $offline ms," \
    "--offline $asked ms, main window before $before ms (load $(cut -d' ' -f1 /proc/loadavg))"
  echo "$bare $online $offline $asked $before" >>"$work/results"
done
names=("" "" "main window" "offline window" "--offline" "main window before")
columns="2 3 4"
[ -n "${OLD_PROGRAM:-}" ] && columns="2 3 4 5"
for column in $columns; do
  printf '%s: median %.1f ms against the bare view'"'"'s %.1f ms, median of the ratios %.2f\n' \
    "${names[$column]}" "$(cut -d' ' -f$column "$work/results" | median)" \
    "$(cut -d' ' -f1 "$work/results" | median)" \
    "$(awk -v c="$column" '{print ($1 > 0 ? $c / $1 : 0)}' "$work/results" | median)"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
