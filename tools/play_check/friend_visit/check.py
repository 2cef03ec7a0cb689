#!/usr/bin/env python3
"""Checks the dumps of the friend visits: on each seed the visit opens a friend's room in friend
mode, and in every dump over twenty seconds its pet plays a clip (a pet with no clip stands
frozen and takes no tap)."""
import os
import sys

from play_check import loader, report

folder = sys.argv[1] if len(sys.argv) > 1 else "."
faults = []
for seed in (3, 7, 11):
    load = loader(os.path.join(folder, "seed_%d" % seed))
    for i in range(10):
        name = "visit_%02d.json" % i
        dump = load(name)
        label = "seed %d, %s (%.1f s)" % (seed, name, 1.5 + 2 * i)
        if not str(dump.get("scene", "")).startswith("home_"):
            faults.append("%s: the scene is %r" % (label, dump.get("scene")))
        pet = dump.get("pet") or {}
        if not pet.get("clip"):
            faults.append("%s: the friend's pet plays no clip (sequence %r)" % (label, pet.get("sequence")))
sys.exit(report(faults))
