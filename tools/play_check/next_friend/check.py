#!/usr/bin/env python3
"""Checks the friends' visits in a row: after each of the eight presses of the next-friend
button the game stands in a friend's room whose pet has other looks than the friend before, and
that pet no longer plays the clip of a visit's end; and home again, in the room where the last
friend stood, the player's own pet stands there."""
import os
import sys

from play_check import loader, report

folder = sys.argv[1] if len(sys.argv) > 1 else "."
faults = []
for seed in (3, 7, 11):
    load = loader(os.path.join(folder, "seed_%d" % seed))
    before = load("friend_0.json")
    for press in range(1, 9):
        dump = load("friend_%d.json" % press)
        label = "seed %d, press %d" % (seed, press)
        pet, last = dump.get("pet") or {}, before.get("pet") or {}
        if not str(dump.get("scene", "")).startswith("home_"):
            faults.append("%s: the scene is %r" % (label, dump.get("scene")))
        if not pet.get("skins"):
            faults.append("%s: no friend's pet shown" % label)
        elif pet.get("skins") == last.get("skins"):
            faults.append("%s: the same friend as before, in %s (clip %r)" % (label, dump.get("scene"), pet.get("clip")))
        if str(pet.get("clip", "")).startswith("friend_visit_end"):
            faults.append("%s: the pet still plays %r" % (label, pet.get("clip")))
        before = dump
load = loader(os.path.join(folder, "home"))
own, last, home = load("own.json"), load("last_friend.json"), load("home.json")
if last.get("scene") != home.get("scene"):
    faults.append("home: the last friend stood in %s, home is %s" % (last.get("scene"), home.get("scene")))
if (home.get("pet") or {}).get("skins") != (own.get("pet") or {}).get("skins"):
    faults.append("home: in %s stands a pet of other looks than the player's own" % home.get("scene"))
sys.exit(report(faults))
