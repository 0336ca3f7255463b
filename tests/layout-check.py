#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a source file reaches where the layout does not let it.

A folder uses only folders at its level or below, nothing outside src/app includes src/app, the
platform layer includes only itself, and logic in core/ folders (and its tests) and the
platform's core includes no Qt Gui or Qt Widgets header, by class (<QWidget>, <QImage>) or by
module (<QtGui/QImage>). Every tracked source is read once, in this one process.
"""
import glob
import os
import re
import subprocess
import sys
from fnmatch import fnmatchcase

QUOTED_INCLUDE = re.compile(r'^#include "([^"\n]*)"', re.MULTILINE)
ANGLE_INCLUDE = re.compile(r"^[ \t\f\v]*#[ \t\f\v]*include[ \t\f\v]*<([^>\n]*)>", re.MULTILINE)
CLASS_HEADER = re.compile(r"^Q[A-Za-z]+$")


def qt_module_dir(module):
    """The folder of a Qt 6 module's headers, or None."""
    for depth in range(1, 5):
        pattern = "/usr/include" + "/*" * (depth - 1) + "/" + module
        for path in sorted(glob.glob(pattern)):
            if os.path.isdir(path) and "qt6" in path:
                return path
    return None


def gui_class_headers():
    folders = [qt_module_dir("QtWidgets"), qt_module_dir("QtGui")]
    if None in folders:
        return None
    return {name for folder in folders for name in os.listdir(folder) if CLASS_HEADER.match(name)}


def gui_free(path):
    """True for logic that must build without Qt Gui: the subsystems' core folders, and the
    platform layer but for its desktop implementations (dialogs, default programs, session,
    media, tray)."""
    if fnmatchcase(path, "*/core/*"):
        return True
    desktop = ["src/platform/qt_*", "src/platform/desktop_platform.*",
               "src/platform/desktop_shell.*"]
    if any(fnmatchcase(path, pattern) for pattern in desktop):
        return False
    return fnmatchcase(path, "src/platform/*")


def gui_header(header, class_headers):
    """True for <QtGui/...>, <QtWidgets/...>, the modules themselves, or one of their classes."""
    for module in ("QtGui", "QtWidgets"):
        if header == module or header.startswith(module + "/"):
            return True
    return header in class_headers


def quoted_include_problems(path, included):
    if not fnmatchcase(path, "src/app/*") and not fnmatchcase(path, "tests/app/*"):
        if fnmatchcase(included, "app/*"):
            yield f"includes {included} from src/app"
    if fnmatchcase(path, "src/platform/*"):
        if not fnmatchcase(included, "platform/*"):
            yield f"platform layer includes {included}"
    elif fnmatchcase(path, "src/*/core/*"):
        if fnmatchcase(included, "*/ui/*") or fnmatchcase(included, "ui/*"):
            yield f"core includes the windows' {included}"


def file_problems(path, text, class_headers):
    for included in QUOTED_INCLUDE.findall(text):
        if not included.endswith(".moc"):
            yield from quoted_include_problems(path, included)
    if gui_free(path):
        for header in ANGLE_INCLUDE.findall(text):
            if gui_header(header, class_headers):
                yield f"core includes <{header}>"


def main():
    os.chdir(sys.argv[1])
    class_headers = gui_class_headers()
    if class_headers is None:
        print("Qt Widgets or Qt Gui headers not found", file=sys.stderr)
        return 2
    listing = subprocess.run(["git", "ls-files", "-z", "src/*.h", "src/*.cpp", "tests/*.h",
                              "tests/*.cpp"], check=True, capture_output=True).stdout
    failures = 0
    for path in filter(None, os.fsdecode(listing).split("\0")):
        with open(path, encoding="utf-8", errors="surrogateescape") as source:
            text = source.read()
        for problem in file_problems(path, text, class_headers):
            print(f"{path}: {problem}")
            failures += 1
    if failures:
        print(f"{failures} layout problem(s)")
        return 1
    print("layout ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
