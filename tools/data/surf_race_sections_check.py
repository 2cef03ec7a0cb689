#!/usr/bin/env python3
"""Checks the surf race's sections: every row has a non-empty next of rows 1 to 30, every row
is reachable through some next, object kinds are islands, stones, buoys, boats or lists of
them, and rows 6 to 30 run ahead in steps of 40 to 60 units (a fork starts again near the
start) and fit when laid from the middle of the 360-unit field. Each fault names its row."""
import argparse
import json
import math
import sys

KINDS = {"island", "stone", "buoy", "boat"}
FIELD_WIDTH = 360
CENTER_X = FIELD_WIDTH / 2
MARGIN = 35
ROWS = 30
FIXED = 5  # rows 1 to 5 are given as they stand


def number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def check(doc):
    faults = []
    rows = doc.get("sections") if isinstance(doc, dict) else None
    if not isinstance(rows, list) or len(rows) != ROWS:
        return ["sections is not a list of %d rows" % ROWS]
    reached = set()
    for n, row in enumerate(rows, 1):
        def fault(msg):
            faults.append("row %d: %s" % (n, msg))
        if not isinstance(row, dict):
            fault("is not a record")
            continue
        nxt = row.get("next")
        if not isinstance(nxt, list) or not nxt:
            fault("next is not a non-empty list")
        else:
            for e in nxt:
                if not isinstance(e, int) or isinstance(e, bool) or not 1 <= e <= ROWS:
                    fault("next entry %r is not a row from 1 to %d" % (e, ROWS))
                else:
                    reached.add(e)
        paths = row.get("paths")
        pts = []
        if not isinstance(paths, list) or not paths:
            fault("paths is not a non-empty list")
        else:
            for p in paths:
                if not (isinstance(p, list) and len(p) == 2 and number(p[0]) and number(p[1])):
                    fault("path point %r is not (x, y)" % (p,))
                else:
                    pts.append((p[0], p[1]))
        xs = [0.0]
        objects = row.get("objects", [])
        if not isinstance(objects, list):
            fault("objects is not a list")
            objects = []
        for o in objects:
            if not isinstance(o, dict):
                fault("an object is not a record")
                continue
            kind = o.get("type")
            kinds = kind if isinstance(kind, list) else [kind]
            if not kinds or any(k not in KINDS for k in kinds):
                fault("object kind %r is not island, stone, buoy, boat or a list of them" % (kind,))
            if not (number(o.get("x")) and number(o.get("y"))):
                fault("an object has no x and y")
                continue
            xs.append(o["x"])
            for key in ("random_x", "random_y"):
                if key in o and not (number(o[key]) and o[key] >= 0):
                    fault("%s is not a half-range of 0 or more" % key)
            if "must" in o and not isinstance(o["must"], bool):
                fault("must is not true or false")
        xs += [p[0] for p in pts]
        if n <= FIXED:
            continue
        # Rows 6 to 30: ahead, in steps of 40 to 60, a fork starting again near the start.
        prev = (0.0, 0.0)
        for i, (x, y) in enumerate(pts):
            if y > 0:
                fault("path point %d (%g, %g) lies behind the start" % (i + 1, x, y))
            fork = i > 0 and y > prev[1]
            if i == 0 or fork:
                if math.hypot(x, y) > 60:
                    fault("path point %d starts a branch %.1f from the start (at most 60)" % (i + 1, math.hypot(x, y)))
            else:
                d = math.hypot(x - prev[0], y - prev[1])
                if not 40 <= d <= 60:
                    fault("path points %d and %d are %.1f apart (40 to 60)" % (i, i + 1, d))
            prev = (x, y)
        lo, hi = min(xs), max(xs)
        if not (CENTER_X + lo - MARGIN > 0 and CENTER_X + hi + MARGIN < FIELD_WIDTH):
            fault("does not fit from the middle: x from %g to %g" % (lo, hi))
    for n in range(1, ROWS + 1):
        if n not in reached:
            faults.append("row %d: no row's next reaches it" % n)
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--table")
    a = ap.parse_args()
    path = a.table or a.root + "/assets/data/minigames/minigame_surf_race.json"
    try:
        with open(path) as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        print("surf race sections: %s cannot be read: %s" % (path, e))
        return 1
    faults = check(doc)
    for f in faults:
        print("surf race sections: " + f)
    if faults:
        return 1
    print("surf race sections: %d rows fine" % ROWS)
    return 0


if __name__ == "__main__":
    sys.exit(main())
