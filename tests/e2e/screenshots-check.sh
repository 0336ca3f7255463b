#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The AppStream screenshots: each picture the metadata names is in packaging/screenshots, a PNG at
# least 620 pixels wide (software centres show narrower ones badly or not at all), and no picture
# there is left unnamed.
#   screenshots-check.sh SOURCE_DIR
set -euo pipefail
source=$1
metainfo=$source/packaging/org.quillora.Quillora.metainfo.xml
folder=$source/packaging/screenshots
minimum=620
failed=0
named=$(grep -o '<image type="source"[^>]*>[^<]*</image>' "$metainfo" | sed 's|</image>||; s|.*/||')
[ -n "$named" ] || { echo "FAILED: the metadata names no screenshot"; exit 1; }
for name in $named; do
  picture=$folder/$name
  if [ ! -f "$picture" ]; then
    echo "FAILED: $name is named but not in packaging/screenshots"
    failed=1
    continue
  fi
  # A PNG's width is the first field of its header chunk: four bytes, most significant first.
  if [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    echo "FAILED: $name is not a PNG picture"
    failed=1
    continue
  fi
  width=$(od -An -tu1 -j16 -N4 "$picture" | awk '{print (($1 * 256 + $2) * 256 + $3) * 256 + $4}')
  if [ "$width" -lt "$minimum" ]; then
    echo "FAILED: $name is $width pixels wide, less than $minimum"
    failed=1
  else
    echo "$name: $width pixels wide"
  fi
done
for picture in "$folder"/*; do
  echo "$named" | grep -qx "$(basename "$picture")" ||
    { echo "FAILED: $(basename "$picture") is in packaging/screenshots but not in the metadata"; failed=1; }
done
exit "$failed"
