#!/usr/bin/env python3
"""Checks the dumps of shore.script: the pet swims in the sea, and sent back to the shore it
leaves the water where the water ends and stands on the meadow, its body clear of the water."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from play_check import loader, named  # noqa: E402


def first_water_left(dump):
    """The content x of the left edge of the leftmost sea tile shown."""
    edges = [n["x"] for name, found in named(dump).items()
             if name and name.startswith("sea_") and name[4:].isdigit()
             for n in found if n.get("visible", True) and "x" in n]
    return min(edges) if edges else None


def main(folder):
    load = loader(folder)
    fails = []
    floor_y = (load("shore_reached.json").get("pet") or {}).get("y")
    swim = load("shore_swimming.json").get("pet") or {}
    if swim.get("current_state") not in ("sea", "sea_drop"):
        fails.append("the dropped pet is not in the sea (%s)" % swim.get("current_state"))
    ashore = load("shore_ashore.json")
    pet = ashore.get("pet") or {}
    if pet.get("current_state") != "floor":
        fails.append("the pet sent to the shore is still in the state %s" % pet.get("current_state"))
    if pet.get("y") != floor_y:
        fails.append("the pet stands at y %s on the shore, not on the meadow's line %s" % (pet.get("y"), floor_y))
    water = first_water_left(ashore)
    if water is None or "x" not in pet:
        fails.append("no sea tile or no pet in the last dump")
    elif abs(pet["x"] - water) > 3:
        fails.append("the pet (x %s) left the sea away from where the water ends (%s)" % (pet["x"], water))
    for f in fails:
        print("FAIL:", f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
