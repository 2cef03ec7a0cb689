#!/usr/bin/env python3
"""Checks the dumps of the jumper's scripts: check.py DIR (the documents in DIR/jumper_docs)."""
import json
import os
import sys

from play_check import expect_names, loader, named, paid_for_score, report


def main(d):
    faults = []
    load = loader(d)
    start, play, end, left, again = (load("jumper_%s.json" % k) for k in ("start", "play", "end", "left", "again"))
    expect_names(faults, "jumper", "minigame_jumper", ((start, "start"), (play, "play"), (again, "again")),
                 ("bird", "left", "right", "brick", "bg1", "bg2", "steer_touch", "score_text", "pause"))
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
    paid_for_score(faults, "jumper", os.path.join(d, "jumper_docs", "scores.dat"), "minigame_jumper", start, end, 0.17)
    record = json.load(open(os.path.join(d, "jumper_stats_after")))
    if not isinstance(record, dict) or record.get("best", -1) < 400 or not 0 <= record.get("last", -1):
        faults.append("jumper: the record written on leaving is %r" % (record,))
    if "best_line" not in named(again):
        faults.append("jumper: the next visit draws no best line")
    return report(faults)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
