#!/usr/bin/env python3
"""Checks the dumps of golf's script: check.py DIR (the dumps, the documents in DIR/golf_docs)."""
import json
import math
import os
import sys

from play_check import named


def main(d):
    faults = []
    load = lambda f: json.load(open(os.path.join(d, f)))
    start, shot, end = load("golf_start.json"), load("golf_shot.json"), load("golf_end.json")
    for dump, when in ((start, "start"), (shot, "shot")):
        if dump["scene"] != "minigame_golf":
            faults.append("golf %s: scene %s" % (when, dump["scene"]))
        n = named(dump)
        for name in ("ball", "aiming_line", "dot_1", "dot_10", "star", "flag", "cup", "level_1", "block_1", "block_20", "grass",
                     "hole", "out_of_bounds", "wind", "sky", "moon", "bg_hill_1", "bg_rock_1", "tolvy", "score_text", "pause"):
            if name not in n:
                faults.append("golf %s: no %s" % (when, name))
    ball = lambda dump: named(dump)["ball"][0]
    if "ball" in named(start) and "ball" in named(shot):
        a, b = ball(start), ball(shot)
        if math.hypot(a["x"] - b["x"], a["y"] - b["y"]) < 5:
            faults.append("golf: the ball did not fly (%r to %r)" % ((a["x"], a["y"]), (b["x"], b["y"])))
    if "game_over_panel" not in named(end):
        faults.append("golf: no results after the pause panel's end")
    scores = json.load(open(os.path.join(d, "golf_docs", "scores.dat")))
    score = scores.get("minigame_golf", 0)
    before = start["stats"].get("stats", {}).get("coins")
    after = end["stats"].get("stats", {}).get("coins")
    wanted = math.floor(score * 5 / (250 / 11))
    if not isinstance(before, (int, float)) or after != before + wanted:
        faults.append("golf: coins %r before and %r after, %d more wanted" % (before, after, wanted))
    for f in faults:
        print(f)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
