#!/usr/bin/env python3
"""Checks the dumps of globe_trotters.script: check.py DIR."""
import sys

from play_check import check_paid_for_score, loader, named, report


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    start, flying, end, home = (load("globe_%s.json" % k) for k in ("start", "flying", "end", "home"))
    for dump, what in ((start, "start"), (flying, "flying")):
        if dump["scene"] != "minigame_globe_trotters":
            faults.append("%s: scene %s" % (what, dump["scene"]))
        n = named(dump)
        for name in ("bird", "globe", "text", "bg1", "bg2", "touch", "score_text", "pause") + tuple(
                "cloud_%d" % i for i in range(1, 9)):
            if name not in n:
                faults.append("%s: no %s" % (what, name))
    # The tap sent the bird round the globe clockwise: from the top it moves right and down.
    at = lambda dump: next(((b["x"], b["y"]) for b in named(dump).get("bird", []) if "x" in b), None)
    a, b = at(start), at(flying)
    if a is None or b is None or not (b[0] > a[0] + 20 and b[1] > a[1] + 5):
        faults.append("flying: the bird did not go clockwise round the globe (%r, then %r)" % (a, b))
    if not any(s.get("visible") for s in named(flying).get("seed_1", [])):
        faults.append("flying: no seed_1 ahead of the bird")
    n_end = named(end)
    for button in ("home", "restart"):
        if not any(b.get("visible") for b in n_end.get(button, [])):
            faults.append("end: no %s button on the result" % button)
    if home["scene"] != "minigame_choose_menu":
        faults.append("home: scene %s, not the choice of games" % home["scene"])
    check_paid_for_score(faults, d, "minigame_globe_trotters", start, home, 0.5)
    sys.exit(report(faults, count=False, prefix="FAULT: "))


if __name__ == "__main__":
    main()
