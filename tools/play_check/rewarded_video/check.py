#!/usr/bin/env python3
"""Checks the rewarded-video run: the full-screen ad stood while the video played, the coins
went up by the reward once, and the ironSource adapter's stand-in network (not the simulated
network the core falls back on) loaded and showed it."""
import json
import os
import sys

from play_check import coins, loader, report, shown_names

run = sys.argv[1]
load = loader(run)
faults = []
before, playing, after = load("before.json"), load("playing.json"), load("after.json")
if "ad_fullscreen" not in shown_names(playing["tree"]):
    faults.append("playing: no ad_fullscreen shown")
if "ad_fullscreen" in shown_names(after["tree"]):
    faults.append("after: the ad is still up")
if coins(after) - coins(before) != 25:
    faults.append("coins went from %s to %s, not up by 25" % (coins(before), coins(after)))
docs = os.path.join(run, "docs", "stand_ins")
network = os.path.join(docs, "ad_network_ironsource.json")
if not os.path.exists(network):
    faults.append("the ironSource stand-in network kept no calls")
else:
    methods = [c["method"] for c in json.load(open(network)).get("calls", [])]
    for m in ("init", "load_rewarded_video", "show_rewarded"):
        if m not in methods:
            faults.append("the ironSource stand-in network was never asked %s" % m)
if os.path.exists(os.path.join(docs, "lib_ads_ironsource.json")):
    faults.append("the simulated network served ironSource in place of its adapter")
sys.exit(report(faults))
