#!/usr/bin/env python3
"""Checks the dumps of surf_race.script: check.py DIR."""
import json
import os
import sys

from play_check import check_paid_for_score, loader, named, nodes, report

COURSE = ("island", "stone", "buoy", "boat", "star", "speed_1")


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    start, steered, course, end, home = (load("surf_%s.json" % k) for k in ("start", "steered", "course", "end", "home"))
    for dump, what in ((start, "start"), (steered, "steered"), (course, "course")):
        if dump["scene"] != "minigame_surf_race":
            faults.append("%s: scene %s" % (what, dump["scene"]))
        n = named(dump)
        for name in ("player", "dog", "surf_l", "surf_m", "surf_r", "track", "sea_back", "sea_front", "touch", "left",
                     "right", "score_text", "pause"):
            if name not in n:
                faults.append("%s: no %s" % (what, name))
    # The field's x runs up the turned screen: steering right lowers the surfer's screen y.
    at = lambda dump: next((p["y"] for p in named(dump).get("player", []) if "y" in p), None)
    a, b = at(start), at(steered)
    if a is None or b is None or not b < a - 30:
        faults.append("steered: the held drag did not steer the surfer right (%r, then %r)" % (a, b))
    # Course objects in play: children of the land group or the stars layer.
    placed = 0
    for n in nodes(course["tree"]):
        if n.get("name") in ("land", "stars"):
            placed += sum(1 for c in n.get("children") or [] if c.get("name") in COURSE)
    if placed < 3:
        faults.append("course: %d course objects in play" % placed)
    if "game_over_panel" not in named(end):
        faults.append("end: no result panel")
    try:
        record = json.load(open(os.path.join(d, "saved", "surf_race_stats")))
    except (OSError, ValueError) as e:
        record = None
        faults.append("no readable surf_race_stats: %s" % e)
    if record is not None and not (isinstance(record.get("best"), (int, float)) and record.get("best") == record.get("last")
                                   and record["best"] > 300):
        faults.append("surf_race_stats is %r, not the distance as best and last" % record)
    if home["scene"] != "minigame_choose_menu":
        faults.append("home: scene %s, not the choice of games" % home["scene"])
    check_paid_for_score(faults, d, "minigame_surf_race", start, home, 0.4)
    sys.exit(report(faults, count=False, prefix="FAULT: "))


if __name__ == "__main__":
    main()
