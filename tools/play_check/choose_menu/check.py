#!/usr/bin/env python3
"""Checks the dumps of choose_menu.script: check.py DIR (the dumps' folder)."""
import json
import os
import sys


def nodes(tree):
    yield tree
    for c in tree.get("children") or []:
        yield from nodes(c)


def main():
    d = sys.argv[1]
    faults = []
    menu = json.load(open(os.path.join(d, "choose_menu.json")))
    if menu["scene"] != "minigame_choose_menu":
        faults.append("the menu is not shown: " + str(menu["scene"]))
    defs = json.load(open(os.path.join(os.path.dirname(__file__), "../../../assets/data/minigames_def.json")))["games"]
    games = [r["scene_name"] for r in defs if "ordination_index" not in r and r["scene_name"] != "coming_soon"]
    doctors = ["doctor_" + r["desease_name"] for r in defs if "ordination_index" in r]
    by_name = {}
    for n in nodes(menu["tree"]):
        by_name.setdefault(n["name"], []).append(n)
    for g in games + doctors:
        if g not in by_name:
            faults.append("no button " + g)
    if not faults:
        lowest_game = max(by_name[g][0]["y"] for g in games)
        highest_doctor = min(by_name[g][0]["y"] for g in doctors)
        if highest_doctor <= lowest_game:
            faults.append("the doctors are not below the grid")
    count = lambda name: len(by_name.get(name, []))
    if count("ui_icon_locked") == 0:
        faults.append("no lock badge at level 1")
    if count("video_icon") != 1:
        faults.append("%d video badges, not one" % count("video_icon"))
    offer = menu["stats"]["game"].get("rentable_minigame")
    if not isinstance(offer, dict) or offer.get("end_time", 0) - offer.get("start_time", 0) != 86400:
        faults.append("no 24-hour rent offer: %s" % offer)
    for f in ("choose_menu_home.json", "choose_menu_back.json"):
        after = json.load(open(os.path.join(d, f)))
        room = after["stats"]["game"].get("room") or "home_livingroom"
        if after["scene"] != room:
            faults.append("%s: in %s, not the saved room" % (f, after["scene"]))
    for f in faults:
        print(f)
    print("menu script: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
