#!/usr/bin/env python3
"""Checks the dumps of pirate_battle.script: check.py DIR (the dumps, the
documents in DIR/pirate_docs)."""
import math
import os
import sys

from play_check import expect_names, loader, named, paid_for_score, report


def balls(dump):
    return [n for n in named(dump).get("bomb_-1false", []) if n.get("visible", n.get("isVisible", True))]


def main(d):
    faults = []
    load = loader(d)
    start, shot, flight, fleet, end = (load("pirate_%s.json" % k) for k in ("start", "shot", "flight", "fleet", "end"))
    expect_names(faults, "pirate", "minigame_pirate_battle", ((start, "start"), (shot, "shot"), (fleet, "fleet")),
                 ("my_ship", "dog", "cannon", "golden_cannon", "sails", "flag_square", "ship_front", "touch_area", "bg_sky", "sun",
                  "gr_sea", "gr_sea_front", "progress_bar", "pause", "path_1", "path_-10", "path_+10"))
    a, b = balls(shot), balls(flight)
    if not a or not b:
        faults.append("pirate: no ball in flight after the drag (%d, %d)" % (len(a), len(b)))
    elif math.hypot(a[0]["x"] - b[0]["x"], a[0]["y"] - b[0]["y"]) < 20:
        faults.append("pirate: the ball did not fly (%r to %r)" % ((a[0]["x"], a[0]["y"]), (b[0]["x"], b[0]["y"])))
    ships = [k for k in named(fleet) if k and k.startswith("ship") and len(k) == 6 and k[4:].isdigit()]
    if not ships:
        faults.append("pirate: no enemy ship sailed in")
    if "game_over_panel" not in named(end):
        faults.append("pirate: no results after the pause panel's end")
    paid_for_score(faults, "pirate", os.path.join(d, "pirate_docs", "scores.dat"), "minigame_pirate_battle", start, end, 1.05)
    return report(faults)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
