#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's resident memory over 40 recordings opened in the player one after another, with
# its memory arenas capped and freed memory trimmed (as the program runs), against the same
# sequence with the C library's allocator as it comes, and with only MALLOC_ARENA_MAX=2 set.
# A private PulseAudio server with a null sink is started for the run.
#   bench/memory.sh [BUILD_DIR] [RUNS] [FILES]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-1}
count=${3:-40}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common/sound-server.sh"
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
unset MALLOC_ARENA_MAX

# Three minutes of pink noise in phrases of three seconds with a second's pause between them, in
# the formats a listener's recordings and podcast episodes come in; the recordings are copies
# with names and times of their own, so the player and its sentence cache meet each one anew.
sources=$work/sources
mkdir -p "$sources" "$work/recordings"
noise=(-f lavfi -i "anoisesrc=d=180:c=pink:a=0.3:r=44100,volume='if(lt(mod(t,4),3),1,0.01)':eval=frame"
  -ac 2)
ffmpeg -nostdin -loglevel error -y "${noise[@]}" -c:a libmp3lame -b:a 128k "$sources/a.mp3"
ffmpeg -nostdin -loglevel error -y "${noise[@]}" -c:a aac -b:a 96k "$sources/b.m4a"
ffmpeg -nostdin -loglevel error -y "${noise[@]}" -c:a libvorbis "$sources/c.ogg"
ffmpeg -nostdin -loglevel error -y "${noise[@]}" -c:a flac "$sources/d.flac"
ffmpeg -nostdin -loglevel error -y "${noise[@]}" "$sources/e.wav"
kinds=("$sources"/*)
for index in $(seq "$count"); do
  source=${kinds[$(((index - 1) % ${#kinds[@]}))]}
  copy=$work/recordings/$(printf 'recording-%02d.%s' "$index" "${source##*.}")
  cp "$source" "$copy"
  touch -d "@$((1767225600 + index * 60))" "$copy"
done

run() { # NAME PROGRAM [ENV...]
  local name=$1 program=$2
  shift 2
  rm -rf "$work/home"
  mkdir -p "$work/home/Desktop"
  # The program writes into its own folder: it runs from a copy beside the built-in site.
  env "$@" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_STATE_HOME="$work/home/.local/state" \
    "$work/$program" "$work/recordings" 2>/dev/null >"$work/out" || {
    echo "$name: failed" >&2
    cat "$work/out" >&2
    return 1
  }
  echo "$name: $(tail -1 "$work/out")"
  echo "$name, by file (KiB): $(grep '^file' "$work/out" | cut -d' ' -f3 | tr '\n' ' ')"
}

cp "$build/bench_player_memory" "$build/bench_player_memory_untuned" "$work/"
cp -r "$build/site" "$work/site"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$runs"); do
  echo "round $round"
  run "capped and trimmed (the program)" bench_player_memory
  run "as the C library comes" bench_player_memory_untuned
  run "MALLOC_ARENA_MAX=2 only" bench_player_memory_untuned MALLOC_ARENA_MAX=2
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
