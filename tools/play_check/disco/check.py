#!/usr/bin/env python3
"""Checks the dumps of the disco scripts: the room's named pieces, its lights and people, the
panel's ten buttons, the three queued moves, and the door leading to the land."""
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
for n in ["floor", "wall", "door_right", "plant", "dj_desk", "sidewall_back", "sidewall_front", "character",
          "light_wall", "light_1_1", "light_6_6", "reflector_l", "reflector_r", "beam_1", "beam_2", "meter_1",
          "dj", "security", "character_1", "character_2"] + [f"button_{i}" for i in range(1, 11)]:
    if n not in have:
        faults.append(f"disco_room.json: no shown object named {n}")
moves = shown(load("disco_moves.json")["tree"])
for n in ["move_1", "move_2", "move_3"]:
    if n not in moves:
        faults.append(f"disco_moves.json: no queued icon {n}")

right = load("disco_right.json")
if "door_right" not in shown(right["tree"]):
    faults.append("disco_right.json: the door is not shown")
door = load("disco_door.json")
if door.get("scene") != "home_tolvyland":
    faults.append(f"disco_door.json: the door led to {door.get('scene')!r}, not the land")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
