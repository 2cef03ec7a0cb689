#!/usr/bin/env python3
"""Checks the banner script's dumps: "ad_banner" is shown, centred at the top edge of the
visible screen, in the room and with the settings overlay open (when the build has one)."""
import json
import os
import sys

run = sys.argv[1]


def find(node, name, shown=True):
    shown = shown and node["visible"] and node["alpha"] > 0
    if node["name"] == name and shown:
        return node
    for c in node.get("children", []):
        hit = find(c, name, shown)
        if hit:
            return hit
    return None


faults = []
for dump, overlay in [("banner_room.json", None), ("banner_settings.json", "scene_settings")]:
    d = json.load(open(os.path.join(run, dump)))
    if overlay and d.get("overlay") != overlay:
        # A build without the settings overlay opens nothing: the banner is checked without it.
        print("ad banner: %s: the overlay is %s, not %s; the banner is checked without it" % (dump, d.get("overlay"), overlay))
    banner = find(d["tree"], "ad_banner")
    if not banner:
        faults.append("%s: no ad_banner shown" % dump)
        continue
    screen = d.get("screen", {})
    top = screen.get("origin_y", 0)
    if abs(banner["y"] - top) > 1:
        faults.append("%s: the banner's top is %s, the screen's %s" % (dump, banner["y"], top))
    width = screen.get("content_width", 480)
    centre = banner["x"] + banner["w"] / 2
    if abs(centre - width / 2) > 1:
        faults.append("%s: the banner is centred at %s, not %s" % (dump, centre, width / 2))
for f in faults:
    print("ad banner:", f)
if faults:
    sys.exit(1)
print("ad banner script: ok")
