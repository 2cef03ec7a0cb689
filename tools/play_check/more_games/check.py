#!/usr/bin/env python3
"""Checks the dumps of more_games.script: check.py DIR (the dumps' folder)."""
import os
import sys

from play_check import loader, named, report


def main():
    load = loader(sys.argv[1])
    faults = []
    grid = load("more_games.json")
    if grid["scene"] != "minigame_crosspromo_menu":
        faults.append("the more-games screen is not shown: %s" % grid["scene"])
    by_name = named(grid)
    icons = [by_name.get("crosspromo_%d" % i, [None])[0] for i in range(1, 9)]
    if any(i is None for i in icons[:7]) or icons[7] is not None:
        faults.append("not seven icons: %s" % [i is not None for i in icons])
    else:
        first_row = {round(i["y"], 1) for i in icons[:6]}
        if len(first_row) != 1:
            faults.append("the first six icons are not one row: %s" % sorted(first_row))
        elif not (icons[6]["y"] > icons[0]["y"] and abs(icons[6]["x"] - icons[0]["x"]) < 0.5):
            faults.append("the seventh icon does not start the second row")
    if not os.path.isfile(os.path.join(sys.argv[1], "a", "more_games", "game_7.png")):
        faults.append("the icons did not come from the list server")
    if "parental_gate" not in named(load("more_games_gate.json")):
        faults.append("a tap on an icon opened no parental gate")
    home = load("more_games_home.json")
    room = home["stats"]["game"].get("room") or "home_livingroom"
    if home["scene"] != room:
        faults.append("the home button led to %s, not the saved room %s" % (home["scene"], room))
    return report(faults, prefix="more games: ")


if __name__ == "__main__":
    sys.exit(main())
