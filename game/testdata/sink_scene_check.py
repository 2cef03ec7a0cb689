#!/usr/bin/env python3
"""Reads the dumps of sink_scene.script (in the folder given) and says what is wrong with them."""
import json
import os
import sys


def nodes(tree, out):
    out.setdefault(tree["name"], []).append(tree)
    for child in tree.get("children", []):
        nodes(child, out)
    return out


def main(folder):
    faults = []
    load = lambda name: json.load(open(os.path.join(folder, name)))
    start, washed, back = load("sink-start.json"), load("sink-washed.json"), load("sink-back.json")
    if start["scene"] != "sink_scene":
        faults.append("the script did not start in sink_scene")
    seen = nodes(start["tree"], {})
    for name in ("bg", "sink_tint_left", "sink_tint_right", "sink_plug", "water_splash", "pipe_base", "water",
                 "water_dirt_1", "toy", "soap_group", "brush", "exit", "left_hand_group", "right_hand_group",
                 "left_hand_dirt", "right_hand_dirt", "paw_fingers_left", "paw_fingers_right"):
        if name not in seen:
            faults.append("no " + name + " at the start")
    for name in ("left_hand_dirt", "right_hand_dirt"):
        if name in seen and seen[name][0]["alpha"] != 1:
            faults.append(name + " is not full at the start")
        after = nodes(washed["tree"], {}).get(name)
        if not after or after[0]["alpha"] != 0:
            faults.append(name + " is not clear after the wash")
    if back["scene"] != "home_bathroom":
        faults.append("the back key did not lead to home_bathroom")
    game = back.get("stats", {}).get("game", {})
    if not isinstance(game.get("sink_last_wash"), (int, float)):
        faults.append("sink_last_wash was not stored")
    for f in faults:
        print("sink_scene: " + f)
    print("sink_scene: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
