# SPDX-License-Identifier: GPL-3.0-or-later
# The reference for the transcript benchmark: SubRip and WebVTT read with Python's standard
# library (re, html), bytes to cues with their times and tag-free text, timed inside the process
# in processor time, as the program under test is.
#   python3 reference_parser.py FILE RUNS
import html
import re
import statistics
import sys
import time

TIMING = re.compile(
    r"(?:(\d+):)?(\d{1,2}):(\d{2})[,.](\d{1,3})\s*-->\s*(?:(\d+):)?(\d{1,2}):(\d{2})[,.](\d{1,3})")
TAG = re.compile(r"<[^>]*>|\{\\[^}]*\}")
BLANK = re.compile(r"\n\s*\n")


def ms(hours, minutes, seconds, fraction):
    return ((int(hours or 0) * 60 + int(minutes)) * 60 + int(seconds)) * 1000 + int(
        fraction.ljust(3, "0"))


def parse(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8-sig").replace("\r\n", "\n")
    vtt = text.startswith("WEBVTT")
    cues = []
    for block in BLANK.split(text):
        lines = block.strip("\n").split("\n")
        for i, line in enumerate(lines):
            match = TIMING.search(line)
            if match:
                words = " ".join(TAG.sub("", l).strip() for l in lines[i + 1:])
                if vtt:
                    words = html.unescape(words)
                cues.append((ms(*match.groups()[:4]), ms(*match.groups()[4:]), " ".join(words.split())))
                break
    cues.sort(key=lambda cue: cue[0])
    return cues


def main():
    path, runs = sys.argv[1], int(sys.argv[2])
    times = []
    for _ in range(runs):
        start = time.process_time()
        cues = parse(path)
        times.append(time.process_time() - start)
    print(f"{len(cues)} cues, median {statistics.median(times) * 1000:.2f} ms")


main()
