#!/usr/bin/env python3
"""Checks the dumps of city.script in the folder given."""
import json
import os
import sys


def nodes(tree, parent=None):
    yield tree, parent
    for c in tree.get("children") or []:
        yield from nodes(c, tree)


def shown_objects(doc, prefix):
    """The map objects whose names begin with prefix and that are shown on the screen."""
    out = []
    for n, _ in nodes(doc["tree"]):
        name = n.get("name") or ""
        if name.startswith(prefix) and n.get("visible") and n.get("x", 0) < 570 and n.get("x", 0) + n.get("w", 0) > 0:
            out.append(n)
    return out


def lit(obj, part):
    """Parts named part... that are shown inside a shown night group of obj."""
    found = []
    for n, parent in nodes(obj):
        if (n.get("name") or "").startswith(part) and n.get("visible") and parent and parent.get("alpha", 0) >= 0.99:
            found.append(n)
    return found


def main(folder):
    faults = []
    load = lambda name: json.load(open(os.path.join(folder, name + ".json")))
    if ((load("city_start").get("stats") or {}).get("game") or {}).get("night") != 1:
        faults.append("the land did not open at night")
    end = load("city_end")
    blocks = [b for b in shown_objects(end, "city_") if not b["name"].startswith(("city_sidewalk", "city_skyline"))]
    if not blocks:
        faults.append("no block building in view at the city's end")
    elif not any(lit(b, "window_night_") for b in blocks):
        faults.append("no block building in view shows a lit window")
    towers = shown_objects(end, "city_skyline")
    if not towers or not any(lit(t, "night_") for t in towers):
        faults.append("the far towers do not show their night look")
    disco = load("city_disco")
    d = [n for n in shown_objects(disco, "disco") if n["name"] == "disco" and n.get("type") != "image"]
    if not d:
        faults.append("the disco house is not in view")
    elif not lit(d[0], "disco_lights"):
        faults.append("the disco house shows no lights")
    sub = load("suburbs")
    houses = [h for h in shown_objects(sub, "house_") if h.get("type") != "image"]
    if not houses:
        faults.append("no house in view in the suburbs")
    windows = [n for h in houses for n, _ in nodes(h) if n.get("name") in ("window_l", "window_r", "window_rnd", "window_t")]
    if not any(lit(w, "glass_night") for w in windows):
        faults.append("no house window shows its night glass")
    if not any(n.get("name") == "window_t" for h in houses for n, _ in nodes(h)):
        faults.append("no cube house with a top window in view")
    for shot in ("city_end.png", "city_disco.png", "suburbs.png"):
        if not os.path.exists(os.path.join(folder, shot)):
            faults.append("no screenshot " + shot)
    for f in faults:
        print("land_city: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
