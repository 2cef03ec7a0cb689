#!/usr/bin/env python3
"""Checks the dumps of places.script and sea.script in the folder given."""
import json
import os
import sys


def shown(doc):
    """The shown nodes of a dump (a hidden node hides its children), by name."""
    out = {}

    def walk(n, visible):
        visible = visible and n.get("visible") and n.get("alpha", 1) > 0
        if visible:
            out.setdefault(n.get("name"), []).append(n)
        for c in n.get("children") or []:
            walk(c, visible)
    walk(doc["tree"], True)
    return out


def main(folder):
    faults = []
    load = lambda name: json.load(open(os.path.join(folder, name + ".json")))
    if "letter" not in shown(load("land_start")):
        faults.append("the mailbox does not show its waiting letter")
    before = load("spa_house")
    if before["scene"] != "home_tolvyland" or "spa_house" not in shown(before):
        faults.append("the spa house is not in view after the run to the left")
    if load("spa_reception")["scene"] != "spa_reception":
        faults.append("a tap on the spa house did not open the spa reception")
    back = load("spa_back")
    if back["scene"] != "home_tolvyland" or "spa_house" not in shown(back):
        faults.append("leaving the spa did not bring the pet back out at the spa house")
    shore = load("shore")
    pet = shore.get("pet") or {}
    water = shown(shore).get("sea_01") or []
    if pet.get("current_state") != "floor":
        faults.append("the pet is not on the ground at the shore: %s" % pet.get("current_state"))
    elif not water:
        faults.append("the run to the right did not reach the sea")
    elif water[0]["x"] < pet.get("x", 0):
        faults.append("the pet walked onto the water (pet at %.0f, the sea from %.0f)" % (pet.get("x", 0), water[0]["x"]))
    for f in faults:
        print("land_places: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
