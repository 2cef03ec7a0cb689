#!/usr/bin/env python3
"""Checks the dumps of piano.script: check.py DIR."""
import sys

from play_check import loader, named, report


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    start, steps, splash, end = (load("piano_%s.json" % k) for k in ("start", "steps", "splash", "end"))
    for dump, what in ((start, "start"), (steps, "steps")):
        if dump["scene"] != "minigame_piano_tiles":
            faults.append("%s: scene %s" % (what, dump["scene"]))
        n = named(dump)
        for name in ("parallax_3", "riverside", "riverside_bush1", "blossom1", "row_1", "row_10", "tile_1", "tile_4",
                     "touch_area", "water_circle", "pawprint_1", "stop_watch", "splash", "no_touch", "overlay",
                     "score_text", "coins_ui_text", "progress_bar", "pause"):
            if name not in n:
                faults.append("%s: no %s" % (what, name))
    # Stepped stones show the pet's paw print, and the river has carried them down past the
    # row the game began on.
    lowest = lambda dump, name, only_shown: max([n["y"] for n in named(dump).get(name, []) if n.get("visible") or not only_shown] or [None])
    if lowest(start, "pawprint_1", True) is not None:
        faults.append("start: a paw print before any step")
    paws = lowest(steps, "pawprint_1", True)
    if paws is None or paws <= lowest(start, "tile_1", False) + 80:
        faults.append("steps: no stepped stone below the first row (paw prints down to %r)" % paws)
    shown = [s for s in named(splash).get("splash", []) if s.get("visible") and s.get("alpha", 0) > 0]
    if not shown:
        faults.append("splash: no splash after a tap on a wrong tile")
    if "game_over_panel" not in named(end):
        faults.append("end: no game over after the time bar ran out")
    coins = lambda dump: dump["stats"].get("stats", {}).get("coins", 0)
    if coins(end) <= coins(start):
        faults.append("end: the coins did not grow (%r, then %r)" % (coins(start), coins(end)))
    return report(faults, count=False)


if __name__ == "__main__":
    sys.exit(main())
