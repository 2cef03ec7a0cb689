#!/usr/bin/env python3
"""Checks the land's layout and templates.

    land_check.py [--root DIR]

The layout's entry names are unique; every id has a template (bar those the world builds
itself); the names other places look up are present; the cursor brings the world to its
length; and every function a map action names is one the world knows. The templates give the
parts their behaviours look up; parts made by the furniture library name a maker and tables of
the catalogue; the houses' top storeys say where their windows stand; sprites name a sheet.
The sheep's tables fit its skeleton: every action plays a sequence, every sequence's clips are
skeleton clips, every picture has a drawing of its size, and every clip event has sounds.
The wild birds' skeleton has a skin for each of the six kinds, each dressing the body, head,
wings and legs (the bat has no tail) with drawings of their sizes, and every clip the birds
play.
"""
import argparse
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILT = {"extra_character", "growing_ingredient", "floater_particles", "debug_marker"}
REQUIRED = ["extra_character", "island", "dog_house", "wc_bush", "waterfall", "waterfall_shower", "ship", "tolvy_home",
            "potion_tree", "potion_eat_tree", "potion_table", "potion_eat_table", "picnic_place", "cauldron",
            "treasure_bottle", "sea_rock_01", "sea_rock_04", "bench_01", "bench_02", "bench_03", "bench_04"]
WORLD_FUNCTIONS = {"_put_character_to_dog_house", "setup_picnic_place", "setup_potion_cooking", "setup_potion_eating"}
ITEM_FUNCTIONS = {"check_mailbox", "collect_potion"}
CONSTRUCTORS = {"new_sheep", "new_character"}
SHEEP = ("images", "outside", "shortcuts", "sheep")
BIRDS = ("images", "outside", "pigeon")
# Skin by kind, the parts each skin must dress, and the clips the birds play.
BIRD_SKINS = {"1": "pigeon", "2": "sparrow", "3": "tit", "4": "seagull", "5": "crow", "6": "bat"}
BIRD_PARTS = {"body", "head", "wing_f", "wing_b", "leg_f", "leg_b"}
BIRD_CLIPS = ["fly", "idle1", "idle2", "idle3", "idle_long1", "idle_long2", "idle_long3", "crow_fly", "crow_idle1",
              "crow_idle2", "crow_idle3", "seagull_fly4", "seagull_idle1", "seagull_idle2", "seagull_idle3", "bat_fly1",
              "bat_fly2", "bat_fly3", "bat_idle"]
LENGTH = 19535
TAIL = 290
INVENTORY_MAKERS = {"new_house_window", "new_house_entrance", "new_house_top", "new_bird"}
HOUSE_PARTS = ["shadow", "walls_top", "roof", "entrance", "window_l", "window_r", "window_rnd"]
HOUSE_GROUPS = ["cube", "day", "fence_r", "night_1"]
# Parts (items), layers and groups that each id's behaviour looks up.
NEEDS = {
    "house": (HOUSE_PARTS, [], HOUSE_GROUPS),
    "tolvy_home": (HOUSE_PARTS, [], HOUSE_GROUPS),
    "disco": ([], ["main"], []),
    "landline": (["bird", "wire_1", "wire_2", "wire_3"], ["pole_1", "pole_2"], []),
    "bee_bush": (["hive"], [], ["bee_group_front", "bee_group_back"]),
    "anthill": (["ants"], [], []),
    "river": (["stream"], [], []),
    "ladybird": (["ladybird"], [], []),
}
SPRITE_PARTS = {"anthill": "ants", "river": "stream", "ladybird": "ladybird"}
TAG_NEEDS = {"city_skyline": ["night_1", "night_2", "night_3"]}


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
            if p.get("lib") == "constructors" and p.get("object_id") not in CONSTRUCTORS:
                faults.append("template %s: no maker %s" % (tid, p.get("object_id")))
    used = {}
    for row in layout:
        if row.get("name") != "_CONTROL_" and row.get("id") in templates:
            used.setdefault(row["id"], set()).add(row.get("tag"))
    for tid, tags in used.items():
        parts = templates[tid]
        names = {p.get("name") for p in parts}
        layers = {p.get("layer") for p in parts}
        groups = {p.get("group") for p in parts}
        items, need_layers, need_groups = NEEDS.get(tid, ([], [], []))
        for n in items:
            if n not in names:
                faults.append("template %s has no part %s" % (tid, n))
        for n in need_layers:
            if n not in layers:
                faults.append("template %s has no layer %s" % (tid, n))
        for n in need_groups:
            if n not in groups:
                faults.append("template %s has no group %s" % (tid, n))
        if tid in SPRITE_PARTS:
            part = next((p for p in parts if p.get("name") == SPRITE_PARTS[tid]), {})
            if not part.get("sprite_data"):
                faults.append("template %s: %s is no sprite" % (tid, SPRITE_PARTS[tid]))
        for tag in tags:
            for n in TAG_NEEDS.get(tag, []):
                if n not in names:
                    faults.append("template %s (tag %s) has no part %s" % (tid, tag, n))
            if tag == "block_building" and not any("window_night_" in (n or "") for n in names):
                faults.append("template %s (tag block_building) has no window_night_ part" % tid)
    return faults


