#!/usr/bin/env python3
"""Checks that every scene the game registers can be reached in play and left again.

    scene_reach_check.py [--root DIR] (--game BINARY | --scenes FILE) [--ways FILE] [--data DIR]

From the first scene it follows the ways a player has: the HUD's room arrows (the `rooms` ring
of home_lib_interface_defs), the wish and phone bubbles and the bad dream (character_speech),
the land's entries (world_map_layout), the mini-game menu (minigames_def), the spa reception's
doors and the hospital's doors and treatments, and the ways the code offers, listed with their
source files in scene_entrances.json (each of those files must still name the scene it opens).
Every registered scene that is not a developer scene must be reached, and must have a way out.
It prints each scene with the path that reached it; a fault names the scene.
"""
import collections
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_names_check import registered_scenes, scene_parser  # noqa: E402


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def data_ways(data):
    """(from, to, what the player touches) of the data tables."""
    ways = []
    rooms = load(os.path.join(data, "home_lib_interface_defs.json")).get("rooms") or []
    for i, a in enumerate(rooms):
        b = rooms[(i + 1) % len(rooms)]
        ways.append((a, b, "the HUD's right arrow"))
        ways.append((b, a, "the HUD's left arrow"))
    speech = load(os.path.join(data, "character_speech.json"))
    for key, row in sorted((speech.get("wish_bubbles") or {}).items()):
        if isinstance(row, dict) and isinstance(row.get("goto_scene"), str):
            ways.append(("home_livingroom", row["goto_scene"], "the pet's bubble \"%s\"" % key))
    for key, row in sorted((speech.get("dream_defs") or {}).items()):
        action = row.get("action") if isinstance(row, dict) else None
        if isinstance(action, dict) and isinstance(action.get("minigame_scene"), str):
            ways.append(("home_bedroom", action["minigame_scene"], "the bad dream \"%s\"" % key))
    layout = load(os.path.join(data, "land", "world_map_layout.json"))["world_map_layout"]
    for row in layout:
        action = row.get("action") or {}
        if isinstance(action.get("scene_name"), str):
            ways.append(("home_tolvyland", action["scene_name"], "the land's %s" % row.get("name")))
    games = load(os.path.join(data, "minigames_def.json"))["games"]
    for row in games:
        scene = row.get("scene_name")
        if scene == "hospital" and isinstance(row.get("ordination_name"), str):
            ways.append(("minigame_choose_menu", row["ordination_name"], "the menu's %s" % row.get("name")))
        elif isinstance(scene, str) and scene != "coming_soon":
            ways.append(("minigame_choose_menu", scene, "the menu's %s" % row.get("name")))
    for door in load(os.path.join(data, "spa", "reception.json")).get("doors") or []:
        ways.append(("spa_reception", door["scene"], "the spa's %s" % door.get("item")))
    for door in load(os.path.join(data, "hospital", "reception.json")).get("doors") or []:
        ways.append(("home_hospital_reception", door["scene_name"], "the hospital's door to %s" % door["scene_name"]))
    for name in ("treatment.json", "treatment_rooms.json"):
        for key, pair in sorted((load(os.path.join(data, "hospital", name)).get("pairs") or {}).items()):
            ways.append((pair["room_scene"], pair["overlay_scene"], "the %s treatment" % key))
    return ways


def main():
    ap = scene_parser()
    ap.add_argument("--ways", help="the table of the code's ways (default tools/data/scene_entrances.json)")
    a = ap.parse_args()
    scenes = registered_scenes(ap, a)
    data = a.data or os.path.join(a.root, "assets", "data")
    table = load(a.ways or os.path.join(a.root, "tools", "data", "scene_entrances.json"))
    faults = []

    def source_names(source, text):
        path = os.path.join(a.root, source)
        try:
            return text in open(path, encoding="utf-8").read()
        except OSError:
            return False

    ways = data_ways(data)
    for w in table["ways"]:
        if not source_names(w["source"], '"%s"' % w["to"]):
            faults.append("%s: the way from %s (%s) is no longer in %s" % (w["to"], w["from"], w["via"], w["source"]))
            continue
        ways.append((w["from"], w["to"], w["via"]))
    graph = collections.defaultdict(list)
    for f, t, via in ways:
        if t not in scenes:
            faults.append("%s: %s in %s leads to a scene the game does not have" % (t, via, f))
            continue
        graph[f].append((t, via))

    start = table["start"]
    if not source_names(table["start_source"], '"%s"' % start):
        faults.append("%s: no longer the first scene of %s" % (start, table["start_source"]))
    paths = {start: ["start: %s" % start]}
    queue = collections.deque([start])
    while queue:
        here = queue.popleft()
        for there, via in graph[here]:
            if there not in paths:
                paths[there] = paths[here] + ["%s -> %s" % (via, there)]
                queue.append(there)

    developer = table.get("developer") or {}
    games = {t for f, t, _ in ways if f == "minigame_choose_menu" and t.startswith("minigame_")}
    games |= {t for f, t, _ in ways if f == "home_tolvyland" and t.startswith("minigame_")}
    games |= {t for f, t, _ in ways if f == "home_bedroom" and t.startswith("minigame_")}
    overlays = {t for f, t, _ in ways if t.startswith(("shop_", "hospital_")) and not t.endswith("_room")}
    overlays |= {"scene_settings", "scene_achievements", "wheel_of_fortune", "baking_scene", "home_gallery_drawing",
                 "spa_nose_minigame"}
    groups = {"rooms": set(load(os.path.join(data, "home_lib_interface_defs.json")).get("rooms") or []),
              "minigames": games, "overlays": overlays}
    exits = {}
    for e in table["exits"]:
        members = groups[e["scenes"]] if isinstance(e["scenes"], str) else set(e["scenes"])
        if not source_names(e["source"], e["names"]):
            faults.append("%s: the way out (%s) is no longer in %s" % (", ".join(sorted(members)), e["via"], e["source"]))
            continue
        for s in members:
            exits.setdefault(s, "%s, to %s" % (e["via"], e["to"]))

    for scene in sorted(scenes):
        if scene in developer:
            print("%s: developer scene (%s)" % (scene, developer[scene]))
            continue
        if scene not in paths:
            faults.append("%s: no way in from %s" % (scene, start))
            continue
        if scene not in exits:
            faults.append("%s: no way out" % scene)
        print("%s: %s; out by %s" % (scene, " | ".join(paths[scene]), exits.get(scene, "nothing")))
    for name in sorted(set(developer) - scenes):
        faults.append("%s: listed as a developer scene but not registered" % name)
    for f in faults:
        print("FAULT " + f)
    if faults:
        print("scene_reach_check: %d fault(s)" % len(faults))
        return 1
    print("scene_reach_check: %d scenes, %d reached in play, %d developer scenes, fine" %
          (len(scenes), len(scenes) - len(developer), len(developer)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
