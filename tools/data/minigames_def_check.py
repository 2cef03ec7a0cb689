#!/usr/bin/env python3
"""Checks the mini-game definitions, every field by the kind of its entry.

    minigames_def_check.py [--root DIR] [--table FILE]

An entry is a game (its own scene), a doctor game (ordination_index set, scene "hospital") or
a placeholder (scene "coming_soon", locked -1). Entries 1 to 23 are the games the pet's phone
call names, in its order, entry 6 is the hen; the doctor games and the placeholders follow.
Each fault is printed as "entry N: ..." and the check exits with status 1.
"""
import argparse
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PHONE_GAMES = [
    "minigame_bubbles", "minigame_solitaire", "minigame_moto_racer", "minigame_archer", "minigame_bush",
    "minigame_hen", "minigame_climber", "minigame_pirate_battle", "minigame_ant_smasher",
    "minigame_treasure_island", "minigame_brick_breaker", "minigame_bug_connect", "minigame_planet_hop",
    "minigame_block_puzzle", "minigame_crossy", "minigame_tap_the_dog", "minigame_globe_trotters",
    "minigame_ludo", "minigame_surf_race", "minigame_golf", "minigame_jumper", "minigame_circle_pong",
    "minigame_piano_tiles",
]
DISEASES = {"belly", "fleas", "virus", "wound", "leg"}
# ordination_index -> (treatment room, disease key, the potion that gives it)
DOCTORS = {
    1: ("hospital_stomach_room", "belly", 11),
    2: ("hospital_fleas_room", "fleas", 12),
    3: ("hospital_virus_room", "virus", 13),
    5: ("hospital_wound_room", "wound", 50),
    6: ("hospital_leg_room", "leg", 51),
}
COMMON = {"scene_name", "name", "name_array", "name_index", "img", "sort_index"}
FIELDS = {
    "game": COMMON | {"price", "locked", "diseases", "is_outside", "speedup_price"},
    "doctor": COMMON | {"ordination_index", "ordination_name", "desease_name", "potion_index"},
    "placeholder": COMMON | {"locked", "ordination_index"},
}
ICONS = "assets/art/images/minigames/minigame_choose_menu"


def whole(v):
    return isinstance(v, int) and not isinstance(v, bool)


def number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def text(v):
    return isinstance(v, str) and v != ""


def kind_of(row):
    if row.get("scene_name") == "coming_soon":
        return "placeholder"
    if "ordination_index" in row:
        return "doctor"
    return "game"


def check(rows, root):
    faults = []
    lang = json.load(open(os.path.join(root, "assets/languages/language_eng.json")))
    food = json.load(open(os.path.join(root, "assets/data/items_def_food.json")))
    doctors_seen = set()
    for i, row in enumerate(rows, 1):
        def fault(msg):
            faults.append("entry %d: %s" % (i, msg))

        if not isinstance(row, dict):
            fault("not a record")
            continue
        kind = kind_of(row)
        for key in sorted(set(row) - FIELDS[kind]):
            fault("%s is not a field of a %s" % (key, kind))
        for key in ("scene_name", "name", "name_array", "img"):
            if not text(row.get(key)):
                fault("%s must be a text" % key)
        if not whole(row.get("name_index")) or row.get("name_index", 0) < 1:
            fault("name_index must be a whole number from 1")
        elif text(row.get("name_array")):
            names = lang.get(row["name_array"])
            if not isinstance(names, list) or row["name_index"] > len(names):
                fault("%s has no entry %s" % (row["name_array"], row["name_index"]))
        if not number(row.get("sort_index")):
            fault("sort_index must be a number")
        if text(row.get("img")) and not os.path.exists(os.path.join(root, ICONS, row["img"] + ".svg")):
            fault("no drawing of its icon %s" % row["img"])

        if kind == "game":
            if i <= len(PHONE_GAMES) and row.get("scene_name") != PHONE_GAMES[i - 1]:
                fault("must be %s" % PHONE_GAMES[i - 1])
            if i > len(PHONE_GAMES):
                fault("a game after the phone's 23 games")
            if not whole(row.get("price")) or row["price"] < 0:
                fault("price must be a whole number of coins, 0 or more")
            if not whole(row.get("locked")) or row["locked"] < 1:
                fault("locked must be a level from 1")
            d = row.get("diseases")
            if d is not None:
                keys = [d] if isinstance(d, str) else d
                if not isinstance(keys, list) or not keys or any(k not in DISEASES for k in keys):
                    fault("diseases must be a disease key or a list of them")
            if "is_outside" in row and not isinstance(row["is_outside"], bool):
                fault("is_outside must be a flag")
            if i == 6:
                if not whole(row.get("speedup_price")) or row["speedup_price"] < 1:
                    fault("the hen must have a speedup_price of diamonds from 1")
            elif "speedup_price" in row:
                fault("only the hen has a speedup_price")
        elif kind == "doctor":
            if i <= len(PHONE_GAMES):
                fault("a doctor game among the phone's 23 games")
            if row.get("scene_name") != "hospital":
                fault("a doctor game's scene_name is hospital")
            o = row.get("ordination_index")
            if not whole(o) or o not in DOCTORS:
                fault("ordination_index must be one of 1, 2, 3, 5, 6")
            else:
                if o in doctors_seen:
                    fault("a second doctor game for ordination_index %d" % o)
                doctors_seen.add(o)
                room, disease, potion = DOCTORS[o]
                for key, want in (("ordination_name", room), ("desease_name", disease), ("potion_index", potion)):
                    if row.get(key) != want:
                        fault("%s must be %s" % (key, json.dumps(want)))
                p = row.get("potion_index")
                if whole(p) and 1 <= p <= len(food) and food[p - 1].get("type") != "potion_special":
                    fault("its potion %d must be of type potion_special" % p)
        else:
            if i <= len(PHONE_GAMES):
                fault("a placeholder among the phone's 23 games")
            if row.get("locked") != -1:
                fault("a placeholder's locked is -1")
    if len(rows) < len(PHONE_GAMES):
        faults.append("entries: %d, the phone's %d games missing" % (len(rows), len(PHONE_GAMES)))
    missing = sorted(set(DOCTORS) - doctors_seen)
    if missing:
        faults.append("entries: no doctor game for ordination_index %s" % ", ".join(map(str, missing)))
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=ROOT)
    ap.add_argument("--table", help="the table to check (default: the shipped one)")
    args = ap.parse_args()
    path = args.table or os.path.join(args.root, "assets/data/minigames_def.json")
    try:
        doc = json.load(open(path))
    except (OSError, ValueError) as e:
        print("%s: %s" % (path, e))
        return 1
    rows = doc.get("games") if isinstance(doc, dict) else None
    if not isinstance(rows, list):
        print("%s: no list of games" % path)
        return 1
    faults = check(rows, args.root)
    for f in faults:
        print(f)
    print("%d entries, %d faults" % (len(rows), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
