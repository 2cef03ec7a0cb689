#!/usr/bin/env python3
"""Checks the dumps of the wardrobe scripts: a later top bought and worn with the jeans, both on
the pet in its room, and the disco's guard on screen."""
import json
import os
import sys

from play_check import loader, named, report

folder = sys.argv[1] if len(sys.argv) > 1 else "."
faults = []
load = loader(folder)

bought = load("wardrobe_bought.json")
top = bought["stats"]["character"].get("clothes", 0)
if top < 9:
    faults.append(f"wardrobe_bought.json: the top worn is {top}, not one of the later rows")
with open(os.path.join(folder, "docs", "lib_stats_owned.json")) as f:
    owned = json.load(f).get("wardrobe", {}).get("clothes", {})
if str(top) not in owned:
    faults.append(f"lib_stats_owned.json: top {top} is worn but not owned")
jeans = load("wardrobe_jeans.json")["stats"]["character"]
if jeans.get("bottoms") != 1 or jeans.get("clothes") != top:
    faults.append(f"wardrobe_jeans.json: wearing clothes {jeans.get('clothes')} and bottoms {jeans.get('bottoms')}")
worn = load("wardrobe_worn.json")
skins = (worn.get("pet") or {}).get("skins", [])
for s in ("clothes_%02d" % top, "bottoms_01"):
    if s not in skins:
        faults.append(f"wardrobe_worn.json: the pet in the room does not wear {s} ({skins})")

guard = load("disco_guard.json")
shown = [n for n in named(guard).get("security", []) if n.get("visible", True)]
if not shown or not any(-45 < n["x"] + n["w"] / 2 < 525 for n in shown):
    faults.append("disco_guard.json: the guard is not on screen")

sys.exit(report(faults))
