#!/usr/bin/env python3
"""Checks the dumps of planet_hop.script: check.py DIR."""
import json
import os
import sys

from play_check import loader, named, report


def inside(tree, outer, inner):
    """Whether a node named `inner` lies somewhere under a node named `outer`."""
    def walk(n, under):
        here = under or n.get("name") == outer
        if here and n.get("name") == inner:
            return True
        return any(walk(c, here) for c in n.get("children") or [])
    return walk(tree, False)


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    start, flying, landed, end = (load("planet_%s.json" % k) for k in ("start", "flying", "landed", "end"))
    for dump, what in ((start, "start"), (flying, "flying"), (landed, "landed")):
        if dump["scene"] != "minigame_planet_hop":
            faults.append("%s: scene %s" % (what, dump["scene"]))
        for name in ("back", "middle", "front", "background", "player", "astronaut", "bg_rotate_group", "bg_stars_group",
                     "bg_star_1", "bg_glow_1", "score_text", "pause"):
            if name not in named(dump):
                faults.append("%s: no %s" % (what, name))
    if not inside(start["tree"], "planet_1", "player"):
        faults.append("start: the rocket does not stand on planet_1")
    if not inside(flying["tree"], "front", "player"):
        faults.append("flying: the rocket is not in the front layer")
    if not inside(landed["tree"], "planet_2", "player"):
        faults.append("landed: the rocket did not land on planet_2")
    if "planet_3" not in named(landed):
        faults.append("landed: no planet_3")
    score = next((n.get("text") for n in named(end).get("score_text", []) if "text" in n), None)
    if "game_over_panel" not in named(end):
        faults.append("end: no result panel")
    scores = os.path.join(d, "saved", "scores.dat")
    kept = json.load(open(scores)).get("minigame_planet_hop") if os.path.exists(scores) else None
    if isinstance(kept, dict):
        kept = kept.get("score", kept.get("best"))
    if kept != 5:
        faults.append("end: the kept score is %r (the frame shows %r), not the landing's 5" % (kept, score))
    sys.exit(report(faults, count=False, prefix="FAULT: "))


if __name__ == "__main__":
    main()
