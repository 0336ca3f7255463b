#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every version the build carries has its release in the AppStream metadata and its entry in the
# package's changelog, so software centres and the package say what the program is.
#   release-check.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1
version=$2
grep -q "<release version=\"$version\"" "$source/packaging/org.quillora.Quillora.metainfo.xml" ||
  { echo "FAILED: the AppStream metadata has no release $version"; exit 1; }
head -1 "$source/packaging/changelog" | grep -q "^quillora ($version-[0-9]*)" ||
  { echo "FAILED: the changelog's latest entry is not $version"; exit 1; }
echo "release $version: ok"
