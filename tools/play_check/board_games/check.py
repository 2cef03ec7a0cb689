#!/usr/bin/env python3
"""Checks the dumps of ludo.script, solitaire.script and tap_the_dog.script:
check.py DIR (the dumps, with each game's documents folder in DIR/<game>_docs)."""
import json
import math
import os
import sys

from play_check import named, report


def coins(dump):
    return dump["stats"].get("stats", {}).get("coins", 0)


def visible(dump, name):
    return any(n.get("visible") for n in named(dump).get(name, []))


def check_ludo(d, load, faults):
    setup, play, spin, over, home = (load("ludo_%s.json" % k) for k in ("setup", "play", "spin", "over", "home"))
    n = named(setup)
    for name in ("seat_1", "seat_4", "figures_1", "figures_4", "slider", "button_play", "button_home", "wheel",
                 "lake", "river_1", "river_2", "game_field", "forest_left", "forest_right", "cloud_1", "button_pause"):
        if name not in n:
            faults.append("ludo setup: no %s" % name)
    record = json.load(open(os.path.join(d, "ludo_docs", "ludo_minigame.json")))
    if record != {"players": [1, 3, 2, 3], "difficulty": 4}:
        faults.append("ludo: ludo_minigame.json holds %r" % record)
    p = named(play)
    for seat in (1, 3):
        for k in range(1, 5):
            if "figure_%d%d" % (seat, k) not in p:
                faults.append("ludo play: no figure_%d%d" % (seat, k))
    for absent in ("figure_21", "figure_41", "seat_1"):
        if absent in p:
            faults.append("ludo play: %s still shown" % absent)
    if not visible(spin, "middle_number"):
        faults.append("ludo spin: the wheel showed no face")
    if "button_restart" not in named(over) or coins(over) != coins(setup):
        faults.append("ludo over: no game over, or coins paid (%r to %r)" % (coins(setup), coins(over)))
    if home["scene"] != "minigame_choose_menu":
        faults.append("ludo home: scene %s" % home["scene"])


def check_solitaire(d, load, faults):
    start, play, over = (load("solitaire_%s.json" % k) for k in ("start", "play", "over"))
    n = named(start)
    cards = [k for k in n if k and k.startswith("card_") and k.count("_") == 2]
    if len(cards) != 54:
        faults.append("solitaire start: %d cards, 54 wanted" % len(cards))
    for name in ("draw_deck_group", "draw_deck_counter", "crown_1", "crown_6", "pause", "score_text"):
        if name not in n:
            faults.append("solitaire start: no %s" % name)
    path = os.path.join(d, "solitaire_docs", "scores.dat")
    score = json.load(open(path)).get("minigame_solitaire", 0) if os.path.exists(path) else 0
    if coins(over) - coins(start) != math.floor(score * 0.8 / 22.727272727272727):
        faults.append("solitaire over: coins went from %r to %r for %d points" % (coins(start), coins(over), score))
    if "game_over_panel" not in named(over):
        faults.append("solitaire over: no game over")


def check_tap_the_dog(d, load, faults):
    start, pair, over = (load("tap_the_dog_%s.json" % k) for k in ("start", "pair", "over"))
    dogs = [k for k in named(start) if k and k.startswith("dog_") and "_sprite" not in k]
    if len(dogs) != 4:
        faults.append("tap the dog start: %d dogs, 4 wanted" % len(dogs))
    for name in ("bg", "bg_decor_1", "bg_decor_15", "progress_bar", "pause"):
        if name not in named(start):
            faults.append("tap the dog start: no %s" % name)
    left = [k for k in named(pair) if k and k.startswith("dog_") and "_sprite" not in k]
    if len(left) != 2:
        faults.append("tap the dog pair: %d dogs left, 2 wanted" % len(left))
    if "game_over_panel" not in named(over) and "continue_popup" not in named(over):
        faults.append("tap the dog over: the time ran out into nothing")


def main():
    d = sys.argv[1]
    faults = []

    def load(name):
        return json.load(open(os.path.join(d, name)))
    for check in (check_ludo, check_solitaire, check_tap_the_dog):
        try:
            check(d, load, faults)
        except (OSError, ValueError, KeyError) as e:
            faults.append("%s: %s" % (check.__name__, e))
    return report(faults)


if __name__ == "__main__":
    sys.exit(main())
