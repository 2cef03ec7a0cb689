#!/usr/bin/env python3
"""Checks the dumps of picnic.script in the folder given: the blanket spread with food on it, the
tapped food eaten (the pet's food need filled and its toilet need up by one), and the blanket
packed away."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from play_check import loader, nodes  # noqa: E402


def shown(doc, name):
    """Pictures of that name that are shown (the blanket's layer shares its name)."""
    return [n for n in nodes(doc["tree"]) if n.get("name") == name and n.get("visible") and n.get("type") != "group"]


def main(folder):
    load = loader(folder)
    faults = []
    spread, fed, packed = load("spread.json"), load("fed.json"), load("packed.json")
    if not shown(spread, "blanket"):
        faults.append("the basket did not spread the blanket")
    if not shown(spread, "food_item_1"):
        faults.append("no food on the blanket")
    if shown(packed, "blanket"):
        faults.append("the blanket was not packed away")
    need = lambda doc, name: doc["stats"].get("stats", {}).get(name, 0)
    if not need(fed, "food") > need(spread, "food") or not need(fed, "wc") >= need(spread, "wc") + 0.9:
        faults.append("the tapped food was not eaten (food %r -> %r, wc %r -> %r)"
                      % (need(spread, "food"), need(fed, "food"), need(spread, "wc"), need(fed, "wc")))
    for f in faults:
        print("land_picnic:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
