#!/usr/bin/env python3
"""Checks the dumps of hen.script and block_puzzle.script: check.py DIR (the\ndumps, with the hen's documents folder in DIR/hen_docs)."""
import json
import os
import sys

from play_check import loader, named, report


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    # The hen: the frame around her, eggs from quick taps, the eggs paid at the end.
    start, eggs, end = load("hen_start.json"), load("hen_eggs.json"), load("hen_end.json")
    for dump, what in ((start, "start"), (eggs, "eggs")):
        if dump["scene"] != "minigame_hen":
            faults.append("hen %s: scene %s" % (what, dump["scene"]))
        for name in ("score_text", "coins_ui_text", "progress_bar", "pause", "hen", "nest_front", "nest_back", "bg"):
            if name not in named(dump):
                faults.append("hen %s: no %s" % (what, name))
    if not isinstance(eggs["stats"].get("game", {}).get("cow_sleep"), (int, float)):
        faults.append("hen: no cow_sleep after the eggs")
    if "game_over_panel" not in named(end) or "earned_icon" not in named(end):
        faults.append("hen: no game over with the earned eggs")
    scores = json.load(open(os.path.join(d, "hen_docs", "scores.dat")))
    best = scores.get("minigame_hen", 0)
    if not best or best % 50:
        faults.append("hen: the score kept is %r, not a number of eggs times 50" % best)
    # Block puzzle: pieces and outline after Play, the hint, the game over, the restart.
    if os.path.exists(os.path.join(d, "block_puzzle_play.json")):
        play = load("block_puzzle_play.json")
        n = named(play)
        pieces = [k for k in n if k and k.startswith("piece_")]
        if sorted(pieces) != ["piece_%d" % k for k in range(1, 7)]:
            faults.append("block puzzle: pieces %s, 6 wanted" % sorted(pieces))
        if len(n.get("grid", [])) < 6 or "dialog" in n:
            faults.append("block puzzle: no outline, or the dialog still open")
        hint = named(load("block_puzzle_hint.json"))
        if "ghost" not in hint:
            faults.append("block puzzle: the hint shows no ghost tiles")
        over = named(load("block_puzzle_over.json"))
        if "game_over_panel" not in over:
            faults.append("block puzzle: no game over after the pause panel's end")
        again = named(load("block_puzzle_restart.json"))
        if "button_play" not in again or "slider_marker_1" not in again:
            faults.append("block puzzle: the restart does not bring the set-up dialog back")
    return report(faults, count=False)


if __name__ == "__main__":
    sys.exit(main())
