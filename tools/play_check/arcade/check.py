#!/usr/bin/env python3
"""Checks the dumps of circle_pong.script, bush.script, climber.script and brick_breaker.script: check.py DIR
(the dumps, with each game's documents folder in DIR/<game>_docs)."""
import json
import os
import sys


from play_check import loader, named


GAMES = {
    "circle_pong": ("minigame_circle_pong", ["touch_left", "touch_right", "sheep", "dog", "bg", "button_left_off",
                                             "button_right_off", "seg_1", "seg_12", "back", "game", "front", "interface"]),
    "bush": ("minigame_bush", ["bg_sky", "hills", "bg_grass", "dog", "current_level", "bush_group_11", "bush_top_33",
                               "butterfly_1", "back", "middle", "front"]),
    "climber": ("minigame_climber", ["stars", "character", "goat", "bg_screen1", "branch_1", "wood_layer",
                                     "player_layer", "lines_layer"]),
    "brick_breaker": ("minigame_brick_breaker", ["background", "platform", "current_level", "level_ball_1", "dog",
                                                 "blocks_layer", "powerups_layer", "balls_layer", "wall_top",
                                                 "back", "middle", "front"]),
}


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    for game, (scene, names) in GAMES.items():
        start = load(game + "_start.json")
        play = load(game + ("_honey.json" if game == "bush" else "_play.json"))
        over = load(game + "_over.json")
        for dump, what in ((start, "start"), (play, "play")):
            if dump["scene"] != scene:
                faults.append("%s %s: scene %s" % (game, what, dump["scene"]))
            for name in names + ["score_text", "coins_ui_text", "pause"]:
                if name not in named(dump):
                    faults.append("%s %s: no %s" % (game, what, name))
        if "game_over_panel" not in named(over):
            faults.append("%s: no game over panel" % game)
        docs = os.path.join(d, game + "_docs")
        scores_file = os.path.join(docs, "scores.dat")
        scores = json.load(open(scores_file)) if os.path.exists(scores_file) else {}
        kept = scores.get(scene, 0)
        if game != "circle_pong" and not kept:
            faults.append("%s: no score kept in scores.dat (%r)" % (game, scores))
        coins_before = start["stats"].get("coins", 0)
        coins_after = over["stats"].get("coins", 0)
        if coins_after < coins_before:
            faults.append("%s: coins fell from %r to %r" % (game, coins_before, coins_after))
    if faults:
        print("\n".join(faults))
        sys.exit(1)
    print("arcade scripts: all dumps as expected")


main()
