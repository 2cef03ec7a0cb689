#!/usr/bin/env python3
"""Checks the dumps of treasure_island.script: treasure_island_check.py DIR."""
import json
import os
import sys

from minigame_games_check import named, text_of


def number(text):
    digits = "".join(ch for ch in (text or "") if ch.isdigit())
    return int(digits) if digits else 0


def main():
    d = sys.argv[1]
    faults = []
    load = lambda f: json.load(open(os.path.join(d, f)))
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
    if number(text_of(held, "score_text")) <= number(text_of(start, "score_text")):
        faults.append("held: the score did not grow (%r, then %r)" % (text_of(start, "score_text"), text_of(held, "score_text")))
    for f in faults:
        print("FAULT:", f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
