#!/usr/bin/env python3
"""Checks the dumps of the wound, virus and stomach room scripts: the rooms' named pieces, the
virus on the pet, and the close-ups the tools open: the virus game with its viruses and a
ball left by a tap on free space, the stomach game."""
import re
import sys

from play_check import loader, need_shown, shown_names

folder = sys.argv[1] if len(sys.argv) > 1 else "."
faults = []


load = loader(folder)
names = shown_names


def need(doc, file, wanted):
    need_shown(faults, doc, file, wanted)


room = load("wound_room.json")
need(room, "wound_room.json", ["door", "closets", "right_closets", "desk", "exit", "magnifier", "magnifier_glass", "character"])
wound = load("wound.json")
if wound.get("overlay") != "hospital_wound":
    faults.append(f"wound.json: the overlay is {wound.get('overlay')!r}, not hospital_wound")
need(wound, "wound.json", ["shaver_tool", "spray_tool", "balm_tool", "tool_box_tool", "shelf", "wound", "exit"])

virus_room = load("virus_room.json")
need(virus_room, "virus_room.json", ["door", "closets", "water_tank", "clock", "thermometer", "glass_table", "exit"])
sick = (virus_room["stats"].get("game", {}).get("sick") or {}).get("name")
if sick != "virus":
    faults.append(f"virus_room.json: the pet's disease is {sick!r}, not virus")
virus = load("virus.json")
if virus.get("overlay") != "hospital_virus":
    faults.append(f"virus.json: the overlay is {virus.get('overlay')!r}, not hospital_virus")
need(virus, "virus.json", ["hint_hand", "progress_bar", "exit"])
viruses = [n for n in names(virus["tree"]) if re.fullmatch(r"virus_\d+", n)]
if not 3 <= len(viruses) <= 6:
    faults.append(f"virus.json: {len(viruses)} viruses, not 3 to 6")
balls = [n for n in names(load("virus_balls.json")["tree"]) if re.fullmatch(r"bubble_\d+", n)]
if not balls:
    faults.append("virus_balls.json: a tap on free space left no ball")

stomach_room = load("stomach_room.json")
need(stomach_room, "stomach_room.json", ["door", "closets", "machine", "handle", "ultrasound", "exit"])
stomach = load("stomach.json")
if stomach.get("overlay") != "hospital_stomach":
    faults.append(f"stomach.json: the overlay is {stomach.get('overlay')!r}, not hospital_stomach")
if "ultrasound" in names(stomach["tree"]):
    faults.append("stomach.json: the scan did not complete (the scanner is still there)")

for f in faults:
    print(f)
print(f"{len(faults)} faults")
sys.exit(1 if faults else 0)
