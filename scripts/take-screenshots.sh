#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the AppStream screenshots: starts the built program under a private X server (Xvfb),
# in a private home, with the built-in station site, and saves its windows as PNG files in
# packaging/screenshots. Run it after a build; it never touches the user's files or servers.
#   scripts/take-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=packaging/screenshots
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The connection probe needs something that answers on loopback.
/usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(3600)' >"$work/probe-port" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/probe-port" ] && break; sleep 0.1; done
printf '[General]\nProbeUrl=http://127.0.0.1:%s/\nPowerActions=dry-run\n' \
  "$(cat "$work/probe-port")" >"$work/installation.ini"

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done

mkdir -p "$work/home/Desktop" "$work/runtime"
chmod 700 "$work/runtime"
run_program() {
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_STATE_HOME="$work/home/.local/state" \
    XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QUILLORA_INSTALLATION="$work/installation.ini" \
    "$build/quillora" "$@" >"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
}

# The id of the top-level window whose title is $1, once it is mapped.
window_titled() {
  for _ in $(seq 300); do
    id=$(xwininfo -display "$display" -root -children 2>/dev/null |
         awk -v title="\"$1\"" 'index($0, title) && /[0-9]+x[0-9]+/ {print $1; exit}')
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  cat "$work/program.log" >&2
  echo "no window \"$1\" appeared" >&2
  return 1
}

# A window's picture as a PNG of at most 256 colours, which keeps the file small.
save_window() {
  xwd -display "$display" -silent -id "$1" | xwdtopnm 2>/dev/null | pnmquant 256 2>/dev/null |
    pnmtopng -compression 9 >"$out/$2"
  echo "$out/$2: $(stat -c %s "$out/$2") bytes"
}

end_program() {
  kill -TERM "$program"
  wait "$program" || true
}

run_program
main=$(window_titled "岚舟英语听力收音机")
sleep 8 # the station page loads and lays itself out
save_window "$main" main-window.png
end_program

run_program --offline
offline=$(window_titled "岚舟网络收音机(Quillora)")
sleep 2
save_window "$offline" offline-window.png
end_program
