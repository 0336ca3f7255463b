#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Podcasts against python3-feedparser, in turns in the same go:
#   - parsing a feed of 10 000 episodes (median of the in-process parse times);
#   - subscribing to 100 feeds on a loopback server, then refreshing them (answered 304);
#   - peak resident memory with the 100 feeds read (/usr/bin/time).
#   bench/podcast.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
reference="/usr/bin/python3 $here/podcast/feedparser_reference.py"
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share XDG_CACHE_HOME=$work/.cache
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

feeds=100
episodes=100
"$build/bench_podcast" feed "$work/feed.xml" 10000
echo "feed of 10 000 episodes: $(( $(stat -c %s "$work/feed.xml") / 1024 )) KiB"

: >"$work/parse"
for _ in $(seq "$runs"); do
  read -r ours _ < <("$build/bench_podcast" parse "$work/feed.xml" 5)
  read -r theirs _ < <($reference parse "$work/feed.xml" 1)
  echo "$ours $theirs" | awk '{print $1, $2, $1/$2}' >>"$work/parse"
done
printf 'parse 10 000 episodes: quillora %.1f ms, feedparser %.1f ms, ratio %.3f\n' \
  "$(cut -d' ' -f1 "$work/parse" | median)" "$(cut -d' ' -f2 "$work/parse" | median)" \
  "$(cut -d' ' -f3 "$work/parse" | median)"

"$build/bench_podcast" serve "$feeds" "$episodes" >"$work/base" &
server=$!
for _ in $(seq 100); do [ -s "$work/base" ] && break; sleep 0.1; done
base=$(cat "$work/base")

: >"$work/refresh"
for _ in $(seq "$runs"); do
  read -r ours_first ours_again < <("$build/bench_podcast" refresh "$base" "$feeds")
  read -r theirs_first theirs_again < <($reference refresh "$base" "$feeds")
  echo "$ours_first $theirs_first $ours_again $theirs_again" |
    awk '{print $1, $2, $1/$2, $3, $4, $3/$4}' >>"$work/refresh"
done
printf 'subscribe to %d feeds: quillora %.0f ms, feedparser %.0f ms, ratio %.3f\n' "$feeds" \
  "$(cut -d' ' -f1 "$work/refresh" | median)" "$(cut -d' ' -f2 "$work/refresh" | median)" \
  "$(cut -d' ' -f3 "$work/refresh" | median)"
printf 'refresh %d feeds (304): quillora %.0f ms, feedparser %.0f ms, ratio %.3f\n' "$feeds" \
  "$(cut -d' ' -f4 "$work/refresh" | median)" "$(cut -d' ' -f5 "$work/refresh" | median)" \
  "$(cut -d' ' -f6 "$work/refresh" | median)"

: >"$work/memory"
for _ in $(seq "$runs"); do
  /usr/bin/time -f %M -o "$work/ours.kb" "$build/bench_podcast" hold "$base" "$feeds" >/dev/null
  /usr/bin/time -f %M -o "$work/theirs.kb" $reference hold "$base" "$feeds" >/dev/null
  echo "$(cat "$work/ours.kb") $(cat "$work/theirs.kb")" | awk '{print $1, $2, $1/$2}' >>"$work/memory"
done
printf 'peak memory with %d feeds of %d episodes: quillora %.1f MiB, feedparser %.1f MiB, ratio %.3f\n' \
  "$feeds" "$episodes" \
  "$(cut -d' ' -f1 "$work/memory" | median | awk '{print $1/1024}')" \
  "$(cut -d' ' -f2 "$work/memory" | median | awk '{print $1/1024}')" \
  "$(cut -d' ' -f3 "$work/memory" | median)"
