#!/usr/bin/env python3
"""Checks the band_plain pictures: each place has the ad banner's band beside the view, and the
band's rows (but for a row at its edge with the view, which the two may share) hold one colour:
nothing of the game is drawn there, and no banner stands in these places."""
import json
import os
import sys

from play_check import png_rows

run = sys.argv[1]
PLACES = ["room", "archer", "wound", "spa_reception", "crossy"]
faults = []
for place in PLACES:
    with open(os.path.join(run, place + ".json")) as f:
        s = json.load(f)["screen"]
    band = s["band"]
    if band["edge"] == "none":
        faults.append("%s: no band while ads run" % place)
        continue
    rows = png_rows(os.path.join(run, place + ".png"))
    scale = s["window_width"] / s["visible_width"]  # pixels a unit
    pixels = int((band["bottom"] - band["top"]) * scale)  # whole rows of the band
    if pixels < 2:
        faults.append("%s: the band is %d rows high" % (place, pixels))
        continue
    band_rows = rows[:pixels - 1] if band["edge"] == "top" else rows[len(rows) - pixels + 1:]
    colours = {}
    for y, row in enumerate(band_rows):
        for x, c in enumerate(row):
            colours.setdefault(c, (x, y))
    if len(colours) > 1:
        some = ", ".join("%s at %s" % (c, xy) for c, xy in list(colours.items())[:4])
        faults.append("%s: the band's %d rows hold %d colours (%s)" % (place, len(band_rows), len(colours), some))

for f in faults:
    print("band plain:", f)
if faults:
    sys.exit(1)
print("band plain: ok")
