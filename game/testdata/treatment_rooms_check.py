#!/usr/bin/env python3
"""Reads the dumps of the treatment scripts (in the folder given) and says what is wrong with them."""
import json
import os
import sys


def names(tree, out):
    if tree.get("visible", True):
        out.add(tree["name"])
        for child in tree.get("children", []):
            names(child, out)
    return out


def main(folder):
    faults = []

    def load(name):
        return json.load(open(os.path.join(folder, name)))

    fleas = load("treatment-fleas.json")
    if fleas["scene"] != "hospital_fleas_room" or fleas["overlay"] != "hospital_fleas":
        faults.append("fleas: the glass on the pet did not open hospital_fleas over its room")
    seen = names(fleas["tree"], set())
    if not any(n.startswith("flea_") for n in seen):
        faults.append("fleas: no flea_<n> in the game")
    for n in ("progress_bar", "exit"):
        if n not in seen:
            faults.append("fleas: no " + n)

    leg = load("treatment-leg.json")
    if leg["scene"] != "hospital_leg_room" or leg["overlay"] != "hospital_leg":
        faults.append("leg: the handle and the leg did not open hospital_leg over its room")
    seen = names(leg["tree"], set())
    for n in ("cotton_group", "ice_group", "balm_group", "bandage_group", "exit"):
        if n not in seen:
            faults.append("leg: no " + n)
    if not any(n.startswith("bruise_") for n in seen):
        faults.append("leg: no bruise_<n>")
    if not any(n.startswith("wound_glow_") for n in seen):
        faults.append("leg: no wound_glow_<n>")

    stomach = load("treatment-stomach.json")
    if stomach["scene"] != "hospital_stomach":
        faults.append("stomach: the game did not start")
    seen = names(stomach["tree"], set())
    for n in ("player", "progress_bar", "exit", "ui_bg"):
        if n not in seen:
            faults.append("stomach: no " + n)
    if not any(n.startswith("obstacle") for n in seen):
        faults.append("stomach: no obstacle<n> shelf")

    virus = load("treatment-virus-end.json")
    if virus["scene"] != "hospital_virus_room" or virus["overlay"] is not None:
        faults.append("virus: the game did not close back to its room")
    if "game_finished_dialog" not in names(virus["tree"], set()):
        faults.append("virus: no finished dialog after the end clip")
    with open(os.path.join(folder, "treatment-virus-end.log")) as f:
        if "gave no end in time" in f.read():
            faults.append("virus: the end clip's callback did not come, the fallback went on")

    for f in faults:
        print("treatment rooms: " + f)
    print("treatment rooms: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
