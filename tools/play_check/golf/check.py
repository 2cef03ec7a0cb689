#!/usr/bin/env python3
"""Checks the dumps of golf's script: check.py DIR (the dumps, the documents in DIR/golf_docs)."""
import math
import os
import sys

from play_check import expect_names, loader, named, paid_for_score, report


def main(d):
    faults = []
    load = loader(d)
    start, shot, end = load("golf_start.json"), load("golf_shot.json"), load("golf_end.json")
    expect_names(faults, "golf", "minigame_golf", ((start, "start"), (shot, "shot")),
                 ("ball", "aiming_line", "dot_1", "dot_10", "star", "flag", "cup", "level_1", "block_1", "block_20", "grass",
                  "hole", "out_of_bounds", "wind", "sky", "moon", "bg_hill_1", "bg_rock_1", "tolvy", "score_text", "pause"))
    ball = lambda dump: named(dump)["ball"][0]
    if "ball" in named(start) and "ball" in named(shot):
        a, b = ball(start), ball(shot)
        if math.hypot(a["x"] - b["x"], a["y"] - b["y"]) < 5:
            faults.append("golf: the ball did not fly (%r to %r)" % ((a["x"], a["y"]), (b["x"], b["y"])))
    if "game_over_panel" not in named(end):
        faults.append("golf: no results after the pause panel's end")
    paid_for_score(faults, "golf", os.path.join(d, "golf_docs", "scores.dat"), "minigame_golf", start, end, 5)
    return report(faults)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
