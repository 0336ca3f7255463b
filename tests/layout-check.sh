#!/usr/bin/env bash
# Fails when a source file reaches where the layout does not let it: a folder uses only folders
# at its level or below, nothing outside src/app includes src/app, the platform layer includes
# only itself, and logic in core/ folders (and its tests) includes no Qt Widgets header.
set -uo pipefail
cd "$1"

widgets_dir=$(find /usr/include -maxdepth 4 -type d -name QtWidgets -path '*qt6*' | head -n 1)
if [ -z "$widgets_dir" ]; then
  echo "Qt Widgets headers not found" >&2
  exit 2
fi
widget_headers=$(ls "$widgets_dir" | grep -E '^Q[A-Za-z]+$' | sort -u)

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
  if [[ "$file" == */core/* ]]; then
    while IFS= read -r header; do
      grep -qx "$header" <<<"$widget_headers" && complain "$file" "core includes <$header>"
    done < <(sed -n 's/^#include <\([^>]*\)>.*/\1/p' "$file")
  fi
done < <(git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp')

if [ "$failures" -gt 0 ]; then
  echo "$failures layout problem(s)"
  exit 1
fi
echo "layout ok"
