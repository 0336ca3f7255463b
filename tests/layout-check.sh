#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file reaches where the layout does not let it: a folder uses only folders
# at its level or below, nothing outside src/app includes src/app, the platform layer includes
# only itself, and logic in core/ folders (and its tests) and the platform's core includes no
# Qt Gui or Qt Widgets header, by class (<QWidget>, <QImage>) or by module (<QtGui/QImage>).
set -uo pipefail
cd "$1"

widgets_dir=$(find /usr/include -maxdepth 4 -type d -name QtWidgets -path '*qt6*' | head -n 1)
gui_dir=$(find /usr/include -maxdepth 4 -type d -name QtGui -path '*qt6*' | head -n 1)
if [ -z "$widgets_dir" ] || [ -z "$gui_dir" ]; then
  echo "Qt Widgets or Qt Gui headers not found" >&2
  exit 2
fi
declare -A gui_headers=()
while IFS= read -r header; do gui_headers[$header]=1; done < <(ls "$widgets_dir" "$gui_dir" | grep -E '^Q[A-Za-z]+$')

# Logic that must build without Qt Gui: the subsystems' core folders, and the platform layer but
# for its desktop implementations (dialogs, default programs, session, media, tray) and fakes.
gui_free() {
  case "$1" in
    */core/*) return 0 ;;
    src/platform/qt_* | src/platform/desktop_platform.* | src/platform/desktop_shell.*) return 1 ;;
    src/platform/fakes/*) return 1 ;;
    src/platform/*) return 0 ;;
  esac
  return 1
}

# True for a header of Qt Gui or Qt Widgets: <QtGui/...>, <QtWidgets/...>, the modules themselves,
# or one of their class headers.
gui_header() {
  case "$1" in
    QtGui | QtGui/* | QtWidgets | QtWidgets/*) return 0 ;;
  esac
  [[ -n "${gui_headers[$1]:-}" ]]
}

failures=0
complain() {
  echo "$1: $2"
  failures=$((failures + 1))
}

while IFS= read -r file; do
  while IFS= read -r included; do
    case "$file" in
      src/app/* | tests/app/*) ;;
      *) [[ "$included" == app/* ]] && complain "$file" "includes $included from src/app" ;;
    esac
    case "$file" in
      src/platform/*)
        [[ "$included" == platform/* ]] || complain "$file" "platform layer includes $included" ;;
      src/*/core/*)
        [[ "$included" == */ui/* || "$included" == ui/* ]] &&
          complain "$file" "core includes the windows' $included" ;;
    esac
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | grep -v '\.moc$')
  if gui_free "$file"; then
    while IFS= read -r header; do
      gui_header "$header" && complain "$file" "core includes <$header>"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
  fi
done < <(git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp')

if [ "$failures" -gt 0 ]; then
  echo "$failures layout problem(s)"
  exit 1
fi
echo "layout ok"
