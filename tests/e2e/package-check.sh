#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, has lintian check it (no errors, no warnings), installs it into a
# throw-away root and runs the installed program's --version and --help from there.
#   package-check.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/quillora_*.deb)

# lintian's own checks, as a user of the package would run them; informational notes pass.
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) ||
  fail "lintian: $report"
echo "${report:-lintian: no remarks}"

depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libmpv2 qt6-translations-l10n; do
  grep -q "$dependency" <<<"$depends" || fail "the package does not depend on $dependency"
done

# dpkg installs into a root of its own where it may (as root); elsewhere the package's files
# are unpacked there as dpkg would place them.
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
if [ "$(id -u)" -eq 0 ] &&
   dpkg --root="$root" --force-depends --force-not-root --log=/dev/null \
        -i "$deb" >"$work/dpkg.log" 2>&1; then
  dpkg --root="$root" -s quillora | grep -q '^Status: install ok installed' ||
    fail "dpkg does not list the package as installed"
else
  dpkg-deb -x "$deb" "$root"
fi
for file in usr/bin/quillora usr/share/doc/quillora/copyright \
            usr/share/doc/quillora/changelog.Debian.gz usr/share/man/man1/quillora.1.gz \
            usr/share/metainfo/org.quillora.Quillora.metainfo.xml \
            usr/share/applications/org.quillora.Quillora.desktop; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
grep -q "^Comment: hls.js [0-9]" "$root/usr/share/doc/quillora/copyright" ||
  fail "the copyright file does not name the hls.js version"

# The installed program answers without a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quillora" --version)
[ "$version" = "Quillora $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
  fail "--version says: $version"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quillora" --help)
grep -q -- '--offline' <<<"$help" && grep -q '用法' <<<"$help" || fail "--help says: $help"
echo "package: ok ($version)"
