#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with QUILLORA_SMALL_DISK naming a tmpfs of 256 KiB of its own, mounted in a
# private user and mount namespace. Exits 77 (skipped) where the machine allows no such namespace.
#   on-small-disk.sh COMMAND [ARGS...]
set -euo pipefail
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
  echo "no private mount namespace here: skipped" >&2
  exit 77
fi
disk=$(mktemp -d)
trap 'rmdir "$disk"' EXIT
unshare --user --map-root-user --mount bash -c '
  mount -t tmpfs -o size=256k tmpfs "$1" && shift && QUILLORA_SMALL_DISK=$0 exec "$@"' \
  "$disk" "$disk" "$@"
