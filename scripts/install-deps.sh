#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, running and testing Quillora needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ lld pkg-config clang-format
  qt6-base-dev qt6-webengine-dev libmpv-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev libpulse-dev libsndfile1-dev libsoxr-dev
  libgtest-dev libgmock-dev
  # packaging: the .deb's library dependencies
  dpkg-dev file
  # packaging checks: the package's lint, the AppStream metadata's validator
  lintian appstream desktop-file-utils
  # run: the sound server, its command-line clients, a font with Chinese glyphs
  pulseaudio pulseaudio-utils fonts-wqy-microhei
  # Qt's own texts (message box buttons, file dialogs) in Chinese
  qt6-translations-l10n
  # Qt's platform plug-ins
  qt6-qpa-plugins
  # the program's icon is an SVG picture
  libqt6svg6
  # tests and benchmarks: a display for whole-program runs, /usr/bin/time, a private session bus
  xvfb xauth time dbus dbus-daemon
  # the player's benchmark: gst-play-1.0 as a reference player
  gstreamer1.0-plugins-base-apps gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
  # the AppStream screenshots: a window's picture from the X server, made a PNG file, and a
  # loopback listener for the connection probe
  x11-utils x11-apps netpbm python3
  # the station tests make their HLS stream; the encoding benchmark's references
  ffmpeg lame
  # the transcript and sentence tests and benchmark: speech said by espeak-ng, music made by sox;
  # the capture tests read the spool with ffprobe and sox as other programs do; the podcast
  # tests' episodes are MP3 files made by sox; the feed benchmark's reference parser
  espeak-ng sox libsox-fmt-mp3 python3-feedparser
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The build fetches the site's HLS client with npm; Debian's npm where no npm is there yet.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
