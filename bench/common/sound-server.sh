# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmarks that play or record: a temporary folder ($work), a private PulseAudio
# server with a null sink in it ($server), both ended when the script exits, and Qt offscreen.
work=$(mktemp -d)
server=$work/server
bench_tests_support=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/support" && pwd)
cleanup() {
  "$bench_tests_support/pulse-server.sh" stop "$server"
  rm -rf "$work"
}
trap cleanup EXIT
"$bench_tests_support/pulse-server.sh" start "$server"
export PULSE_SERVER=unix:$server/native
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
