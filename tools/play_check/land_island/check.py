#!/usr/bin/env python3
"""Checks the dumps of island.script in the folder given."""
import json
import os
import sys


def nodes(tree):
    yield tree
    for c in tree.get("children") or []:
        yield from nodes(c)


def find(doc, name):
    return [n for n in nodes(doc["tree"]) if n.get("name") == name]


def game_value(doc, key):
    return (doc.get("stats") or {}).get("game", {}).get(key)


def main(folder):
    faults = []
    load = lambda name: json.load(open(os.path.join(folder, name + ".json")))
    start = load("island_start")
    pet = start.get("pet") or {}
    if pet.get("current_state") != "hanging_net":
        faults.append("the land did not open with the pet in the hammock (%s)" % pet.get("current_state"))
    if not [n for n in find(start, "hammock_front") if n.get("visible")]:
        faults.append("the hammock is not shown")
    if game_value(start, "hammock_sleep") != 1:
        faults.append("hammock_sleep is not 1 at the start")
    flight = load("island_flight")
    if (flight.get("pet") or {}).get("current_state") != "catapult":
        faults.append("the pull did not throw the pet (%s)" % (flight.get("pet") or {}).get("current_state"))
    sea = load("island_sea")
    state = (sea.get("pet") or {}).get("current_state")
    if state not in ("sea_drop", "sea"):
        faults.append("the pet did not land in the sea (%s)" % state)
    for key in ("hammock_sleep", "char_sleeping_outside"):
        if game_value(sea, key) not in (0, None):
            faults.append("%s is %s after the throw" % (key, game_value(sea, key)))
    pulled = load("bottle_pulled")
    if not find(pulled, "tentacle_back"):
        faults.append("no tentacle rose after the dragged bottle")
    back = load("bottle_back")
    if find(back, "tentacle_back"):
        faults.append("the tentacle is still there after the bottle came back")
    floats = find(back, "float")
    bottles = find(sea, "float")
    if not floats or not bottles or abs(floats[0]["x"] - bottles[0]["x"]) > 3 or abs(floats[0]["y"] - bottles[0]["y"]) > 12:
        faults.append("the bottle did not come back to its place")
    for shot in ("island_night.png", "island_sea.png", "bottle_pulled.png"):
        if not os.path.exists(os.path.join(folder, shot)):
            faults.append("no screenshot " + shot)
    for f in faults:
        print("land_island: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
