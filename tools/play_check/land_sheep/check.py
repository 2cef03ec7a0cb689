#!/usr/bin/env python3
"""Checks the dumps of sheep.script in the folder given: both sheep shown near the pet with
their skeletons drawn, both off the ground in the hop after the tap, and both back on the
ground afterwards."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from play_check import loader, nodes  # noqa: E402

SHEEP = ("sheep_01", "sheep_02")


def sheep(doc, name):
    """The sheep creature of the map object of that name: its dump node, or None."""
    for n in nodes(doc["tree"]):
        if n.get("name") == name:
            for c in n.get("children", []):
                if c.get("name") == "sheep":
                    return c
    return None


def main(folder):
    load = loader(folder)
    faults = []
    near, hop, after = load("near.json"), load("hop.json"), load("after.json")
    for name in SHEEP:
        a, b, c = sheep(near, name), sheep(hop, name), sheep(after, name)
        if not a or not a.get("visible") or a.get("w", 0) < 20:
            faults.append("%s is not shown near the pet" % name)
            continue
        if not b or not c:
            faults.append("%s went away" % name)
            continue
        if not b["y"] < a["y"] - 8:
            faults.append("%s did not hop when touched (top %r, then %r)" % (name, a["y"], b["y"]))
        if abs(c["y"] + c["h"] - a["y"] - a["h"]) > 3:
            faults.append("%s is not back on the ground (bottom %r, then %r)" % (name, a["y"] + a["h"], c["y"] + c["h"]))
    for f in faults:
        print("land_sheep:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
