#!/usr/bin/env python3
"""Reads the dumps of shop_wardrobe.script (in the folder given) and says what is wrong with them."""
import sys

from dump_check import closed_faults, loader, names, report

CATEGORIES = ("skins", "eyes", "clothes", "bottoms", "hats", "neck", "shoes", "glasses", "earings", "necklace",
              "wings", "costume")
CLOTHING = ("clothes", "bottoms", "hat", "shoes", "glasses", "earings", "necklace", "neck", "wings", "costume")


def main(folder):
    faults = []
    load = loader(folder)
    opened, shirt, removed, lashes, closed = (load("wardrobe_%s.json" % n)
                                              for n in ("open", "shirt_on", "removed", "eyelashes", "closed"))
    if opened["overlay"] != "shop_wardrobe":
        faults.append("the wardrobe is not open over the room")
    seen = names(opened["tree"])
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
    return report(faults + closed_faults(closed))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
