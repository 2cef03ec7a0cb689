#!/usr/bin/env python3
"""Checks the dumps of the cut-icon plan: check.py DIR (the plan's folder)."""
import os
import sys

from play_check import loader, named, report


def main():
    out = sys.argv[1]
    faults = []
    icons = os.path.join(out, "docs", "more_games")
    for run in ("served", "cached"):
        grid = loader(os.path.join(out, run))("more_games.json")
        if grid["scene"] != "minigame_crosspromo_menu":
            faults.append("%s: the more-games screen is not shown: %s" % (run, grid["scene"]))
        elif run == "served" and "crosspromo_2" not in named(grid):
            faults.append("served: the icon that decodes is not in the grid")
    # A downloaded icon that does not decode is deleted, to be fetched again, not kept aside
    # (a server that keeps sending it would pile copies up); the icon that decodes stays.
    listed = sorted(os.listdir(icons))
    if not os.path.isfile(os.path.join(icons, "game_2.png")):
        faults.append("no game_2.png in the icons' folder: %s" % listed)
    if any(".broken" in name for name in listed):
        faults.append("a copy of the cut icon is kept aside: %s" % listed)
    if os.path.exists(os.path.join(icons, "game_1.png")):
        faults.append("the cut icon is still where it is read at every start")
    return report(faults, prefix="more games cut icon: ")


if __name__ == "__main__":
    sys.exit(main())
