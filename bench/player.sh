#!/usr/bin/env bash
# The player's first sound against paplay of the same file, and its resident memory.
# A private PulseAudio server with a null sink is started for the run.
#   bench/player.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=$work/server
cleanup() {
  "$here/../tests/support/pulse-server.sh" stop "$server"
  rm -rf "$work"
}
trap cleanup EXIT
"$here/../tests/support/pulse-server.sh" start "$server"
export PULSE_SERVER=unix:$server/native
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME/Desktop"
# The program writes into its own folder: run a copy from the temporary one.
cp "$build/bench_player" "$work/"
cp -r "$build/site" "$work/site"
"$work/bench_player" "$runs" 2>/dev/null
