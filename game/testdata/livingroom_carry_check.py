#!/usr/bin/env python3
"""Reads the dumps of livingroom_carry.script (in the folder given) and says what is wrong with
them: the pet must start on the floor and end seated in the rocking chair."""
import sys

from dump_check import loader, report


def parent_of(tree, name, parent=None):
    """The parent of the first node called name that draws something (the pet, not the empty
    layer of the same name)."""
    if tree["name"] == name and tree.get("children"):
        return parent
    for child in tree.get("children", []):
        found = parent_of(child, name, tree)
        if found is not None:
            return found
    return None


def main(folder):
    load = loader(folder)
    start, chair = load("livingroom-carry-start.json"), load("livingroom-carry-chair.json")
    faults = []
    if start["scene"] != "home_livingroom":
        faults.append("the script did not start in home_livingroom")
    if not start["pet"] or start["pet"].get("current_state") != "floor":
        faults.append("the pet did not start on the floor: " + str(start["pet"]))
    if not chair["pet"] or chair["pet"].get("current_state") != "chair":
        faults.append("the pet was not carried into the chair: " + str(chair["pet"]))
    seat = parent_of(chair["tree"], "character")
    if not seat or seat["name"] != "seat":
        faults.append("the pet is not drawn in the chair's seat")
    return report(["livingroom_carry: " + f for f in faults])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
