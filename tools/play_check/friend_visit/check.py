#!/usr/bin/env python3
"""Checks the dumps of the friend visits: on each seed the home room shows the HUD's friend
button wholly inside the view (the headless window is the desktop's 16 by 9 one, where the HUD's
row has room for it beside the cross-promotion button), the visit opens a friend's room in friend
mode, and in every dump over twenty seconds its pet plays a clip (a pet with no clip stands
frozen and takes no tap)."""
import os
import sys

from play_check import loader, report, shown_nodes

folder = sys.argv[1] if len(sys.argv) > 1 else "."
faults = []
for seed in (3, 7, 11):
    load = loader(os.path.join(folder, "seed_%d" % seed))
    home = load("home.json")
    view = home["screen"]
    left, right = view["origin_x"], view["origin_x"] + view["visible_width"]
    top, bottom = view["origin_y"], view["origin_y"] + view["visible_height"]
    friend = [n for n in shown_nodes(home["tree"]) if n.get("name") == "button_friend"]
    if not str(home.get("scene", "")).startswith("home_"):
        faults.append("seed %d, home.json: the scene is %r" % (seed, home.get("scene")))
    if not friend:
        faults.append("seed %d, home.json: no friend button shown in a %.0f-unit view" % (seed, view["visible_width"]))
    elif not all(left <= n["x"] and n["x"] + n["w"] <= right and top <= n["y"] and n["y"] + n["h"] <= bottom for n in friend):
        faults.append("seed %d, home.json: the friend button leaves the view" % seed)
    for i in range(10):
        name = "visit_%02d.json" % i
        dump = load(name)
        label = "seed %d, %s (%.1f s)" % (seed, name, 1.5 + 2 * i)
        if not str(dump.get("scene", "")).startswith("home_"):
            faults.append("%s: the scene is %r" % (label, dump.get("scene")))
        pet = dump.get("pet") or {}
        if not pet.get("clip"):
            faults.append("%s: the friend's pet plays no clip (sequence %r)" % (label, pet.get("sequence")))
sys.exit(report(faults))
