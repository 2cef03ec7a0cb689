#!/usr/bin/env python3
"""Checks the land's layout and templates.

    land_check.py [--root DIR]

The layout's entry names are unique; every id has a template (bar those the world builds
itself); the names other places look up are present; the cursor brings the world to its
length; and every function a map action names is one the world knows.
"""
import argparse
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILT = {"extra_character", "growing_ingredient", "floater_particles", "debug_marker"}
REQUIRED = ["extra_character", "island", "dog_house", "wc_bush", "waterfall", "waterfall_shower", "ship", "tolvy_home",
            "potion_tree", "potion_eat_tree", "potion_table", "potion_eat_table", "picnic_place", "cauldron",
            "treasure_bottle", "sea_rock_01", "sea_rock_04", "bench_01", "bench_02", "bench_03", "bench_04"]
WORLD_FUNCTIONS = {"_put_character_to_dog_house", "setup_picnic_place", "setup_potion_cooking", "setup_potion_eating"}
ITEM_FUNCTIONS = {"check_mailbox", "collect_potion"}
LENGTH = 19535
TAIL = 290


def check(layout, templates):
    faults = []
    names = set()
    cursor = 0
    kinds = {}
    for i, row in enumerate(layout):
        name, rid = row.get("name"), row.get("id")
        if not name or not rid:
            faults.append("row %d has no name or id" % (i + 1))
            continue
        if name == "_CONTROL_":
            kinds.setdefault(rid, []).append(row)
            continue
        if name in names:
            faults.append("the name %s is used twice" % name)
        names.add(name)
        if rid not in templates and rid not in BUILT:
            faults.append("%s: the id %s has no template" % (name, rid))
        action = row.get("action") or {}
        for key, known in (("world_function", WORLD_FUNCTIONS), ("item_function", ITEM_FUNCTIONS)):
            if key in action and action[key] not in known:
                faults.append("%s: %s %s is not a known function" % (name, key, action[key]))
        off = row.get("x_offset", 0)
        if isinstance(off, (int, float)) and off > 0 and "layer" not in row:
            cursor += off
    for n in REQUIRED:
        if n not in names:
            faults.append("the layout has no %s" % n)
    states = {r.get("state") for r in kinds.get("change_state", [])}
    for s in ("sea", "dog_house", "toilet", "shower", "cliff", "hanging_net"):
        if s not in states:
            faults.append("no change_state section gives %s" % s)
    for k in ("can_swim", "can_sail"):
        if not kinds.get(k):
            faults.append("no %s section" % k)
    markers = {r.get("value") for r in kinds.get("map_layout", [])}
    for m in ("sea_start", "sea_end"):
        if m not in markers:
            faults.append("no %s marker" % m)
    if cursor + TAIL != LENGTH:
        faults.append("the world is %g long, not %d" % (cursor + TAIL, LENGTH))
    for tid, parts in templates.items():
        seen = set()
        for p in parts:
            n = p.get("name")
            if n and n in seen:
                faults.append("template %s names the part %s twice" % (tid, n))
            seen.add(n)
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=ROOT)
    a = ap.parse_args()
    data = os.path.join(a.root, "assets", "data", "land")
    layout = json.load(open(os.path.join(data, "world_map_layout.json")))["world_map_layout"]
    templates = json.load(open(os.path.join(data, "map_object_templates.json")))["map_object_templates"]
    faults = check(layout, templates)
    for f in faults:
        print("land_check: " + f)
    if faults:
        return 1
    print("land_check: %d rows, %d templates, fine" % (len(layout), len(templates)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
