#!/usr/bin/env python3
"""Every sound the game asks for by name is heard: each event a clip keys (the pet's, the
mini-game figures', the living-room bird's, the sheep's) names a group whose members have rows,
each name the code or the data plays has a row, and every row's file was built.

    sound_names.py ROOT BUILD_DIR
"""
import glob
import json
import os
import re
import sys

# Events that are actions, not voices: the pet and the bird act on them and no group answers.
ACTION_EVENTS = {"ch_action", "ch_particles", "spit_out", "b_particle"}
# Names the game asks for that deliberately have no row, so they play nothing: the stomach
# room's finished heart, the kitchen drip's drops, the
# drawing board's inactive buttons and its sticker shelf, and the bath bubbles' pops (a prefix
# the number is added to).
SILENT_NAMES = {"heart_done", "water_drop", "button_sound_empty", "shelf_slide"}
SILENT_PREFIXES = ("bubble_",)
# Data files whose "sounds" are not names of the sound table (the piano's note keys).
NOT_NAMES = {"midi_songs_def.json"}

# A literal name, or the literal start of a name that the code completes ("key_w_" + n).
CALL = re.compile(
    r'\b(?:play_sound|play_event_sound|bgMusic|play_object_sound|load_sound|radioSoundEffect)\(\s*"([a-z0-9_]+)"(\s*\+)?'
    r'|\b(?:stop_play_sound|play_full_sound)\([^,()]*,\s*"([a-z0-9_]+)"(\s*\+)?')


def clip_events(root):
    """(event name, file) for every event key of every clip of the assets."""
    for f in glob.glob(os.path.join(root, "assets", "**", "*.json"), recursive=True):
        try:
            doc = json.load(open(f))
        except (ValueError, UnicodeDecodeError):
            continue
        if not isinstance(doc, dict):
            continue
        clips = doc["animations"].values() if isinstance(doc.get("animations"), dict) else [doc] if "bones" in doc else []
        for clip in clips:
            for e in (clip.get("events") or []) if isinstance(clip, dict) else []:
                if isinstance(e, dict) and isinstance(e.get("name"), str):
                    yield e["name"], os.path.relpath(f, root)


def data_names(root):
    """(sound name, file) for every value of a sound field of the data."""
    def walk(d, f):
        if isinstance(d, dict):
            for k, v in d.items():
                if "sound" in k.lower() or k == "music":
                    for x in [v] if isinstance(v, str) else v if isinstance(v, list) else []:
                        if isinstance(x, str) and x:
                            yield x, f
                yield from walk(v, f)
        elif isinstance(d, list):
            for x in d:
                yield from walk(x, f)

    for f in glob.glob(os.path.join(root, "assets", "data", "**", "*.json"), recursive=True):
        base = os.path.basename(f)
        if base in NOT_NAMES or base in ("sounds_def.json", "sound_recipes.json"):
            continue
        yield from walk(json.load(open(f)), os.path.relpath(f, root))


def code_names(root):
    for f in glob.glob(os.path.join(root, "game", "**", "*.cpp"), recursive=True):
        if f.endswith("_test.cpp"):
            continue
        text = open(f).read()
        for m in CALL.finditer(text):
            name, prefix = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
            yield name + ("*" if prefix else ""), "%s:%d" % (os.path.relpath(f, root), text.count("\n", 0, m.start()) + 1)


def main(root, build):
    table = json.load(open(os.path.join(root, "assets", "data", "sounds_def.json")))
    rows, groups = table["sounds"], table["event_sound_groups"]
    faults = []

    # The generic button sound is kept under its name outside the table.
    rows = dict(rows, button_sound=table["button_sound"])

    def heard(name, where):
        if name in SILENT_NAMES or name.startswith(SILENT_PREFIXES):
            return
        if name.endswith("*"):  # a start of names: some row must complete it
            for n in sorted(rows):
                if n.startswith(name[:-1]):
                    heard(n, where)
                    return
            faults.append("%s: no name of the sound table starts with %s" % (where, name[:-1]))
            return
        row = rows.get(name)
        if row is None:
            faults.append("%s: %s has no row of the sound table" % (where, name))
            return
        key = row.get("folder", "") + row.get("stem", name)
        if not os.path.exists(os.path.join(build, "sfx", key + ".ogg")):
            faults.append("%s: %s has no built file sfx/%s.ogg" % (where, name, key))

    events = {}
    for name, f in clip_events(root):
        events.setdefault(name, f)
    for name, f in sorted(events.items()):
        if name in ACTION_EVENTS:
            continue
        if not groups.get(name):
            faults.append("%s: the event %s is no sound group" % (f, name))
            continue
        for m in groups[name]:
            heard(m, "%s (event %s)" % (f, name))
    n_code = n_data = 0
    for name, where in code_names(root):
        n_code += 1
        heard(name, where)
    for name, where in data_names(root):
        n_data += 1
        heard(name, where)
    for f in faults:
        print("sound names: " + f)
    print("sound names: %d events, %d names in code, %d in data, %d faults" % (len(events), n_code, n_data, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
