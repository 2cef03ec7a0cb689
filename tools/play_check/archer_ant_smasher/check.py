#!/usr/bin/env python3
"""Checks the dumps of the arcade games' scripts: check.py DIR (the dumps, with each
game's documents folder in DIR/<game>_docs)."""
import json
import os
import sys


# The dump readers the other mini-game checks use.
from play_check import expect_names, loader, named, report


def check_archer(d, faults):
    load = loader(d)
    start, throws, end = load("archer_start.json"), load("archer_throws.json"), load("archer_end.json")
    expect_names(faults, "archer", "minigame_archer", ((start, "start"), (throws, "throws")),
                 ("score_text", "coins_ui_text", "pause", "bg", "rocks", "character", "wheel_center", "target_shadow", "snap",
                  "back", "game", "front"))
    if "floor_arrow_1" not in named(start):
        faults.append("archer start: no darts on the ground")
    if len(named(throws).get("ball", [])) != 5:
        faults.append("archer: %d darts stuck, 5 wanted" % len(named(throws).get("ball", [])))
    if "game_over_panel" not in named(end):
        faults.append("archer: no results after the pause panel's end")
    scores = json.load(open(os.path.join(d, "archer_docs", "scores.dat")))
    if scores.get("minigame_archer") != 55:  # five darts and the level's bonus
        faults.append("archer: the score kept is %r, not 55" % scores.get("minigame_archer"))
    before = load("archer_start.json")["stats"].get("stats", {}).get("coins")
    after = end["stats"].get("stats", {}).get("coins")
    if not isinstance(before, (int, float)) or after != before + 1:  # floor(55 * 0.75 / 22.7) = 1 coin
        faults.append("archer: coins %r before and %r after, one more wanted" % (before, after))


def dead_bugs(dump):
    return [c for layer in named(dump).get("dead", []) for c in layer.get("children") or []]


def check_ant_smasher(d, faults):
    load = loader(d)
    start, taps, end = load("ant_start.json"), load("ant_taps.json"), load("ant_end.json")
    expect_names(faults, "ant smasher", "minigame_ant_smasher", ((start, "start"), (taps, "taps")),
                 ("score_text", "coins_ui_text", "pause", "bg", "donut", "back", "middle", "dead", "live", "effects"))
    if "test_bug_1" not in named(start):
        faults.append("ant smasher: no bug has come by 8 s")
    dead = [k for k in named(taps) if k and k.startswith("test_bug_") and k in [c.get("name") for c in dead_bugs(taps)]]
    if len(dead) != 3:
        faults.append("ant smasher: %d bugs among the dead after three taps, 3 wanted" % len(dead))
    if "game_over_panel" not in named(end):
        faults.append("ant smasher: no results after the pause panel's end")
    scores = json.load(open(os.path.join(d, "ant_docs", "scores.dat")))
    if scores.get("minigame_ant_smasher") != 6:
        faults.append("ant smasher: the score kept is %r, not 6" % scores.get("minigame_ant_smasher"))


def main():
    d = sys.argv[1]
    faults = []
    check_archer(d, faults)
    check_ant_smasher(d, faults)
    return report(faults, count=False)


if __name__ == "__main__":
    sys.exit(main())
