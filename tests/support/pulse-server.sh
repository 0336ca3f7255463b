#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts or stops the tests' private PulseAudio server with one null sink.
#   pulse-server.sh start DIR   server in DIR (its socket DIR/native, its id DIR/pid)
#   pulse-server.sh stop DIR    ends that server by its own process id
set -euo pipefail
action=$1
dir=$2
stop_server() {
  if [ -f "$dir/keeper.pid" ]; then
    kill "$(cat "$dir/keeper.pid")" 2>/dev/null || true
    rm -f "$dir/keeper.pid"
  fi
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/pid"
  fi
}
case "$action" in
start)
  # A start without a stop before it (a repeated or interrupted test run) would otherwise leave
  # the earlier server and its player running with nothing left to end them.
  stop_server
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/runtime"
  chmod 700 "$dir/runtime"
  HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
    --log-target=file:"$dir/log" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    -L "module-null-sink sink_name=quillora_test" \
    -L "module-always-sink" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/pid"
  for _ in $(seq 1 100); do
    PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1 && {
      PULSE_SERVER="unix:$dir/native" pactl set-default-sink quillora_test
      # Silence played with a short buffer keeps the null sink running in short periods, as a
      # desktop's sink runs while something plays; an idle null sink feeds its monitor only
      # every two seconds.
      PULSE_SERVER="unix:$dir/native" pacat --latency-msec=10 --stream-name=keep-running \
        /dev/zero </dev/null >/dev/null 2>&1 &
      echo $! >"$dir/keeper.pid"
      # The monitor's first recorder waits up to two seconds for its first data while the sink
      # adapts; take that wait here, once, rather than in the first test that records.
      PULSE_SERVER="unix:$dir/native" timeout 3 parecord --latency-msec=20 \
        -d quillora_test.monitor --raw /dev/null </dev/null >/dev/null 2>&1 || true
      exit 0
    }
    sleep 0.1
  done
  echo "the private sound server did not start; its log:" >&2
  cat "$dir/log" >&2 || true
  exit 1
  ;;
stop)
  stop_server
  ;;
esac
