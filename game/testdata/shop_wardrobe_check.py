#!/usr/bin/env python3
"""Reads the dumps of shop_wardrobe.script (in the folder given) and says what is wrong with them."""
import json
import os
import sys

CATEGORIES = ("skins", "eyes", "clothes", "bottoms", "hats", "neck", "shoes", "glasses", "earings", "necklace",
              "wings", "costume")
CLOTHING = ("clothes", "bottoms", "hat", "shoes", "glasses", "earings", "necklace", "neck", "wings", "costume")


def names(tree, out):
    out.add(tree["name"])
    for child in tree.get("children", []):
        names(child, out)
    return out


def main(folder):
    faults = []
    load = lambda name: json.load(open(os.path.join(folder, name)))
    opened, shirt, removed, lashes, closed = (load("wardrobe_%s.json" % n)
                                              for n in ("open", "shirt_on", "removed", "eyelashes", "closed"))
    if opened["overlay"] != "shop_wardrobe":
        faults.append("the wardrobe is not open over the room")
    seen = names(opened["tree"], set())
    for name in ["button_" + c for c in CATEGORIES] + ["arrow_left", "arrow_right", "body_group_1", "body_group_2",
                                                       "body_group_3", "pet"]:
        if name not in seen:
            faults.append("no " + name + " in the open wardrobe")
    if shirt["stats"]["character"].get("clothes", 0) == 0:
        faults.append("the use switch put no shirt on")
    for key in CLOTHING:
        if removed["stats"]["character"].get(key, 0) != 0:
            faults.append("remove-all left " + key)
    if lashes["stats"]["character"].get("eyelashes") != 1:
        faults.append("the eyelash switch did not set eyelashes")
    if closed["overlay"]:
        faults.append("the close button left the overlay " + str(closed["overlay"]))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
