#!/usr/bin/env python3
"""Checks the quit during a house-ad request: the game ended with status 0 (the runner stops
on any other), and the house ads had started (their cache folder stands) but had no answer yet
(no referrer mark, no template)."""
import os
import sys

from play_check import report

run = sys.argv[1]
docs = os.path.join(run, "docs")
faults = []
if not os.path.isdir(os.path.join(docs, "xpcache")):
    faults.append("the house ads never started: no xpcache folder")
elif os.listdir(os.path.join(docs, "xpcache")):
    faults.append("the endpoint answered before the quit: %s" % os.listdir(os.path.join(docs, "xpcache")))
if os.path.exists(os.path.join(docs, "lab_ref.json")):
    faults.append("the referrer check was answered before the quit")
if not os.path.exists(os.path.join(run, "waiting.json")):
    faults.append("the run did not reach its dump")
sys.exit(report(faults))
