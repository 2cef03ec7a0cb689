#!/usr/bin/env python3
"""Checks the banner scripts' dumps: "ad_banner" is shown in the window's band beside the view
(at the top, where the banner's hook puts it), centred, in the living room (also with the
settings overlay open, when the build has one), the kitchen and the land, and no shown button
of the HUD (its top row and the room arrows) overlaps it."""
import json
import os
import sys

from play_check import overlap, shown_nodes

run = sys.argv[1]

# The HUD's buttons: the need bars, the level badge, the counters, the menu buttons and the arrows.
HUD = ["status_button_health", "status_button_food", "status_button_fun", "status_button_sleep",
       "status_button_wc", "level_bg", "diamonds_display", "coins_display", "button_shop",
       "button_settings", "button_challenge", "button_friend", "button_world", "button_world_home",
       "button_games", "button_crosspromo", "button_next", "button_prev"]


faults = []
for dump, overlay in [("banner_room.json", None), ("banner_settings.json", "scene_settings"),
                      ("banner_kitchen.json", None), ("banner_land.json", None)]:
    d = json.load(open(os.path.join(run, dump)))
    if overlay and d.get("overlay") != overlay:
        # A build without the settings overlay opens nothing: the banner is checked without it.
        print("ad banner: %s: the overlay is %s, not %s; the banner is checked without it" % (dump, d.get("overlay"), overlay))
    nodes = list(shown_nodes(d["tree"]))
    banner = next((n for n in nodes if n["name"] == "ad_banner"), None)
    if not banner:
        faults.append("%s: no ad_banner shown" % dump)
        continue
    screen = d["screen"]
    band = screen["band"]
    if band["edge"] != "top":
        faults.append("%s: the banner's band is %s, not at the top" % (dump, band["edge"]))
    if banner["y"] < band["top"] - 0.5 or banner["y"] + banner["h"] > band["bottom"] + 0.5:
        faults.append("%s: the banner (%s..%s) is not in its band (%s..%s)" % (dump, banner["y"], banner["y"] + banner["h"], band["top"], band["bottom"]))
    centre = banner["x"] + banner["w"] / 2
    middle = screen["origin_x"] + screen["visible_width"] / 2
    if abs(centre - middle) > 1:
        faults.append("%s: the banner is centred at %s, not %s" % (dump, centre, middle))
    if overlay:
        continue  # the overlay covers the HUD
    checked = 0
    for n in nodes:
        if n["name"] in HUD and n["w"] > 0 and n["h"] > 0:
            checked += 1
            # Only the part in the view counts: art may run past the view's edge into the band.
            seen = dict(n)
            seen["y"] = max(n["y"], screen["origin_y"])
            seen["h"] = n["y"] + n["h"] - seen["y"]
            if seen["h"] > 0 and overlap(seen, banner):
                faults.append("%s: %s (%d, %d, %d x %d) lies under the banner" % (dump, n["name"], n["x"], n["y"], n["w"], n["h"]))
    if checked < 6:
        faults.append("%s: only %d buttons of the top row are shown" % (dump, checked))
for f in faults:
    print("ad banner:", f)
if faults:
    sys.exit(1)
print("ad banner script: ok")
