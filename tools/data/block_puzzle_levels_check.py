#!/usr/bin/env python3
"""Checks the block puzzle's level table: every piece count 5 to 10 with at least 70 levels,
each level a full rectangle of rows of one length whose numbers 1 to n each form one
4-connected piece of at least two cells, the rectangle within the board that n gets on the
480 by 320 screen, no two levels alike, and each stage of ten no smaller than the one before.
Prints every fault and exits 1 when there is one."""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from block_puzzle_board import board  # noqa: E402

MIN_LEVELS = 70


def level_faults(n, level):
    if not isinstance(level, list) or not level or not all(isinstance(r, list) for r in level):
        return ["not a list of rows"]
    h, w = len(level), len(level[0])
    faults = []
    if w == 0 or any(len(r) != w for r in level):
        return ["rows of unequal length"]
    if not all(isinstance(v, int) and not isinstance(v, bool) for r in level for v in r):
        return ["a cell that is not a whole number"]
    if any(v == 0 for r in level for v in r):
        faults.append("a 0 cell: the rectangle is not full")
    if any(v < 0 or v > n for r in level for v in r):
        faults.append("a number outside 1 to %d" % n)
    for k in range(1, n + 1):
        cells = {(r, c) for r in range(h) for c in range(w) if level[r][c] == k}
        if not cells:
            faults.append("piece %d missing" % k)
            continue
        if len(cells) < 2:
            faults.append("piece %d has one cell" % k)
        start = next(iter(cells))
        seen, todo = {start}, [start]
        while todo:
            r, c = todo.pop()
            for d in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                q = (r + d[0], c + d[1])
                if q in cells and q not in seen:
                    seen.add(q)
                    todo.append(q)
        if seen != cells:
            faults.append("piece %d is not in one piece" % k)
    _, R, C = board(n, w)
    if h > R:
        faults.append("TOO BIG LEVEL: %d rows on a board of %d" % (h, R))
    if w > C:
        faults.append("too wide: %d columns on a board of %d" % (w, C))
    return faults


def check(table):
    faults = []
    if not isinstance(table, dict):
        return ["the table is not an object"]
    for n in range(5, 11):
        levels = table.get(str(n))
        if not isinstance(levels, list):
            faults.append("piece count %d: no levels" % n)
            continue
        if len(levels) < MIN_LEVELS:
            faults.append("piece count %d: %d levels, at least %d wanted" % (n, len(levels), MIN_LEVELS))
        seen = {}
        for i, level in enumerate(levels, 1):
            for f in level_faults(n, level):
                faults.append("piece count %d, level %d: %s" % (n, i, f))
            key = json.dumps(level)
            if key in seen:
                faults.append("piece count %d, level %d: the same as level %d" % (n, i, seen[key]))
            seen.setdefault(key, i)
        areas = []
        for s in range(0, len(levels), 10):
            stage = [lv for lv in levels[s:s + 10] if isinstance(lv, list) and lv and isinstance(lv[0], list)]
            if stage:
                areas.append(sum(len(lv) * len(lv[0]) for lv in stage) / len(stage))
        for s in range(1, len(areas)):
            if areas[s] < areas[s - 1]:
                faults.append("piece count %d, stage %d: smaller than stage %d" % (n, s + 1, s))
    return faults


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    p.add_argument("--table")
    a = p.parse_args()
    path = a.table or os.path.join(a.root, "assets", "data", "minigames", "minigame_block_puzzle_levels.json")
    try:
        with open(path) as f:
            table = json.load(f)
    except (OSError, ValueError) as e:
        print("cannot read %s: %s" % (path, e))
        return 1
    faults = check(table)
    for f in faults:
        print(f)
    if faults:
        return 1
    print("block puzzle levels: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
