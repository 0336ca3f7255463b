#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layout check itself: it passes on a copy of the sources and fails once a Qt Gui or Qt
# Widgets header is planted in logic that must build without them.
set -uo pipefail
source_root=$1
checker=$source_root/tests/layout-check.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the tracked sources, as a repository of its own.
mkdir -p "$work/copy"
(cd "$source_root" && git ls-files -z src tests | xargs -0 cp --parents -t "$work/copy")
git -C "$work/copy" init -q && git -C "$work/copy" add -A

failures=0
if ! "$checker" "$work/copy" >"$work/out"; then
  echo "the untouched copy was refused:"
  cat "$work/out"
  failures=$((failures + 1))
fi

# file : line planted at its top
cases=(
  "src/schedule/core/schedule_model.cpp:#include <QtWidgets/QWidget>"
  "src/schedule/core/schedule_model.h:#include <QWidget>"
  "src/shutdown/core/shutdown_timer.h:#include <QImage>"
  "src/recording/core/capture_control.cpp:#include <QtGui/QImage>"
  "src/platform/second_ticker.cpp:#include <QtGui>"
  "tests/schedule/core/schedule_model_test.cpp:  #  include <QPainter>"
)
# Every case planted in one copy, each in its own file: the check must fail and name each file.
for entry in "${cases[@]}"; do
  sed -i "1i\\${entry#*:}" "$work/copy/${entry%%:*}"
done
if "$checker" "$work/copy" >"$work/out"; then
  echo "planted headers not caught"
  failures=$((failures + 1))
fi
for entry in "${cases[@]}"; do
  if ! grep -q "^${entry%%:*}: core includes" "$work/out"; then
    echo "not caught: '${entry#*:}' in ${entry%%:*}"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "$failures layout check case(s) wrong"
  exit 1
fi
echo "layout check ok"
