#!/usr/bin/env python3
"""Checks the dumps of home_tolvyland.script in the folder given."""
import json
import os
import sys


def nodes(tree):
    yield tree
    for c in tree.get("children") or []:
        yield from nodes(c)


def find(doc, name):
    return [n for n in nodes(doc["tree"]) if n.get("name") == name]


def shown(doc, name):
    return [n for n in find(doc, name) if n.get("visible")]


def main(folder):
    faults = []
    start = json.load(open(os.path.join(folder, "land_start.json")))
    if start["scene"] != "home_tolvyland":
        faults.append("scene is %s" % start["scene"])
    for n in ("home_tolvyland", "sky", "sun", "land", "tolvy_home", "character"):
        if not shown(start, n):
            faults.append("%s is not shown" % n)
    clouds = {n["name"] for n in nodes(start["tree"]) if n.get("name", "").startswith("cloud_")}
    if len(clouds) != 8:
        faults.append("%d clouds" % len(clouds))
    if '"room": "home_tolvyland"' not in json.dumps(start["stats"]):
        faults.append("game data room is not home_tolvyland")
    night = json.load(open(os.path.join(folder, "land_night.json")))
    if '"night": 1' not in json.dumps(night["stats"]):
        faults.append("night is not 1 after the sun was tapped")
    if not shown(night, "moon"):
        faults.append("the moon is not shown")
    walk = json.load(open(os.path.join(folder, "land_walk.json")))
    x0 = shown(start, "tolvy_home")[0]["x"] if shown(start, "tolvy_home") else None
    x1 = find(walk, "tolvy_home")[0]["x"] if find(walk, "tolvy_home") else None
    if x0 is None or x1 is None or not x1 < x0 - 20:
        faults.append("the house did not move left (%s -> %s)" % (x0, x1))
    dog = json.load(open(os.path.join(folder, "land_dog_house.json")))
    if (dog.get("pet") or {}).get("current_state") != "dog_house":
        faults.append("the pet is not in the dog house (%s)" % (dog.get("pet") or {}).get("current_state"))
    if '"dog_house_sleep": 1' not in json.dumps(dog["stats"]):
        faults.append("the pet did not fall asleep in the dog house at night")
    if not os.path.exists(os.path.join(folder, "land.png")):
        faults.append("no screenshot")
    for f in faults:
        print("home_tolvyland: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