def check_parts(templates, catalogue, sprites):
    """The parts' makers, catalogue tables and sprite sheets, and the houses' top storeys."""
    faults = []
    for tid, parts in templates.items():
        for p in parts:
            name = p.get("name", "?")
            if p.get("lib") == "inventory" and p.get("object_id") not in INVENTORY_MAKERS:
                faults.append("%s.%s: no furniture-library maker %s" % (tid, name, p.get("object_id")))
            for key in ("def", "tint_def"):
                if key in p and p[key] not in catalogue:
                    faults.append("%s.%s: the catalogue has no %s" % (tid, name, p[key]))
            if p.get("sprite_data") and p["sprite_data"] not in sprites:
                faults.append("%s.%s: no sprite sheet %s" % (tid, name, p["sprite_data"]))
    tops = catalogue.get("house_top_def", [])
    if not any(r.get("is_cube") for r in tops):
        faults.append("house_top_def has no cube top")
    for i, r in enumerate(tops, 1):
        w = r.get("windows") or {}
        if "window_r" not in w:
            faults.append("house_top_def row %d does not place window_r" % i)
        if r.get("is_cube") and "window_t" not in w:
            faults.append("house_top_def row %d is a cube without window_t" % i)
    roofs = catalogue.get("house_colors_roof_def", [])
    if not roofs:
        faults.append("house_colors_roof_def is empty")
    for i, r in enumerate(roofs, 1):
        if not isinstance(r.get("tint"), list) or len(r["tint"]) < 3:
            faults.append("house_colors_roof_def row %d has no tint" % i)
    return faults


def svg_size(path):
    head = open(path).read(400)
    w, h = re.search(r'width="([0-9.]+)"', head), re.search(r'height="([0-9.]+)"', head)
    return (float(w.group(1)), float(h.group(1))) if w and h else None


