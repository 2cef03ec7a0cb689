#!/usr/bin/env python3
"""Checks the consent-notice run: while the strip stands it is shown and no banner is; once it
has gone the banner is back; and the parental gate opened over the room with the banner up
has its title and close control clear of the banner."""
import json
import os
import sys

from play_check import loader, overlap, report, shown_nodes

run = sys.argv[1]
load = loader(run)


def first(dump, name):
    return next((n for n in shown_nodes(dump["tree"]) if n["name"] == name), None)


faults = []
up, gone, gate = load("strip_up.json"), load("strip_gone.json"), load("gate_banner.json")
if not first(up, "gdpr_notice"):
    faults.append("strip_up: no gdpr_notice shown")
if first(up, "ad_banner"):
    faults.append("strip_up: the banner is shown with the strip")
if first(gone, "gdpr_notice"):
    faults.append("strip_gone: the strip is still shown")
if not first(gone, "ad_banner"):
    faults.append("strip_gone: the banner did not come back")
banner = first(gate, "ad_banner")
if not first(gate, "parental_gate"):
    faults.append("gate_banner: no parental gate")
elif not banner:
    faults.append("gate_banner: no banner over the room")
else:
    for name in ("gate_panel", "gate_parents", "gate_close", "gate_cancel"):
        n = first(gate, name)
        if n and overlap(n, banner):
            faults.append("gate_banner: %s lies under the banner" % name)
sys.exit(report(faults))
