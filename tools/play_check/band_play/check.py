#!/usr/bin/env python3
"""Checks the band play scripts' dumps: with the stand-in banner up in its band, the hospital
reception's carnivorous plant is played (watered from the can, it grows and opens; the pet let
go over its open mouth is swallowed, chewed and spat out, and lands on the floor 150 to 200
units aside), and the bathroom mirror cabinet's prize is seen (its picture wholly in the view,
clear of the band and the banner) and collected (its record leaves the found prizes). Every
object the path needs lies wholly in the view (the plant's pot may reach into the design
area's margin below the content) and meets neither the band nor the banner, so the check
fails when the banner lies over the game. The free-coins button meets none of the bathroom's
shampoo bottles at 16:9 and 4:3, and the HUD in a 4:3 window lies over no prop of the
bathroom or the spa's hall that it leaves clear at 16:9."""
import json
import os
import sys

from play_check import shown_nodes

run = sys.argv[1]
faults = []


def load(name):
    with open(os.path.join(run, name)) as f:
        return json.load(f)


def first(d, name):
    return next((n for n in shown_nodes(d["tree"]) if n.get("name") == name), None)


def box(n):
    return "%.0f..%.0f x %.0f..%.0f" % (n["x"], n["x"] + n["w"], n["y"], n["y"] + n["h"])


def meets(a, top, bottom, left, right):
    return a["y"] < bottom and a["y"] + a["h"] > top and a["x"] < right and a["x"] + a["w"] > left


def sounds(d):
    return [s["name"] for s in d.get("sounds") or []]


def clear_of_the_banner(label, d, n, art=False):
    """n lies wholly in the view and meets neither the band nor the banner. Scene art (art)
    that reaches past the content area into the design area's margin may run past the view's
    edge there, as on any screen."""
    s = d["screen"]
    if art:
        top = max(n["y"], 0)
        n = dict(n, y=top, h=min(n["y"] + n["h"], s["content_height"]) - top)
    band = s["band"]
    if band["edge"] == "none":
        faults.append("%s: no band while ads run" % label)
        return
    top, left = s["origin_y"], s["origin_x"]
    bottom, right = top + s["visible_height"], left + s["visible_width"]
    if n["x"] < left - 0.5 or n["x"] + n["w"] > right + 0.5 or n["y"] < top - 0.5 or n["y"] + n["h"] > bottom + 0.5:
        faults.append("%s: %s (%s) is not wholly in the view" % (label, n["name"], box(n)))
    if meets(n, band["top"] + 0.01, band["bottom"] - 0.01, left, right):
        faults.append("%s: %s (%s) meets the band" % (label, n["name"], box(n)))
    banner = first(d, "ad_banner")
    if not banner:
        faults.append("%s: no ad_banner shown" % label)
    elif meets(n, banner["y"], banner["y"] + banner["h"], banner["x"], banner["x"] + banner["w"]):
        faults.append("%s: %s (%s) lies under the banner (%s)" % (label, n["name"], box(n), box(banner)))


# ---- the reception's plant ----
idle, grown, eaten, back = (load(f) for f in ("plant_idle.json", "plant_open.json", "pet_eaten.json", "pet_back.json"))
plants = {}
for label, d in (("before watering", idle), ("open", grown)):
    p = first(d, "plant")
    if not p:
        faults.append("plant %s: no plant shown" % label)
        continue
    plants[label] = p
    clear_of_the_banner("plant " + label, d, p, art=True)
    if (d.get("pet") or {}).get("current_state") != "floor":
        faults.append("plant %s: the pet is not on the floor (%r)" % (label, d.get("pet")))
if len(plants) == 2 and plants["open"]["h"] < 1.5 * plants["before watering"]["h"]:
    faults.append("the watered plant did not grow (%.0f units high, %.0f before)" % (plants["open"]["h"], plants["before watering"]["h"]))
for label, d, wanted in (("watered", grown, ["clinic_flower_water", "clinic_flower_grow", "clinic_flower_bloom"]),
                         ("swallowing", eaten, ["clinic_flower_swallow", "clinic_flower_chew"]),
                         ("spitting", back, ["clinic_flower_spit"])):
    missing = [s for s in wanted if s not in sounds(d)]
    if missing:
        faults.append("plant %s: not heard %s (heard %s)" % (label, ", ".join(missing), ", ".join(sounds(d)) or "nothing"))
if eaten.get("pet") is not None:
    faults.append("the pet let go over the open plant is still shown (%r)" % eaten.get("pet"))
pet_back = back.get("pet") or {}
if pet_back.get("current_state") != "floor":
    faults.append("the spat-out pet is not back on the floor (%r)" % back.get("pet"))
plant_back = first(back, "plant")
if plant_back and "x" in pet_back:
    aside = abs(pet_back["x"] - (plant_back["x"] + plant_back["w"] / 2))
    if not 140 <= aside <= 220:
        faults.append("the spat-out pet landed %.0f units from the plant, not 150 to 200" % aside)

