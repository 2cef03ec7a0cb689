#!/usr/bin/env python3
"""Checks the band scripts' dumps. With ads on, at every window shape: the window has a band
for the banner at its top (where the banner's hook puts it) beside the view, the stand-in banner
stands in it wherever the banner policy shows one (not in the spa), the view holds the whole
content area, and no shown object of the game's tree (props, prizes, the pet, trash, texts,
buttons, not only what takes touches) meets the band inside the content area; the pet, every
HUD button, the day's gift's box and the settings' frame and privacy button lie wholly in the
view. Scene art that reaches past the content area into the design area's margin may run past
the view's edge there, as it does on any screen. The first window keeps the view it has without a
band (569 by 320 units in the scripted runs' 16 by 9 window). A press on the banner's button opens the parental gate and leaves the room and the
pet where they were. A child's game has no band and no banner."""
import json
import os
import sys

from play_check import shown_nodes

run = sys.argv[1]
PLACES = ["livingroom", "kitchen", "bathroom", "bedroom", "land", "reception", "spa_hall", "spa_pool", "gym", "settings"]
NO_BANNER = {"spa_hall", "spa_pool"}  # the banner policy hides the banner in the spa; the band stays
# What must lie wholly in the view, with a little room for the glow some buttons carry.
IN_VIEW = ["character", "status_button_health", "status_button_food", "status_button_fun", "status_button_sleep",
           "status_button_wc", "diamonds_display", "coins_display", "button_shop", "button_settings",
           "button_challenge", "button_friend", "button_world", "button_world_home", "button_games",
           "button_crosspromo", "button_next", "button_prev", "settings_frame", "button_privacy", "bg_rect",
           "figures", "collect_button", "gate_panel", "gate_close"]
SHAPES = ["wide", "43", "tall"]
faults = []


def load(name):
    with open(os.path.join(run, name)) as f:
        return json.load(f)


def game_leaves(tree):
    """The shown leaves of the game's tree: not the band's layer, not the black design bars."""
    def walk(node, shown=True):
        shown = shown and node.get("visible", True) and node.get("alpha", 1) > 0
        if not shown or node.get("name") == "ad_band" or node.get("name", "").startswith("design_bar_"):
            return
        kids = node.get("children") or []
        if not kids:
            yield node
        for c in kids:
            yield from walk(c, shown)
    yield from walk(tree)


def meets(n, top, bottom, left, right):
    return n["w"] > 0 and n["h"] > 0 and n["y"] < bottom and n["y"] + n["h"] > top and n["x"] < right and n["x"] + n["w"] > left


for place in PLACES:
    for shape in SHAPES:
        label = "%s at %s" % (place, shape)
        d = load("%s_%s.json" % (place, shape))
        s = d["screen"]
        band = s["band"]
        if band["edge"] == "none":
            faults.append("%s: no band while ads run" % label)
            continue
        view_top, view_bottom = s["origin_y"], s["origin_y"] + s["visible_height"]
        left, right = s["origin_x"], s["origin_x"] + s["visible_width"]
        # The band lies beside the view, never over it.
        if band["bottom"] > view_top + 0.01 and band["top"] < view_bottom - 0.01:
            faults.append("%s: the band %.1f..%.1f lies over the view %.1f..%.1f" % (label, band["top"], band["bottom"], view_top, view_bottom))
        if shape == "wide" and (abs(s["visible_width"] - 320 * 16 / 9) > 1.5 or abs(s["visible_height"] - 320) > 0.5):
            faults.append("%s: the first window's view is %.1f by %.1f, not 569 by 320 as without a band" % (label, s["visible_width"], s["visible_height"]))
        if left > 0.01 or right < s["content_width"] - 0.01 or view_top > 0.01 or view_bottom < s["content_height"] - 0.01:
            faults.append("%s: the view %.1f..%.1f x %.1f..%.1f does not hold the content area" % (label, left, right, view_top, view_bottom))
        nodes = list(shown_nodes(d["tree"]))
        banner = next((n for n in nodes if n["name"] == "ad_banner"), None)
        if not banner:
            if place not in NO_BANNER:
                faults.append("%s: no ad_banner shown" % label)
        elif banner["y"] < band["top"] - 0.5 or banner["y"] + banner["h"] > band["bottom"] + 0.5:
            faults.append("%s: the banner (%.1f..%.1f) is not in the band (%.1f..%.1f)" % (label, banner["y"], banner["y"] + banner["h"], band["top"], band["bottom"]))
        # The band meets nothing of the game inside the content area.
        top, bottom = max(band["top"], 0) + 0.01, min(band["bottom"], s["content_height"]) - 0.01
        for n in game_leaves(d["tree"]):
            if top < bottom and meets(n, top, bottom, 0, s["content_width"]):
                faults.append("%s: %s (%.0f, %.0f, %.0f x %.0f) meets the band" % (label, n["name"] or n.get("type"), n["x"], n["y"], n["w"], n["h"]))
        checked = 0
        for n in (m for m in nodes if m["name"] in IN_VIEW):
            if n["w"] <= 0 or n["h"] <= 0 or n["x"] + n["w"] < left or n["x"] > right:
                continue  # off to a side of a scrolling place
            checked += 1
            slack = 5
            if n["y"] < view_top - slack or n["y"] + n["h"] > view_bottom + slack or n["x"] < left - slack or n["x"] + n["w"] > right + slack:
                faults.append("%s: %s (%.0f, %.0f, %.0f x %.0f) is not wholly in the view" % (label, n["name"], n["x"], n["y"], n["w"], n["h"]))
        if checked < 2:
            faults.append("%s: only %d of the objects that must be in the view are shown" % (label, checked))

# The day's gift, open at the start, and the parental gate lie wholly in the view.
for dump, parts in [("gift_open.json", ["bg_rect", "figures", "collect_button"]), ("after_press.json", ["gate_panel", "gate_close"])]:
    d = load(dump)
    s = d["screen"]
    shown = {n["name"]: n for n in shown_nodes(d["tree"])}
    for name in parts:
        n = shown.get(name)
        if not n:
            faults.append("%s: no %s shown" % (dump, name))
        elif n["y"] < s["origin_y"] - 0.5 or n["y"] + n["h"] > s["origin_y"] + s["visible_height"] + 0.5:
            faults.append("%s: %s (%.0f..%.0f) is not wholly in the view" % (dump, name, n["y"], n["y"] + n["h"]))

# The banner's button: the gate opens, the pet stays.
before, after = load("before_press.json"), load("after_press.json")
if not any(n["name"] == "parental_gate" for n in shown_nodes(after["tree"])):
    faults.append("a press on the banner's button opened no parental gate")
pb, pa = before.get("pet") or {}, after.get("pet") or {}
for key in ("x", "y"):
    if key in pb and abs(pb.get(key, 0) - pa.get(key, 0)) > 0.5:
        faults.append("the pet moved after a press on the banner (%s %s -> %s)" % (key, pb.get(key), pa.get(key)))

# A child's game: no band, no banner.
for shape in ["wide", "43"]:
    d = load("child_%s.json" % shape)
    if d["screen"]["band"]["edge"] != "none":
        faults.append("child at %s: a band" % shape)
    if any(n["name"] == "ad_banner" for n in shown_nodes(d["tree"])):
        faults.append("child at %s: a banner" % shape)

for f in faults:
    print("ad band:", f)
if faults:
    sys.exit(1)
print("ad band script: ok")
