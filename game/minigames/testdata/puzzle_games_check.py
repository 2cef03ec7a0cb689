#!/usr/bin/env python3
"""Checks the dumps of bug_connect.script and bubbles.script: puzzle_games_check.py DIR (the
dumps, with each game's documents folder in DIR/docs and DIR/bubbles_docs)."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from minigame_games_check import named, text_of  # noqa: E402


def number(text):
    digits = "".join(ch for ch in (text or "") if ch.isdigit())
    return int(digits) if digits else 0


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
    score = number(text_of(play, "score_text"))
    if score <= 0:
        faults.append("play: the drags drew no chain (score %r)" % text_of(play, "score_text"))
    if "game_over_panel" not in named(over):
        faults.append("over: no game over after the pause panel's end")
    scores = json.load(open(os.path.join(d, "docs", "scores.dat")))
    if scores.get("minigame_bug_connect") != score:
        faults.append("over: scores.dat holds %r, the game scored %d" % (scores.get("minigame_bug_connect"), score))
    before = start["stats"].get("coins", 0)
    after = over["stats"].get("coins", 0)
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
    score = number(text_of(over, "score_text"))
    scores = json.load(open(os.path.join(d, "bubbles_docs", "scores.dat")))
    if scores.get("minigame_bubbles", 0) != score:
        faults.append("over: scores.dat holds %r, the game scored %d" % (scores.get("minigame_bubbles"), score))
    before, after = start["stats"].get("coins", 0), over["stats"].get("coins", 0)
    if after - before != math.floor(score * 1 / (250.0 / 11.0)):
        faults.append("over: coins went from %r to %r for %d points" % (before, after, score))
    if home["scene"] != "minigame_choose_menu":
        faults.append("home: scene %s" % home["scene"])


def main():
    d = sys.argv[1]
    faults = []
    load = lambda f: json.load(open(os.path.join(d, f)))
    check_bug_connect(d, load, faults)
    check_bubbles(d, load, faults)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