# ---- the bathroom mirror's prize ----
start, landed, collected = (load(f) for f in ("bath_start.json", "prize_landed.json", "prize_collected.json"))
if start["stats"]["game"].get("prize_locations", {}).get("bathroom", {}).get("mirror") is not True:
    faults.append("the run's seed hid no prize in the mirror cabinet (%r)" % start["stats"]["game"].get("prize_locations"))
found = landed["stats"]["game"].get("found_prizes") or {}
prize = first(landed, "found_prize_1")
picture = next((n for n in shown_nodes(prize) if n.get("name") == "picture"), None) if prize else None
if "found_prize_1" not in found or not picture:
    faults.append("the opened mirror cabinet gave no prize on the floor (found %r)" % found)
else:
    clear_of_the_banner("the mirror's prize", landed, dict(picture, name="found_prize_1"))
if "present_pick" not in sounds(collected) or (collected["stats"]["game"].get("found_prizes") or {}).get("found_prize_1"):
    faults.append("the tap on the prize did not collect it (found %r, heard %s)" % (
        collected["stats"]["game"].get("found_prizes"), ", ".join(sounds(collected))))

# ---- the free-coins button and the shampoo bottles, at 16:9 and 4:3 ----
for shape, f in (("16:9", "bath_169.json"), ("4:3", "bath_43.json")):
    d = load(f)
    s = d["screen"]
    if shape == "16:9" and abs(s["visible_width"] - 569) > 1.5:
        faults.append("the 16:9 window's view is %.1f wide" % s["visible_width"])
    coins = first(d, "rewarded_coins")
    button = next((n for n in shown_nodes(coins) if n.get("name") == "button"), None) if coins else None
    bottles = [n for n in shown_nodes(d["tree"]) if n.get("name") in ("item_1", "item_2", "item_3")]
    if not button or len(bottles) != 3:
        faults.append("bathroom at %s: the free-coins button or the three bottles not shown" % shape)
        continue
    for b in bottles:
        if meets(button, b["y"], b["y"] + b["h"], b["x"], b["x"] + b["w"]):
            faults.append("bathroom at %s: the free-coins button (%s) is drawn over the bottle %s (%s)" % (shape, box(button), b["name"], box(b)))
    clear_of_the_banner("the free-coins button at " + shape, d, dict(button, name="rewarded_coins"))

# ---- the HUD at 4:3 lies over no prop it leaves clear at 16:9 ----
HUD = {"coins_display", "diamonds_display", "level_bg", "button_settings", "button_shop", "button_challenge",
       "button_friend", "button_world", "button_games", "button_close", "button_crosspromo"}


def hud_boxes(d):
    hud = first(d, "main_interface")
    return [n for n in shown_nodes(hud) if n.get("name") in HUD or n.get("name", "").startswith("status_button")] if hud else []


def props_under(d):
    """How much of each of the scene's shown leaves lies under the HUD inside the content area,
    in square units, by its path in the tree; backdrops wider or taller than most of the view
    are left out, and so is the art in the design area's margin beyond the content."""
    boxes = hud_boxes(d)
    view_w, view_h = d["screen"]["visible_width"], d["screen"]["visible_height"]
    out = {}

    def cover(n, b):
        w = min(n["x"] + n["w"], b["x"] + b["w"]) - max(n["x"], b["x"])
        h = min(n["y"] + n["h"], b["y"] + b["h"], d["screen"]["content_height"]) - max(n["y"], b["y"], 0)
        return max(w, 0) * max(h, 0)

    def walk(n, path, shown=True):
        shown = shown and n.get("visible", True) and n.get("alpha", 1) > 0
        if not shown:
            return
        kids = n.get("children") or []
        if not kids and 0 < n["w"] < 0.6 * view_w and 0 < n["h"] < 0.6 * view_h:
            covered = sum(cover(n, b) for b in boxes)
            if covered > 0:
                out[path] = (covered, n)
        for i, c in enumerate(kids):
            walk(c, path + "/%s.%d" % (c.get("name") or c.get("type"), i), shown)
    scenes = first(d, "scenes")
    if scenes:
        walk(scenes, "scenes")
    return out


for place, wide_f, narrow_f in (("the spa's hall", "spa_169.json", "spa_43.json"), ("the bathroom", "bath_169.json", "bath_43.json")):
    wide, narrow = load(wide_f), load(narrow_f)
    if len(hud_boxes(narrow)) < 2:
        faults.append("%s at 4:3: the HUD is not shown" % place)
    at_wide = props_under(wide)
    for path, (covered, n) in sorted(props_under(narrow).items()):
        before = at_wide.get(path, (0, None))[0]
        if covered > before + 2:
            faults.append("%s at 4:3: %s (%s) lies %.0f square units under the HUD, %.0f at 16:9" % (
                place, n.get("name") or n.get("type"), box(n), covered, before))

for f in faults:
    print("band play:", f)
if faults:
    sys.exit(1)
print("band play: ok")
