#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the AppStream screenshots: starts the built program under a private X server (Xvfb), in a
# private home, with the built-in station site, a private sound server (a null sink) and a podcast
# feed served on loopback, and saves its windows as PNG files in packaging/screenshots: the main
# window's wide view, the player with a recording and its transcript, the podcasts window and the
# offline window's wide view. Run it after a build; it never touches the user's files or servers
# and uses no network.
#   scripts/take-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
build=$(realpath "${1:-build}")
out=packaging/screenshots
work=$(mktemp -d)
pids=()
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$source_dir/tests/support/pulse-server.sh" stop "$work/sound" || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- what the windows show -----------------------------------------------------------------
# A recording of a short news item said by espeak-ng, with its transcript beside it (SubRip), the
# cues timed from the sentences' own lengths.
sentences=(
  "Good evening, and welcome to the news."
  "Scientists say the ice in the Arctic melted faster this summer than in any year before."
  "The sea ice covered about four million square kilometres in September."
  "Researchers warn that the change will affect weather far from the pole."
  "In sport, the national team won its third match in a row."
  "That is all for this hour. Thank you for listening."
)
mkdir -p "$work/recordings" "$work/pieces"
srt() { awk -v s="$1" 'BEGIN {ms = int(s * 1000 + 0.5);
  printf "%02d:%02d:%02d,%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000}'; }
at=0.5
parts=("$work/pieces/lead.wav")
sox -n -r 22050 -c 1 "$work/pieces/lead.wav" trim 0 0.5
: >"$work/recordings/evening-news.srt"
for index in "${!sentences[@]}"; do
  piece=$work/pieces/$index.wav
  espeak-ng -v en-us -s 150 -w "$work/pieces/said.wav" "${sentences[$index]}"
  sox "$work/pieces/said.wav" -r 22050 -c 1 "$piece"
  length=$(soxi -D "$piece")
  end=$(awk -v a="$at" -v l="$length" 'BEGIN {print a + l}')
  printf '%d\n%s --> %s\n%s\n\n' "$((index + 1))" "$(srt "$at")" "$(srt "$end")" \
    "${sentences[$index]}" >>"$work/recordings/evening-news.srt"
  sox -n -r 22050 -c 1 "$work/pieces/pause-$index.wav" trim 0 0.8
  parts+=("$piece" "$work/pieces/pause-$index.wav")
  at=$(awk -v e="$end" 'BEGIN {print e + 0.8}')
done
sox "${parts[@]}" "$work/pieces/news.wav"
ffmpeg -nostdin -loglevel error -y -i "$work/pieces/news.wav" -c:a libmp3lame -b:a 64k \
  "$work/recordings/evening-news.mp3"

# A podcast feed of five episodes on a loopback web server; the newest, downloaded at once when
# the feed is subscribed to, is the same news item with its transcript.
mkdir -p "$work/feed"
cp "$work/recordings/evening-news.mp3" "$work/feed/episode.mp3"
cp "$work/recordings/evening-news.srt" "$work/feed/episode.srt"
/usr/bin/python3 -c '
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
handler.func.log_message = lambda *args: None
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()' "$work/feed" >"$work/feed-port" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/feed-port" ] && break; sleep 0.1; done
feed=http://127.0.0.1:$(cat "$work/feed-port")
episode_size=$(stat -c %s "$work/feed/episode.mp3")
{
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"
     xmlns:podcast="https://podcastindex.org/namespace/1.0">
<channel>
  <title>World News in Slow English</title>
  <link>$feed/</link>
  <description>The day's news, read clearly for learners of English.</description>
  <itunes:author>Evening Desk</itunes:author>
  <language>en</language>
EOF
  day=0
  for title in "Arctic ice melts faster than ever" "A new bridge for the capital" \
    "Farmers hope for rain" "The oldest library reopens" "Trains run on time again"; do
    date=$(date -u -d "2026-12-14 -$day days" '+%a, %d %b %Y 18:00:00 +0000')
    cat <<EOF
  <item>
    <title>$title</title>
    <guid isPermaLink="false">news-$day</guid>
    <pubDate>$date</pubDate>
    <description>&lt;p&gt;Today's news, read slowly and clearly.&lt;/p&gt;</description>
    <itunes:duration>$((13 + day * 2)):$((10 + day * 7))</itunes:duration>
EOF
    if [ "$day" = 0 ]; then
      echo "    <enclosure url=\"$feed/episode.mp3\" length=\"$episode_size\" type=\"audio/mpeg\"/>"
      echo "    <podcast:transcript url=\"$feed/episode.srt\" type=\"application/srt\"/>"
    else
      echo "    <enclosure url=\"$feed/episode-$day.mp3\" length=\"$((6100000 + day * 700000))\" type=\"audio/mpeg\"/>"
    fi
    echo "  </item>"
    day=$((day + 1))
  done
  echo "</channel>"
  echo "</rss>"
} >"$work/feed/feed.xml"

# --- the program's surroundings ----------------------------------------------------------------
# The connection probe needs something that answers on loopback; the offline window one that
# does not.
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
printf '[General]\nProbeUrl=http://127.0.0.1:%s/\nPowerActions=dry-run\n' \
  "$(cat "$work/probe-port")" >"$work/online.ini"
printf '[General]\nProbeUrl=http://127.0.0.1:%s/\nPowerActions=dry-run\n' \
  "$closed_port" >"$work/offline.ini"

"$source_dir/tests/support/pulse-server.sh" start "$work/sound"

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done

# The program writes into its own folder: it runs from a copy beside the built-in site.
mkdir -p "$work/program"
cp "$build/quillora" "$work/program/"
cp -r "$build/site" "$work/program/site"

# Starts the program (or hands the arguments to the copy that runs) with the installation file $1.
quillora() {
  local installation=$1
  shift
  mkdir -p "$work/home/Desktop" "$work/runtime"
  chmod 700 "$work/runtime"
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/runtime" \
    DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 PULSE_SERVER="unix:$work/sound/native" \
    QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QUILLORA_INSTALLATION="$installation" \
    "$work/program/quillora" "$@" >>"$work/program.log" 2>&1
}
start_program() {
  rm -rf "$work/home" "$work/runtime"
  quillora "$@" &
  program=$!
}
end_program() {
  kill -TERM "$program"
  wait "$program" || true
  program=
}

# The id of the mapped top-level window whose title starts with $1, once it is there.
window_titled() {
  for _ in $(seq 300); do
    id=$(xwininfo -display "$display" -root -children 2>/dev/null |
      awk -v title="\"$1" 'index($0, title) && /[0-9]+x[0-9]+/ {print $1; exit}')
    [ -n "$id" ] && xwininfo -display "$display" -id "$id" | grep -q IsViewable && {
      echo "$id"
      return
    }
    sleep 0.1
  done
  cat "$work/program.log" >&2
  echo "no window \"$1\" appeared" >&2
  return 1
}

width_of() { xwininfo -display "$display" -id "$1" | awk '/Width:/ {print $2}'; }

# Clicks the window's "更多", the last of its tool bar's slots (the tool bar spans the window's
# width under the menu bar), and waits for the wide view.
widen() { # WINDOW SLOTS
  local before
  before=$(width_of "$1")
  DISPLAY=$display xdotool mousemove --window "$1" $((before - before / ($2 * 2))) 45 click 1 \
    mousemove 1279 1023 # out of the way: no button shows the pointer over it
  for _ in $(seq 100); do
    [ "$(width_of "$1")" -gt "$before" ] && return
    sleep 0.1
  done
  echo "the window did not widen at its 更多 button" >&2
  return 1
}

# A window's picture, brought to the front first, as a PNG of at most 256 colours, which keeps
# the file small.
save_window() {
  DISPLAY=$display xdotool windowraise "$1"
  sleep 1
  xwd -display "$display" -silent -id "$1" | xwdtopnm 2>/dev/null | pnmquant 256 2>/dev/null |
    pnmtopng -compression 9 >"$out/$2"
  echo "$out/$2: $(file -b "$out/$2" | cut -d, -f2), $(stat -c %s "$out/$2") bytes"
}

# --- the pictures ----------------------------------------------------------------------------
mkdir -p "$out"
start_program "$work/online.ini"
main=$(window_titled "岚舟英语听力收音机")
widen "$main" 7
sleep 8 # the station page loads and lays itself out for the width
save_window "$main" main-window.png

# A later start hands the recording to the copy that runs, whose player opens it in the main
# window's size; after a few sentences Space pauses it on one.
quillora "$work/online.ini" "$work/recordings/evening-news.mp3"
player=$(window_titled "播放录音_")
sleep 9
DISPLAY=$display xdotool windowfocus --sync "$player" key space
# The transcript is under the drills, in the learner's tools that scroll under the waveform: the
# wheel turns on their scroll bar, along the window's right edge.
height=$(xwininfo -display "$display" -id "$player" | awk '/Height:/ {print $2}')
DISPLAY=$display xdotool mousemove --window "$player" $(($(width_of "$player") - 16)) \
  $((height - 50)) click --repeat 10 5 mousemove 1279 1023
sleep 1
save_window "$player" player-window.png

quillora "$work/online.ini" --subscribe "$feed/feed.xml"
podcasts=$(window_titled "播客_")
# The feed is read and its newest episode downloaded: renamed from its .part file once whole.
for _ in $(seq 600); do
  compgen -G "$work/home/.local/share/*/*/播客/*/*.mp3" >/dev/null && break
  sleep 0.1
done
sleep 2
save_window "$podcasts" podcasts-window.png
end_program

start_program "$work/offline.ini"
offline=$(window_titled "岚舟网络收音机(Quillora)")
widen "$offline" 8
sleep 2
save_window "$offline" offline-window.png
end_program
