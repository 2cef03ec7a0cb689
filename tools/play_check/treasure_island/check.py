#!/usr/bin/env python3
"""Checks the dumps of treasure_island.script: check.py DIR."""
import sys

from play_check import loader, named, report


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    start, held = load("treasure_island_start.json"), load("treasure_island_held.json")
    for dump, what in ((start, "start"), (held, "held")):
        if dump["scene"] != "minigame_treasure_island":
            faults.append("%s: scene %s" % (what, dump["scene"]))
        n = named(dump)
        for name in ("touch", "chest", "chest_back", "chest_top_opened", "chest_top_closed", "chest_front", "dog", "bar_fill",
                     "score_text", "sea_front", "island", "ship", "combo_text", "portrait_view"):
            if name not in n:
                faults.append("%s: no %s" % (what, name))
    # Gold was thrown and caught while the lid stood open.
    if not any(k and k.startswith("gold") for k in named(held)):
        faults.append("held: no gold was thrown")
    # The dump carries no texts: a caught gold shows as the combo text faded in, which only a
    # catch does (it starts hidden).
    combo = lambda dump: max([c.get("alpha", 0) for c in named(dump).get("combo_text", [])] or [0])
    if combo(start) != 0:
        faults.append("start: the combo text shows before any catch")
    if not combo(held) > 0:
        faults.append("held: no gold was caught with the lid held open")
    sys.exit(report(faults, count=False, prefix="FAULT: "))


if __name__ == "__main__":
    main()
