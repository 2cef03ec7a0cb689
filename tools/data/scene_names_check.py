#!/usr/bin/env python3
"""Checks that every scene a data table names is a scene the game registers.

    scene_names_check.py [--root DIR] (--game BINARY | --scenes FILE) [--data DIR]

The scenes come from the game itself (`--scene` with a name it lacks lists them) or from a
file with one name a line. Every JSON table under the data folder (assets/data by default) is
read; a text under one of the keys that name a scene (wish bubbles' `goto_scene`, land and
menu entries' `scene_name`, doors' `scene`, treatment rooms, return scenes) must be a
registered scene. The mini-game list's markers "hospital" and "coming_soon" are not scenes.
Each fault names its file and the row that holds it.
"""
import argparse
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENE_KEYS = {"goto_scene", "scene_name", "scene", "room_scene", "overlay_scene", "return_scene", "minigame_scene",
              "ordination_name"}
# Texts of minigames_def's scene_name that mark a kind of button, not a scene.
MARKERS = {"minigames_def.json": {"hospital", "coming_soon"}}


def game_scenes(binary, documents):
    out = subprocess.run([binary, "--headless", "--documents", documents, "--scene", "_no_such_scene_"],
                         capture_output=True, text=True, timeout=120)
    m = re.search(r"the scenes are: (.*)", out.stdout + out.stderr)
    if not m:
        raise SystemExit("scene_names_check: the game did not list its scenes")
    return {s.strip() for s in m.group(1).split(",") if s.strip()}


def row_label(path, node):
    """The row's place in the table, with its name when it has one."""
    label = "".join("[%d]" % p if isinstance(p, int) else ("." if i else "") + p for i, p in enumerate(path))
    if isinstance(node, dict):
        for key in ("name", "item", "id"):
            if isinstance(node.get(key), str):
                return "%s (%s)" % (label, node[key])
    return label


def check_table(rel, doc, scenes):
    faults = []
    markers = MARKERS.get(os.path.basename(rel), set())

    def walk(node, path, row):
        if isinstance(node, dict):
            # A row is the nearest record in a list, else the record holding the key.
            here = row if row and not (path and isinstance(path[-1], int)) else row_label(path, node)
            for key, value in node.items():
                if key in SCENE_KEYS and isinstance(value, str) and value not in scenes and value not in markers:
                    faults.append("%s: %s: %s names the unknown scene %s" % (rel, here or key, key, value))
                walk(value, path + [key], here if path and isinstance(path[-1], int) else None)
        elif isinstance(node, list):
            for i, value in enumerate(node):
                walk(value, path + [i], None)

    walk(doc, [], None)
    return faults


def scene_parser():
    """The options both scene checks take: where the tables are, and where the scenes come from."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=ROOT)
    ap.add_argument("--data", help="the folder of tables (default ROOT/assets/data)")
    ap.add_argument("--game", help="the game binary, asked for its scenes")
    ap.add_argument("--scenes", help="a file with one registered scene a line")
    return ap


def registered_scenes(ap, a):
    """The scene names of the file given, else those the game lists."""
    if a.scenes:
        return {l.strip() for l in open(a.scenes) if l.strip() and not l.startswith("#")}
    if not a.game:
        ap.error("give --game or --scenes")
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        return game_scenes(a.game, tmp)


def main():
    ap = scene_parser()
    a = ap.parse_args()
    scenes = registered_scenes(ap, a)
    data = a.data or os.path.join(a.root, "assets", "data")
    faults = []
    count = 0
    for folder, dirs, files in sorted(os.walk(data)):
        dirs.sort()
        for f in sorted(files):
            if not f.endswith(".json"):
                continue
            path = os.path.join(folder, f)
            rel = os.path.relpath(path, data)
            try:
                doc = json.load(open(path, encoding="utf-8"))
            except (OSError, ValueError) as e:
                faults.append("%s: not read (%s)" % (rel, e))
                continue
            count += 1
            faults += check_table(rel, doc, scenes)
    for f in faults:
        print(f)
    if faults:
        print("scene_names_check: %d fault(s)" % len(faults))
        return 1
    print("scene_names_check: %d tables, %d scenes, fine" % (count, len(scenes)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
