#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layout check itself: it passes on a copy of the sources, and once includes that break each
# of its rules are planted in that copy it names every one of them, and nothing else.
set -uo pipefail
source_root=$1
checker=$source_root/tests/layout-check.py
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

# file | line planted at its top | what the check must say about that file
cases=(
  "src/schedule/core/schedule_model.cpp|#include <QtWidgets/QWidget>|core includes <QtWidgets/QWidget>"
  "src/schedule/core/schedule_model.h|#include <QWidget>|core includes <QWidget>"
  "src/shutdown/core/shutdown_timer.h|#include <QImage>|core includes <QImage>"
  "src/recording/core/capture_control.cpp|#include <QtGui/QImage>|core includes <QtGui/QImage>"
  "src/platform/second_ticker.cpp|#include <QtGui>|core includes <QtGui>"
  "tests/schedule/core/schedule_model_test.cpp|  #  include <QPainter>|core includes <QPainter>"
  "src/station/ui/station_page.cpp|#include \"app/core/program_context.h\"|includes app/core/program_context.h from src/app"
  "src/platform/settings_store.cpp|#include \"recording/core/recorder_model.h\"|platform layer includes recording/core/recorder_model.h"
  "src/recording/core/recorder_model.cpp|#include \"ui/tool_bar.h\"|core includes the windows' ui/tool_bar.h"
  "src/player/core/sound_map.cpp|#include \"player/ui/waveform_strip.h\"|core includes the windows' player/ui/waveform_strip.h"
)
# Every case planted in one copy, each in its own file: the check must fail, name each file with
# its problem, and count exactly these.
for entry in "${cases[@]}"; do
  IFS='|' read -r file line _ <<<"$entry"
  sed -i "1i\\$line" "$work/copy/$file"
done
# A last line without a line break is read too.
printf '#include <QPixmap>' >>"$work/copy/src/shutdown/core/shutdown_timer_model.cpp"
cases+=("src/shutdown/core/shutdown_timer_model.cpp||core includes <QPixmap>")

if "$checker" "$work/copy" >"$work/out"; then
  echo "planted includes not caught"
  failures=$((failures + 1))
fi
for entry in "${cases[@]}"; do
  IFS='|' read -r file line message <<<"$entry"
  if ! grep -qxF "$file: $message" "$work/out"; then
    echo "not caught: '$message' in $file"
    failures=$((failures + 1))
  fi
done
if ! grep -qxF "${#cases[@]} layout problem(s)" "$work/out"; then
  echo "expected exactly ${#cases[@]} problems:"
  cat "$work/out"
  failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures layout check case(s) wrong"
  exit 1
fi
echo "layout check ok"
