#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The podcasts benchmark's reference: python3-feedparser on the same feeds.
#   feedparser_reference.py parse FILE RUNS     the median CPU time of parsing the file, in ms
#   feedparser_reference.py refresh BASE FEEDS  fetches and parses every feed, four at a time,
#                                               then fetches them again with their ETag and
#                                               Last-Modified (304s); both times in ms
#   feedparser_reference.py hold BASE FEEDS     fetches and parses every feed, holding them all
import statistics
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import feedparser


def parse(path, runs):
    with open(path, "rb") as f:
        document = f.read()
    times = []
    entries = 0
    for _ in range(runs):
        start = time.process_time()
        result = feedparser.parse(document)
        times.append((time.process_time() - start) * 1000)
        entries = len(result.entries)
    print(f"{statistics.median(times):.2f} {entries}")


def fetch_all(base, feeds, earlier=None):
    urls = [f"{base}/feed/{i}.xml" for i in range(feeds)]

    def fetch(i):
        if earlier is None:
            return feedparser.parse(urls[i])
        return feedparser.parse(urls[i], etag=earlier[i].get("etag"),
                                modified=earlier[i].get("modified"))

    with ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(fetch, range(feeds)))


def refresh(base, feeds):
    start = time.perf_counter()
    first = fetch_all(base, feeds)
    first_ms = (time.perf_counter() - start) * 1000
    start = time.perf_counter()
    again = fetch_all(base, feeds, first)
    again_ms = (time.perf_counter() - start) * 1000
    if any(r.get("status") != 200 for r in first) or any(r.get("status") != 304 for r in again):
        sys.exit(1)
    print(f"{first_ms:.1f} {again_ms:.1f}")


def hold(base, feeds):
    held = fetch_all(base, feeds)
    print(sum(len(r.entries) for r in held))


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "parse":
        parse(sys.argv[2], int(sys.argv[3]))
    elif mode == "refresh":
        refresh(sys.argv[2], int(sys.argv[3]))
    elif mode == "hold":
        hold(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(2)
