#!/usr/bin/env python3
"""Checks the dumps of cauldron.script in the folder given: the cauldron on screen with its
wood, the fire out and then burning, and the fire stored."""
import json
import os
import sys


def nodes(tree):
    yield tree
    for c in tree.get("children") or []:
        yield from nodes(c)


def shown(doc, name):
    return [n for n in nodes(doc["tree"]) if n.get("name") == name and n.get("visible")]


def main(folder):
    faults = []
    cold = json.load(open(os.path.join(folder, "cauldron_cold.json")))
    fire = json.load(open(os.path.join(folder, "cauldron_fire.json")))
    for n in ("cauldron", "wood"):
        if not shown(cold, n):
            faults.append("%s is not on screen" % n)
    if shown(cold, "fire") and any(f.get("w", 0) > 1 for f in shown(cold, "fire")):
        faults.append("the fire burns before the wood was touched")
    if not [f for f in shown(fire, "fire") if f.get("w", 0) > 40]:
        faults.append("the fire does not burn after the wood was touched")
    if '"cauldron_fire": 1' not in json.dumps(fire["stats"]):
        faults.append("cauldron_fire is not 1")
    for f in faults:
        print("cauldron_check:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
