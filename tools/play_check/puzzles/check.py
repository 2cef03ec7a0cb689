#!/usr/bin/env python3
"""Checks the dumps of bug_connect.script and bubbles.script: check.py DIR (the
dumps, with each game's documents folder in DIR/docs and DIR/bubbles_docs)."""
import json
import math
import os
import sys

from play_check import loader, named, report


def best_score(d, docs, scene):
    """The score kept in scores.dat, 0 when the game kept none (a score of 0)."""
    path = os.path.join(d, docs, "scores.dat")
    return json.load(open(path)).get(scene, 0) if os.path.exists(path) else 0


def coins(dump):
    return dump["stats"].get("stats", {}).get("coins", 0)


def check_bug_connect(d, load, faults):
    start, play, over, home = (load("bug_connect_%s.json" % k) for k in ("start", "play", "over", "home"))
    n = named(start)
    if start["scene"] != "minigame_bug_connect":
        faults.append("start: scene %s" % start["scene"])
    for name in ("score_text", "coins_ui_text", "level_text", "progress_bar", "bar_fill", "pause", "4clover",
                 "no_touch", "clover_pattern", "board", "clovers_up", "clovers_right"):
        if name not in n:
            faults.append("start: no %s" % name)
    tiles = [k for k in n if k and k.startswith("tile_") and k[5:6].isdigit()]
    if len(tiles) != 48:
        faults.append("start: %d named tiles, 48 wanted" % len(tiles))
    if "moves_text" not in n:
        faults.append("start: the moves bar has no count")
    if "game_over_panel" not in named(over):
        faults.append("over: no game over after the pause panel's end")
    # The dumps carry no texts: the score is the one kept at the game over.
    score = best_score(d, "docs", "minigame_bug_connect")
    if score <= 0:
        faults.append("play: the drags drew no chain (no score kept)")
    before, after = coins(start), coins(over)
    if after - before != math.floor(score * 0.35 / (250.0 / 11.0)):
        faults.append("over: coins went from %r to %r for %d points" % (before, after, score))
    if home["scene"] != "minigame_choose_menu":
        faults.append("home: scene %s" % home["scene"])


def check_bubbles(d, load, faults):
    start, shot, over, home = (load("bubbles_%s.json" % k) for k in ("start", "shot", "over", "home"))
    n = named(start)
    if start["scene"] != "minigame_bubbles":
        faults.append("start: scene %s" % start["scene"])
    for name in ("score_text", "coins_ui_text", "level_text", "pause", "cannon_group", "bowl_group", "tube_bubble",
                 "second_bubble", "touch_overlay", "ball_switch_1", "ball_switch_2", "bird", "character", "aim_dot_3",
                 "aim_dot_12", "hint_line", "tube_cannon", "rope", "tree_1", "grass"):
        if name not in n:
            faults.append("start: no %s" % name)
    if (start.get("pet") or {}).get("sequence") not in ("mng_bubbles_idle", None) and "mng_bubbles" not in str(start.get("pet")):
        faults.append("start: the pet is not at mng_bubbles_idle: %r" % start.get("pet"))
    grid = lambda dump: sorted(k for k in named(dump) if k and k.startswith("game_bubble") and not k.endswith("sprite"))
    if len(grid(start)) < 16:
        faults.append("start: %d bubbles dealt" % len(grid(start)))
    if grid(start) == grid(shot):
        faults.append("shot: the grid did not change after a tap above the rope")
    if "game_over_panel" not in named(over):
        faults.append("over: no game over after the pause panel's end")
    score = best_score(d, "bubbles_docs", "minigame_bubbles")
    before, after = coins(start), coins(over)
    if after - before != math.floor(score * 1 / (250.0 / 11.0)):
        faults.append("over: coins went from %r to %r for %d points" % (before, after, score))
    if home["scene"] != "minigame_choose_menu":
        faults.append("home: scene %s" % home["scene"])


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    check_bug_connect(d, load, faults)
    check_bubbles(d, load, faults)
    return report(faults, count=False)


if __name__ == "__main__":
    sys.exit(main())
