#!/usr/bin/env python3
"""The same scripted checks on an idle machine and on a busy one give the same dumps.

    busy_idle.py --game TOLVY --out DIR [--root CHECKOUT] [--spinners N] [--pause P] PLAN.json...

Each plan is played twice with play_check.py's runner: once as the machine is, once while N
processes spin on the processors and with a pause of P seconds before each of its runs after
the first (a busy machine is slow between runs too: that time is no absence of the player's). A run on the game's own clock waits for what runs on real
time (downloads, picture reads) between frames, so both runs must show the same: the scene, the
overlay, the scenes alive, the game clock, the pet, the display tree and the pet's stats. Times
of the device clock are left out: it starts at the real time of each run.
"""
import argparse
import json
import multiprocessing
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import play_check  # noqa: E402

COMPARED = ("scene", "overlay", "scenes", "time_ms", "pet", "tree")


def spin():
    while True:
        pass


def dumps(folder):
    """Every dump a run wrote (JSON files with a display tree), by its path under the folder."""
    out = {}
    for base, _, files in os.walk(folder):
        for name in files:
            if not name.endswith(".json"):
                continue
            path = os.path.join(base, name)
            try:
                with open(path) as f:
                    doc = json.load(f)
            except (OSError, ValueError):
                continue
            if isinstance(doc, dict) and "tree" in doc:
                out[os.path.relpath(path, folder)] = doc
    return out


def shown(doc):
    view = {k: doc.get(k) for k in COMPARED}
    stats = doc.get("stats")
    view["stats"] = stats.get("stats") if isinstance(stats, dict) else None
    return view


def first_difference(a, b, path="$"):
    if type(a) is not type(b):
        return path
    if isinstance(a, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                return "%s.%s" % (path, k)
            d = first_difference(a[k], b[k], "%s.%s" % (path, k))
            if d:
                return d
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return "%s (length %d, %d)" % (path, len(a), len(b))
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, "%s[%d]" % (path, i))
            if d:
                return d
        return None
    return None if a == b else "%s (%r, %r)" % (path, a, b)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--spinners", type=int, default=4)
    ap.add_argument("--pause", type=float, default=3)
    ap.add_argument("plans", nargs="+")
    a = ap.parse_args()
    game, out, root = os.path.abspath(a.game), os.path.abspath(a.out), os.path.abspath(a.root)
    faults = []
    for plan in a.plans:
        name = os.path.basename(os.path.dirname(os.path.abspath(plan)))
        idle_dir, busy_dir = os.path.join(out, name, "idle"), os.path.join(out, name, "busy")
        # Both runs draw the same random numbers: a play step without a seed of its own gets one.
        if play_check.run(plan, game, idle_dir, root, seed=1) != 0:
            faults.append("%s: the idle run failed" % name)
            continue
        spinners = [multiprocessing.Process(target=spin, daemon=True) for _ in range(a.spinners)]
        for p in spinners:
            p.start()
        try:
            status = play_check.run(plan, game, busy_dir, root, seed=1, pause=a.pause)
        finally:
            for p in spinners:
                p.terminate()
                p.join()
        if status != 0:
            faults.append("%s: the busy run failed" % name)
            continue
        idle, busy = dumps(idle_dir), dumps(busy_dir)
        if not idle:
            faults.append("%s: no dumps" % name)
        if sorted(idle) != sorted(busy):
            faults.append("%s: the runs wrote different dumps: %s and %s" % (name, sorted(idle), sorted(busy)))
        for dump in sorted(set(idle) & set(busy)):
            d = first_difference(shown(idle[dump]), shown(busy[dump]))
            if d:
                faults.append("%s: %s differs at %s" % (name, dump, d))
    for f in faults:
        print("busy_idle: " + f)
    print("busy_idle: %d plan(s), %s" % (len(a.plans), "the same dumps busy and idle" if not faults else "%d fault(s)" % len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
