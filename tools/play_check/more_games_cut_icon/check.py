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
    # Each start that read the cut icon kept it aside, so that it is fetched again rather than
    # read again; the icon that decodes stays.
    for name in ("game_1.png.broken", "game_1.png.broken.2", "game_2.png"):
        if not os.path.isfile(os.path.join(icons, name)):
            faults.append("no %s in the icons' folder: %s" % (name, sorted(os.listdir(icons))))
    if os.path.exists(os.path.join(icons, "game_1.png")):
        faults.append("the cut icon is still where it is read at every start")
    return report(faults, prefix="more games cut icon: ")


if __name__ == "__main__":
    sys.exit(main())
