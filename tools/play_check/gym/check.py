#!/usr/bin/env python3
"""Checks the dumps of the gym scripts: the room's named pieces, the pet in its training outfit,
the squat control on screen once the pet was dropped onto the machine, the shop opened from the
HUD, and the door's way out to the land."""
import sys

from play_check import loader, need_shown, shown_names

folder = sys.argv[1] if len(sys.argv) > 1 else "."
faults = []


load = loader(folder)
names = shown_names


def need(doc, file, wanted):
    need_shown(faults, doc, file, wanted)


room = load("gym_room.json")
if room.get("scene") != "home_gym":
    faults.append(f"gym_room.json: the scene is {room.get('scene')!r}")
need(room, "gym_room.json", ["floor", "wall", "mirror", "door_left", "squat_machine", "hand_weights", "room_bicycle",
                             "halfball", "poster", "wall_bars", "character", "reflection"])
outfit = (room.get("pet") or {}).get("skins", [])
for skin in ("clothes_64", "bottoms_22", "shoes_02"):
    if skin not in outfit:
        faults.append(f"gym_room.json: the pet trains without {skin} ({outfit})")
squat = load("gym_squat.json")
need(squat, "gym_squat.json", ["controls", "button", "control", "control_inner", "marker_l", "marker_r", "bg"])
pet = squat.get("pet") or {}
if not str(pet.get("sequence", "")).startswith("gym_squat_machine"):
    faults.append(f"gym_squat.json: the pet plays {pet.get('sequence')!r}, not the squat machine")
shop = load("gym_shop.json")
if shop.get("overlay") != "shop_inapps":
    faults.append(f"gym_shop.json: the overlay is {shop.get('overlay')!r}, not the shop")
if "controls" in names(shop["tree"]) and "button" in names(shop["tree"]):
    faults.append("gym_shop.json: the squat control stays after the HUD was pressed")
door = load("gym_door.json")
if door.get("scene") != "home_tolvyland":
    faults.append(f"gym_door.json: the door led to {door.get('scene')!r}, not home_tolvyland")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
