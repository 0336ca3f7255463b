#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built program into a temporary root, starts the installed copy as a desktop would,
# checks that it serves its station site, ends it as a session end does, and builds the Debian
# package and looks inside it.
#   install-check.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
root=$work/root/usr
for file in bin/quillora share/quillora/site/radio/english/index.html share/quillora/help.txt \
            share/quillora/site/vendor/hls.min.js \
            share/icons/hicolor/scalable/apps/org.quillora.Quillora.svg share/applications/org.quillora.Quillora.desktop; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
grep -q '^Name\[zh_CN\]=岚舟英语听力收音机$' "$root/share/applications/org.quillora.Quillora.desktop" ||
  fail "the menu entry has no Chinese name"

# The installed program, in a private home, with no connection (a port nothing listens on).
home=$work/home
mkdir -p "$home/Desktop" "$work/runtime"
chmod 700 "$work/runtime"
printf '[General]\nProbeUrl=http://127.0.0.1:9/\n' >"$work/installation.ini"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$work/runtime \
  QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QUILLORA_INSTALLATION=$work/installation.ini \
  "$root/bin/quillora" >"$work/log" 2>&1 &
program=$!

# The loopback port the program listens on: one of its own sockets in the LISTEN state.
port=""
for _ in $(seq 300); do
  # Descriptors come and go while the program starts: find may miss one and say so.
  inodes=$(find "/proc/$program/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null |
           sed -n 's/socket:\[\([0-9]*\)\]/\1/p' || true)
  kill -0 "$program" 2>/dev/null || { cat "$work/log"; fail "the installed program ended at start"; }
  for inode in $inodes; do
    hex=$(awk -v inode="$inode" '$4 == "0A" && $10 == inode {split($2, a, ":"); print a[2]}' \
          /proc/net/tcp)
    [ -n "$hex" ] && port=$((16#$hex)) && break
  done
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/log"; fail "the installed program serves no site"; }
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /radio/english/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
page=$(cat <&3)
exec 3<&-
grep -q "^HTTP/1.[01] 200" <<<"$page" || fail "the start page is not served (port $port): ${page:0:300}"
grep -q '英语电台' <<<"$page" || fail "the start page is not the station site's"
[ -f "$home/Desktop/岚舟英语听力收音机.desktop" ] || sleep 2
grep -q "Exec=\"$root/bin/quillora\"" "$home/Desktop/岚舟英语听力收音机.desktop" ||
  fail "the desktop launcher does not start the installed program"
grep -q "^Icon=org.quillora.Quillora$" "$home/Desktop/岚舟英语听力收音机.desktop" ||
  fail "the desktop launcher does not name the installed icon"
[ -z "$(find "$home/.local/share" -path '*icons*' -name '*.svg' 2>/dev/null)" ] ||
  fail "the installed program copied its icon into the user's folder"

kill -TERM "$program"
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || { cat "$work/log"; fail "the program ended with status $status"; }

# The Debian package.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/quillora_*.deb)
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/quillora ./usr/share/quillora/help.txt ./usr/share/applications/org.quillora.Quillora.desktop \
            ./usr/share/icons/hicolor/scalable/apps/org.quillora.Quillora.svg \
            ./usr/share/quillora/site/radio/english/index.html; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6webenginewidgets6 libpulse0 libsndfile1 libmpv2; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
echo "installed program and package: ok"
