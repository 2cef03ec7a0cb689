#!/usr/bin/env python3
"""Checks the dumps of the disco script: the room's named pieces, the panel's ten buttons and
the three queued moves."""
import sys

from play_check import loader, shown_names

folder = sys.argv[1] if len(sys.argv) > 1 else "."
faults = []


load = loader(folder)
shown = shown_names


room = load("disco_room.json")
if room.get("scene") != "home_disco":
    faults.append(f"disco_room.json: the scene is {room.get('scene')!r}")
have = shown(room["tree"])
for n in ["floor", "wall", "door_right", "plant", "dj_desk", "sidewall_back", "sidewall_front", "character"] + [
        f"button_{i}" for i in range(1, 11)]:
    if n not in have:
        faults.append(f"disco_room.json: no shown object named {n}")
moves = shown(load("disco_moves.json")["tree"])
for n in ["move_1", "move_2", "move_3"]:
    if n not in moves:
        faults.append(f"disco_moves.json: no queued icon {n}")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
