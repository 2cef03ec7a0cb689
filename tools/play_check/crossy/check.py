#!/usr/bin/env python3
"""Checks the dumps of crossy.script: check.py DIR."""
import json
import math
import os
import sys

from play_check import loader, named, report


def main():
    d = sys.argv[1]
    faults = []
    load = loader(d)
    start, hopped, end, home = (load("crossy_%s.json" % k) for k in ("start", "hopped", "end", "home"))
    for dump, what in ((start, "start"), (hopped, "hopped")):
        if dump["scene"] != "minigame_crossy":
            faults.append("%s: scene %s" % (what, dump["scene"]))
        n = named(dump)
        for name in ("player", "player_sprite", "background", "background_fill_1", "lanes", "lane_5", "score_text", "pause"):
            if name not in n:
                faults.append("%s: no %s" % (what, name))
    # Four hops over the bare rows: the pet stands 160 units further up its field, less the scroll;
    # the upright view shows the field's up as the screen's up.
    y = lambda dump: (named(dump).get("player") or [{}])[0].get("y")
    if y(start) is None or y(hopped) is None or not 60 < y(start) - y(hopped) <= 160:
        faults.append("hopped: the pet did not hop four rows up (%r, then %r)" % (y(start), y(hopped)))
    if "game_over_panel" not in named(end):
        faults.append("end: no result panel after ending the game")
    scores = os.path.join(d, "saved", "scores.dat")
    score = None
    if os.path.exists(scores):
        try:
            score = json.load(open(scores)).get("minigame_crossy")
        except ValueError:
            pass
    if score != 4:
        faults.append("scores.dat holds %r for crossy, not 4" % score)
    coins = lambda dump: dump["stats"].get("stats", {}).get("coins", 0)
    want = math.floor(4 * 1.1 / (250 / 11))
    if coins(home) - coins(start) != want:
        faults.append("home: coins grew by %r, not %r" % (coins(home) - coins(start), want))
    stats = os.path.join(d, "saved", "crossy_stats")
    try:
        record = json.load(open(stats))
    except (OSError, ValueError) as e:
        record = None
        faults.append("no readable crossy_stats: %s" % e)
    if record is not None and (record.get("best") != 4 or record.get("last") != 4):
        faults.append("crossy_stats is %r, not best 4 and last 4" % record)
    if home["scene"] == "minigame_crossy":
        faults.append("home: still in crossy")
    sys.exit(report(faults, count=False, prefix="FAULT: "))


if __name__ == "__main__":
    main()
