#!/usr/bin/env python3
"""Checks that every scene the game registers can be reached in play and left again.

    scene_reach_check.py [--root DIR] (--game BINARY | --scenes FILE) [--ways FILE] [--data DIR]

From the first scene it follows the ways a player has: the HUD's room arrows (the `rooms` ring
of home_lib_interface_defs), the wish and phone bubbles and the bad dream (character_speech),
the land's entries (world_map_layout), the mini-game menu (minigames_def), the spa reception's
doors and the hospital's doors and treatments, and the ways the code offers, listed with their
source files in scene_entrances.json (each of those files must still name the scene it opens).
Every registered scene that is not a developer scene must be reached, and must have a way out.
A way out that the player touches names the object that stands for it ('shown', a name or a list
of names any of which will do): the game is played into each of its scenes from a finished first
run and dumped there (or the dumps are read from --dumps DIR, one SCENE.json each), and the way
counts only when a shown object of that name is in the dump. A way out that needs no touch (a
restart, a transit scene) says why under 'untouched'.
It prints each scene with the path that reached it; a fault names the scene.
"""
import collections
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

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


def shown_names(tree):
    """The names of a dumped tree's shown nodes (a hidden or transparent node hides its children)."""
    out = set()

    def walk(node):
        if node.get("visible", True) and node.get("alpha", 1) > 0:
            out.add(node.get("name", ""))
            for c in node.get("children") or []:
                walk(c)
    walk(tree)
    return out


# Played into each scene from a finished first run: the day's gift is let open (it covers none of
# the ways out), and the scene is dumped once it has settled.
DUMP_SCRIPT = "wait 3000\ndump scene.json\nquit\n"


def dump_scenes(game, root, scenes, jobs=3):
    """{scene: its dump, or None when the game gave none}, each played with seed 3."""
    game = os.path.abspath(game)
    work = tempfile.mkdtemp(prefix="scene-reach-")
    try:
        first = os.path.join(work, "first_run")
        done = subprocess.run([game, "--headless", "--seed", "3", "--documents", first, "--script",
                               os.path.join(os.path.abspath(root), "game", "testdata", "first_run_done.script")],
                              cwd=work, capture_output=True, text=True, timeout=300)
        if done.returncode != 0:
            raise SystemExit("scene_reach_check: the first run ended with status %d: %s" %
                             (done.returncode, (done.stdout + done.stderr)[-400:]))
        script = os.path.join(work, "dump.script")
        with open(script, "w") as f:
            f.write(DUMP_SCRIPT)

        def one(scene):
            here = os.path.join(work, scene)
            shutil.copytree(first, os.path.join(here, "docs"))
            subprocess.run([game, "--headless", "--seed", "3", "--scene", scene, "--script", script,
                            "--documents", os.path.join(here, "docs")],
                           cwd=here, capture_output=True, timeout=300)
            try:
                return scene, load(os.path.join(here, "scene.json"))
            except (OSError, ValueError):
                return scene, None
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            return dict(pool.map(one, sorted(scenes)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def read_dumps(folder, scenes):
    out = {}
    for scene in scenes:
        try:
            out[scene] = load(os.path.join(folder, scene + ".json"))
        except (OSError, ValueError):
            out[scene] = None
    return out


def main():
    ap = scene_parser()
    ap.add_argument("--ways", help="the table of the code's ways (default tools/data/scene_entrances.json)")
    ap.add_argument("--dumps", help="a folder of dumps, SCENE.json each, read in place of playing the game")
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
    on_screen = []  # (scene, the object that must be shown, the exit)
    for e in table["exits"]:
        members = groups[e["scenes"]] if isinstance(e["scenes"], str) else set(e["scenes"])
        if not source_names(e["source"], e["names"]):
            faults.append("%s: the way out (%s) is no longer in %s" % (", ".join(sorted(members)), e["via"], e["source"]))
            continue
        if not e.get("shown") and not e.get("untouched"):
            faults.append("%s: the way out (%s) names no object shown for it" % (", ".join(sorted(members)), e["via"]))
            continue
        for s in sorted((members & scenes) - set(developer)):
            if s in exits:
                continue
            exits[s] = "%s, to %s" % (e["via"], e["to"])
            if e.get("shown"):
                on_screen.append((s, e["shown"], e))
    # Each way out the player touches must be on screen in its scene.
    wanted = {s for s, _, _ in on_screen}
    dumps = {}
    if a.dumps:
        dumps = read_dumps(a.dumps, wanted)
    elif a.game:
        dumps = dump_scenes(a.game, a.root, wanted)
    else:
        print("scene_reach_check: no game and no dumps given; the ways out are not looked for on screen")
    unseen = set()  # scenes whose way out a dump did not show (each said once)
    if a.dumps or a.game:
        for scene, name, e in on_screen:
            dump = dumps.get(scene)
            if dump is None:
                faults.append("%s: no dump of the scene to find its way out (%s) in" % (scene, e["via"]))
                exits.pop(scene, None)
                unseen.add(scene)
            elif dump.get("scene") != scene:
                faults.append("%s: the dump shows %s, not the scene" % (scene, dump.get("scene")))
                exits.pop(scene, None)
                unseen.add(scene)
            elif not set([name] if isinstance(name, str) else name) & shown_names(dump["tree"]):
                faults.append("%s: the way out (%s) is not on screen: no shown %s in its dump" %
                              (scene, e["via"], name if isinstance(name, str) else " or ".join(name)))
                exits.pop(scene, None)
                unseen.add(scene)

    for scene in sorted(scenes):
        if scene in developer:
            print("%s: developer scene (%s)" % (scene, developer[scene]))
            continue
        if scene not in paths:
            faults.append("%s: no way in from %s" % (scene, start))
            continue
        if scene not in exits and scene not in unseen:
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
