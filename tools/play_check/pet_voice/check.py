#!/usr/bin/env python3
"""Checks the dumps of pet_voice.script: each clip the pet played was heard, its events' sounds
in the dumps' lists of started sounds, and among them a clip whose events once had no sound."""
import glob
import json
import os
import sys

from play_check import loader, report

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
# Events of the wardrobe's and the desk's clips that once named no sound group.
ONCE_MUTE = {"growl_20", "bark_25", "bark_2_25", "dress_thrilled_50", "jump_10", "comp_speak_20"}

folder = sys.argv[1] if len(sys.argv) > 1 else "."
load = loader(folder)
table = json.load(open(os.path.join(ROOT, "assets", "data", "sounds_def.json")))
groups = table["event_sound_groups"]
faults = []


def events_of(clip):
    path = os.path.join(ROOT, "assets", "images", "tolvy_spine", "animations", "anim_%s.json" % clip)
    return [e["name"] for e in json.load(open(path)).get("events", [])] if os.path.exists(path) else []


once_mute_heard = 0
tries = sorted(glob.glob(os.path.join(folder, "voice_on_[0-9].json")))
if len(tries) != 3:
    faults.append("%d dumps after a try-on, not 3" % len(tries))
for f in tries:
    shot = load(os.path.basename(f))
    clip = (shot.get("pet") or {}).get("clip")
    if not clip or not clip.startswith("changing_"):
        faults.append("%s: the pet plays %s, not a changing clip" % (os.path.basename(f), clip))
        continue
    heard = [s["name"] for s in shot.get("sounds", [])] + [s["name"] for s in load(os.path.basename(f)[:-5] + "_heard.json").get("sounds", [])]
    for ev in events_of(clip):
        members = set(groups.get(ev, []))
        if not members & set(heard):
            faults.append("%s: %s's event %s was not heard (heard: %s)" % (os.path.basename(f), clip, ev, heard))
        elif ev in ONCE_MUTE:
            once_mute_heard += 1
    for s in shot.get("sounds", []):
        if not isinstance(s.get("channel"), int) or s["channel"] < 1 or not isinstance(s.get("time_ms"), (int, float)):
            faults.append("%s: a started sound without its channel or time: %s" % (os.path.basename(f), s))
if not once_mute_heard:
    faults.append("no clip played whose event once had no sound")

sys.exit(report(faults))
