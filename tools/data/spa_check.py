#!/usr/bin/env python3
"""Checks the spa's sprite sheets and pet actions.

    spa_check.py [--root DIR] [--sheets FILE] [--events FILE]

Sheets: every spa sheet covers its drawing (the sheet's size is the drawing's size and its
frames fit in it), every sequence plays frames the sheet has, and the sheets hold the named
sequences the rooms play: the ladle's "still" and "water", the whisk's "still" and "active"
with a frame 6 to rest on, the sandglass's "forward" (once, from frame 1 to frame 6) and
"backward" of six frames each.

Pet actions: the actions whose end the spa waits for end (they do not loop), the actions a
tool ends itself hold their last pose, and every spa action that names an animation has a
sequence.
"""
import argparse
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Each spa sheet and the drawing it is cut from.
SHEETS = {
    "spa_water": "images/spa/pool/water_sheet.svg",
    "spa_bucket": "images/spa/pool/bucket_water.svg",
    "spa_flower": "images/spa/pool/flower_sheet.svg",
    "spa_firefly": "images/spa/pool/firefly_sheet.svg",
    "spa_water_can": "images/spa/reception/water_water.svg",
    "spa_splash": "images/spa/sauna/sprite_splash/splash_splash.svg",
    "spa_spoon": "images/spa/sauna/sprite_spoon/spoon_spoon.svg",
    "spa_broom": "images/spa/sauna/sprite_broom/broom_broom.svg",
    "spa_clock": "images/spa/sauna/sprite_clock/sand_clock.svg",
}
NAMED = {"spa_spoon": ["still", "water"], "spa_broom": ["still", "active"], "spa_clock": ["forward", "backward"]}

# Actions whose end callback the spa waits for, and actions a tool ends itself.
ENDING = ["pool_idle", "pool_random", "pool_touch", "sauna_idle", "sauna_random", "sauna_sit_idle", "sauna_sit_random",
          "receptionist"]
HOLDING = ["pool_open_mouth", "pool_water_bowl_start", "pool_water_bowl", "sauna_towel_start", "sauna_towel",
           "sauna_sit_pleased_start"]
SPA_ACTIONS = re.compile(r"^(pool_|sauna_|receptionist$|reception_|touch_painting_spa$|touch_coloring_table$|"
                         r"touch_watering_can$|touch_food_table$|turn_light_on$|turn_light_off$)")


def svg_size(path):
    with open(path, encoding="utf-8") as f:
        head = f.read(600)
    m = re.search(r'<svg[^>]*\swidth="([\d.]+)"[^>]*\sheight="([\d.]+)"', head)
    return (float(m.group(1)), float(m.group(2))) if m else None


def frames_of(seq):
    if isinstance(seq.get("frames"), list):
        return seq["frames"]
    start, count = seq.get("start", 1), seq.get("count", 1)
    return list(range(start, start + count))


def check_sheets(defs, art):
    faults = []
    for name, drawing in SHEETS.items():
        d = defs.get(name)
        if not isinstance(d, dict):
            faults.append("%s: no sheet" % name)
            continue
        sheet, seqs = d.get("sheet", {}), d.get("sequenceData", [])
        size = svg_size(os.path.join(art, drawing)) if os.path.exists(os.path.join(art, drawing)) else None
        if size is None:
            faults.append("%s: its drawing %s is missing" % (name, drawing))
        elif size != (sheet.get("sheetContentWidth"), sheet.get("sheetContentHeight")):
            faults.append("%s: the sheet is %sx%s, its drawing %gx%g" % (name, sheet.get("sheetContentWidth"),
                                                                       sheet.get("sheetContentHeight"), size[0], size[1]))
        w, h, n = sheet.get("width", 0), sheet.get("height", 0), sheet.get("numFrames", 0)
        if w <= 0 or h <= 0 or int(sheet.get("sheetContentWidth", 0) // w) * int(sheet.get("sheetContentHeight", 0) // h) < n:
            faults.append("%s: %s frames of %sx%s do not fit the sheet" % (name, n, w, h))
        by_name = {}
        for s in seqs:
            by_name[s.get("name")] = s
            if any(f < 1 or f > n for f in frames_of(s)):
                faults.append("%s: sequence %s plays a frame the sheet lacks" % (name, s.get("name")))
        for want in NAMED.get(name, []):
            if want not in by_name:
                faults.append("%s: no sequence %s" % (name, want))
        if name == "spa_broom" and "active" in by_name and 6 not in frames_of(by_name["active"]):
            faults.append("spa_broom: active has no frame 6 to rest on")
        if name == "spa_clock":
            for want in ("forward", "backward"):
                if want in by_name and len(frames_of(by_name[want])) != 6:
                    faults.append("spa_clock: %s has not six frames" % want)
            fw = by_name.get("forward")
            if fw and (frames_of(fw) != [1, 2, 3, 4, 5, 6] or fw.get("loopCount") != 1):
                faults.append("spa_clock: forward does not run once from frame 1 to frame 6")
    return faults


def check_actions(events, sequences):
    faults = []
    for a in ENDING:
        anim = events.get(a, {}).get("animation", {})
        if anim.get("is_loop"):
            faults.append("%s: loops, so its end never comes" % a)
    for a in HOLDING:
        if not events.get(a, {}).get("animation", {}).get("hold_last_pose"):
            faults.append("%s: does not hold its last pose" % a)
    for a, row in sorted(events.items()):
        if not SPA_ACTIONS.match(a) or not isinstance(row, dict):
            continue
        anim = row.get("animation")
        if isinstance(anim, dict) and anim.get("anim_name") and anim["anim_name"] not in sequences:
            faults.append("%s: its animation %s has no sequence" % (a, anim["anim_name"]))
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=ROOT)
    ap.add_argument("--sheets")
    ap.add_argument("--events")
    a = ap.parse_args()
    data = os.path.join(a.root, "assets/data")
    with open(a.sheets or os.path.join(data, "sprite_sheets_def_sprites.json"), encoding="utf-8") as f:
        defs = json.load(f)
    with open(a.events or os.path.join(data, "lib_stats_events_def.json"), encoding="utf-8") as f:
        events = json.load(f)
    with open(os.path.join(data, "def_sequences.json"), encoding="utf-8") as f:
        sequences = json.load(f)
    faults = check_sheets(defs, os.path.join(a.root, "assets/art")) + check_actions(events, sequences)
    for f in faults:
        print(f)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
