#!/usr/bin/env python3
"""Checks the dumps of the jumper's scripts: check.py DIR (the documents in DIR/jumper_docs)."""
import json
import math
import os
import sys

from play_check import named


def main(d):
    faults = []
    load = lambda f: json.load(open(os.path.join(d, f)))
    start, play, end, left, again = (load("jumper_%s.json" % k) for k in ("start", "play", "end", "left", "again"))
    for dump, when in ((start, "start"), (play, "play"), (again, "again")):
        if dump["scene"] != "minigame_jumper":
            faults.append("jumper %s: scene %s" % (when, dump["scene"]))
        n = named(dump)
        for name in ("bird", "left", "right", "brick", "bg1", "bg2", "steer_touch", "score_text", "pause"):
            if name not in n:
                faults.append("jumper %s: no %s" % (when, name))
    if "start_touch" not in named(start):
        faults.append("jumper: no start area before the first touch")
    if "start_touch" in named(play):
        faults.append("jumper: the start area stayed after the first touch")
    if "best_line" not in named(start):
        faults.append("jumper: the stored best of 400 draws no line")
    if "bird" in named(start) and "bird" in named(play):
        a, b = named(start)["bird"][0], named(play)["bird"][0]
        if abs(a["y"] - b["y"]) < 1 and abs(a["x"] - b["x"]) < 1:
            faults.append("jumper: the bird did not move after the first touch")
    if "game_over_panel" not in named(end):
        faults.append("jumper: no results after the pause panel's end")
    if left["scene"] == "minigame_jumper":
        faults.append("jumper: home did not leave the game")
    scores = json.load(open(os.path.join(d, "jumper_docs", "scores.dat")))
    score = scores.get("minigame_jumper", 0)
    before = start["stats"].get("stats", {}).get("coins")
    after = end["stats"].get("stats", {}).get("coins")
    wanted = math.floor(score * 0.17 / (250 / 11))
    if not isinstance(before, (int, float)) or after != before + wanted:
        faults.append("jumper: coins %r before and %r after, %d more wanted" % (before, after, wanted))
    record = json.load(open(os.path.join(d, "jumper_stats_after")))
    if not isinstance(record, dict) or record.get("best", -1) < 400 or not 0 <= record.get("last", -1):
        faults.append("jumper: the record written on leaving is %r" % (record,))
    if "best_line" not in named(again):
        faults.append("jumper: the next visit draws no best line")
    for f in faults:
        print(f)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