def check_sheep(root):
    faults = []
    folder = os.path.join(root, "assets", *SHEEP)
    load = lambda *p: json.load(open(os.path.join(*p)))
    skeleton = load(folder, "sheep_skeleton.json")
    clip_names = [r.get("name") for r in load(folder, "def_animations_sheep.json")]
    sequences = load(folder, "def_sequences_sheep.json")
    events = load(root, "assets", "data", "def_events_sheep.json")
    groups = load(root, "assets", "data", "sounds_def.json")["event_sound_groups"]
    clips = skeleton.get("animations", {})
    for n in clip_names:
        if n not in clips:
            faults.append("sheep: the clip %s is not in the skeleton" % n)
    for name in ("idle", "random"):
        if name not in sequences:
            faults.append("sheep: no sequence %s" % name)
    for name, variants in sequences.items():
        for v in variants:
            for key in ("id_animation_start", "id_animation_loop", "id_animation_end"):
                for i in v.get(key, []):
                    if not 1 <= i <= len(clip_names):
                        faults.append("sheep: sequence %s names no clip %s" % (name, i))
            for n in v.get("next_animations", []):
                if n not in sequences:
                    faults.append("sheep: sequence %s goes on to no sequence %s" % (name, n))
    for action, row in events.items():
        seq = row.get("animation", {}).get("anim_name")
        if seq not in sequences:
            faults.append("sheep: the action %s plays no sequence %s" % (action, seq))
    art = os.path.join(root, "assets", "art", *SHEEP, "images")
    for slot, attachments in skeleton["skins"]["default"].items():
        for att, region in attachments.items():
            svg = os.path.join(art, att + ".svg")
            if not os.path.exists(svg):
                faults.append("sheep: no drawing of %s" % att)
            elif svg_size(svg) != (region["width"], region["height"]):
                faults.append("sheep: %s is drawn at %s, not %sx%s" % (att, svg_size(svg), region["width"], region["height"]))
    for name, clip in clips.items():
        for ev in clip.get("events", []):
            if ev["name"] not in skeleton.get("events", {}):
                faults.append("sheep: clip %s fires the undeclared event %s" % (name, ev["name"]))
            if ev["name"] not in groups:
                faults.append("sheep: the event %s of %s has no sounds" % (ev["name"], name))
    return faults


def check_birds(root):
    faults = []
    skeleton = json.load(open(os.path.join(root, "assets", *BIRDS, "pigeon_skeleton.json")))
    skins = skeleton.get("skins", {})
    slots = {s["name"] for s in skeleton.get("slots", [])}
    art = os.path.join(root, "assets", "art", *BIRDS)
    for skin, kind in BIRD_SKINS.items():
        if skin not in skins:
            faults.append("birds: no skin %s (%s)" % (skin, kind))
            continue
        missing = BIRD_PARTS - set(skins[skin])
        if kind != "bat":
            missing |= {"tail"} - set(skins[skin])
        if missing:
            faults.append("birds: the %s dresses no %s" % (kind, ", ".join(sorted(missing))))
        for slot, attachments in skins[skin].items():
            if slot not in slots:
                faults.append("birds: the %s dresses the unknown slot %s" % (kind, slot))
            for att, region in attachments.items():
                svg = os.path.join(art, region.get("path", att) + ".svg")
                if not os.path.exists(svg):
                    faults.append("birds: no drawing of %s" % region.get("path", att))
                elif svg_size(svg) != (region["width"], region["height"]):
                    faults.append("birds: %s is drawn at %s, not %sx%s" % (region.get("path", att), svg_size(svg),
                                                                          region["width"], region["height"]))
    clips = skeleton.get("animations", {})
    for n in BIRD_CLIPS:
        if n not in clips:
            faults.append("birds: no clip %s" % n)
        elif not any(tl for b in clips[n].get("bones", {}).values() for tl in b.values()):
            faults.append("birds: the clip %s moves nothing" % n)
    for name, clip in clips.items():
        for ev in clip.get("events", []):
            if ev["name"] not in skeleton.get("events", {}):
                faults.append("birds: clip %s fires the undeclared event %s" % (name, ev["name"]))
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=ROOT)
    a = ap.parse_args()
    data = os.path.join(a.root, "assets", "data", "land")
    layout = json.load(open(os.path.join(data, "world_map_layout.json")))["world_map_layout"]
    templates = json.load(open(os.path.join(data, "map_object_templates.json")))["map_object_templates"]
    catalogue = json.load(open(os.path.join(a.root, "assets", "data", "home_lib_inventory_def.json")))
    sprites = json.load(open(os.path.join(a.root, "assets", "data", "sprite_sheets_def_sprites.json")))
    faults = check(layout, templates) + check_parts(templates, catalogue, sprites) + check_sheep(a.root) + check_birds(a.root)
    for f in faults:
        print("land_check: " + f)
    if faults:
        return 1
    print("land_check: %d rows, %d templates, fine" % (len(layout), len(templates)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
