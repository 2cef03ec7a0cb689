#!/usr/bin/env python3
"""Checks the dumps of nightmare.script: check.py DIR."""
import sys

from play_check import check_paid_for_score, loader, named, report


def shown(dump, name):
    return [n for n in named(dump).get(name, []) if n.get("visible")]


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    start, swiped, end, home = (load("nightmare_%s.json" % k) for k in ("start", "swiped", "end", "home"))
    for dump, what in ((start, "start"), (swiped, "swiped")):
        if dump["scene"] != "minigame_nightmare":
            faults.append("%s: scene %s" % (what, dump["scene"]))
        n = named(dump)
        for name in ("tolvy", "van", "road_base_gr", "lane_1", "lane_2", "lane_3", "score_text", "bar_fill", "pause"):
            if name not in n:
                faults.append("%s: no %s" % (what, name))
        if any(m.get("visible") for m in n.get("main_interface", [])):
            faults.append("%s: the HUD shows over the dream" % what)
    # The swipe up put the pet into the top lane: it runs higher on the road than at the start.
    y = lambda dump: shown(dump, "tolvy")[0]["y"] if shown(dump, "tolvy") else None
    if y(start) is None or y(swiped) is None or not y(swiped) < y(start) - 20:
        faults.append("swiped: the pet did not move up a lane (%r, then %r)" % (y(start), y(swiped)))
    w = lambda dump: max([b["w"] for b in named(dump).get("bar_fill", [])] or [0])
    if not w(swiped) > w(start):
        faults.append("swiped: the progress bar did not grow (%r, then %r)" % (w(start), w(swiped)))
    n_end = named(end)
    if "game_over_panel" not in n_end:
        faults.append("end: no result panel after the catch")
    for button in ("restart", "leaderboards"):
        if any(b.get("visible") for b in n_end.get(button, [])):
            faults.append("end: the result offers %s" % button)
    if not shown(end, "home"):
        faults.append("end: no home button")
    if home["scene"] != "home_bedroom":
        faults.append("home: scene %s, not the bedroom" % home["scene"])
    if not any(m.get("visible") for m in named(home).get("main_interface", [])):
        faults.append("home: the HUD is not back")
    check_paid_for_score(faults, d, "minigame_nightmare", start, home, 0.5)
    sys.exit(report(faults, count=False, prefix="FAULT: "))


if __name__ == "__main__":
    main()
