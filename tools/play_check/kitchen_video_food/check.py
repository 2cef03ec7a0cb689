#!/usr/bin/env python3
"""Checks the video food box: the full-screen ad stood while its video played, the ironSource
stand-in network was asked to show two rewarded videos, and the owned food rose by one unit in
all (the video watched to its end), not two (the second was closed before its end)."""
import json
import os
import sys

from play_check import loader, report, shown_names

run = sys.argv[1]
load = loader(run)
faults = []


def food(folder):
    with open(os.path.join(run, folder, "lib_stats_owned.json")) as f:
        return {k: v.get("qty", 0) for k, v in json.load(f).get("food", {}).items()}


for name in ("playing.json", "second.json"):
    if "ad_fullscreen" not in shown_names(load(name)["tree"]):
        faults.append("%s: no ad_fullscreen shown" % name)
for name in ("watched.json", "closed.json"):
    if "ad_fullscreen" in shown_names(load(name)["tree"]):
        faults.append("%s: the ad is still up" % name)
network = os.path.join(run, "docs", "stand_ins", "ad_network_ironsource.json")
shows = [c for c in json.load(open(network)).get("calls", []) if c["method"] == "show_rewarded"] if os.path.exists(network) else []
if len(shows) != 2:
    faults.append("the ironSource stand-in network showed %d rewarded videos, not 2" % len(shows))
before, after = food("before"), food("docs")
gained = {k: after.get(k, 0) - before.get(k, 0) for k in set(before) | set(after) if after.get(k, 0) != before.get(k, 0)}
if sorted(gained.values()) != [1]:
    faults.append("the owned food changed by %s, not one unit of one food" % gained)
sys.exit(report(faults))
