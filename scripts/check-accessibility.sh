#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints what a screen reader is offered by the main window: starts the built program under a
# private X server (Xvfb) and a private session bus with the accessibility bus on, in a private
# home with the built-in station site, and walks the AT-SPI tree of its windows. Needs
# at-spi2-core and python3-dbus; it never touches the user's files, buses or servers.
#   scripts/check-accessibility.sh [BUILD_DIR] [CHROMIUM_FLAGS]
# CHROMIUM_FLAGS, for example --force-renderer-accessibility, are handed to the page's engine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
flags=${2:-}
if [ -z "${QUILLORA_ACCESSIBILITY_BUS:-}" ]; then
  QUILLORA_ACCESSIBILITY_BUS=1 exec dbus-run-session -- "$0" "$build" "$flags"
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The connection probe needs something that answers on loopback.
/usr/bin/python3 -c '
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(3600)' >"$work/probe-port" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/probe-port" ] && break; sleep 0.1; done
printf '[General]\nProbeUrl=http://127.0.0.1:%s/\nPowerActions=dry-run\n' \
  "$(cat "$work/probe-port")" >"$work/installation.ini"

# The accessibility bus, started and switched on as a desktop with a screen reader does.
a11y() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus "$@" >/dev/null
}
a11y --method org.a11y.Bus.GetAddress
a11y --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>'
a11y --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>'

display=:$((80 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done

mkdir -p "$work/home/Desktop" "$work/runtime"
chmod 700 "$work/runtime"
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/runtime" \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
  QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu $flags" \
  QUILLORA_INSTALLATION="$work/installation.ini" \
  "$build/quillora" >"$work/program.log" 2>&1 &
program=$!
pids+=("$program")
sleep 20 # the station page loads and the engine answers the bus

# Each object as its role and name, indented by depth; "[hidden]" where it is not showing.
/usr/bin/python3 - <<'EOF'
import dbus

SHOWING, VISIBLE = 1 << 25, 1 << 30  # bits of the first word of AT-SPI's state set
ACCESSIBLE = "org.a11y.atspi.Accessible"
address = dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
    dbus_interface="org.a11y.Bus")
bus = dbus.bus.BusConnection(str(address))


def walk(name, path, depth):
    node = bus.get_object(name, path, introspect=False)
    role = node.GetRoleName(dbus_interface=ACCESSIBLE)
    title = node.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties")
    state = int(node.GetState(dbus_interface=ACCESSIBLE)[0])
    shown = state & SHOWING and state & VISIBLE
    text = " ".join(str(title).split())
    print(f'{"  " * depth}{role} "{text}"{"" if shown else " [hidden]"}')
    if shown:
        for child_name, child_path in node.GetChildren(dbus_interface=ACCESSIBLE):
            walk(str(child_name), str(child_path), depth + 1)


registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
for app_name, app_path in registry.GetChildren(dbus_interface=ACCESSIBLE):
    walk(str(app_name), str(app_path), 0)
EOF
