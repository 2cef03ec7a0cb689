#!/usr/bin/env python3
"""Checks the dumps of settings_overlay.script and the reminders' stand-in file in the folder given."""
import json
import os
import sys


def nodes(tree):
    yield tree
    for c in tree.get("children") or []:
        yield from nodes(c)


def shown(doc, name):
    return [n for n in nodes(doc["tree"]) if n.get("name") == name and n.get("visible")]


def main(folder):
    faults = []
    opened = json.load(open(os.path.join(folder, "settings_open.json")))
    for n in ("settings_overlay", "settings_frame", "sound", "music", "notifications", "slider_sound",
              "slider_music", "language_frame", "ui_mg_cancel"):
        if not shown(opened, n):
            faults.append("%s is not shown" % n)
    for dump in ("settings_off.json", "settings_on.json"):
        if json.load(open(os.path.join(folder, dump))).get("overlay") != "scene_settings":
            faults.append("%s: the overlay is not open" % dump)
    session = json.load(open(os.path.join(folder, "docs", "session.dat")))
    if session.get("notifications") is not True:
        faults.append("the session's notifications is not on at the end")
    state = json.load(open(os.path.join(folder, "docs", "stand_ins", "notifications.json")))
    methods = [c["method"] for c in state.get("calls", [])]
    if "cancel_all" not in methods:
        faults.append("the reminders were never cancelled")
    else:
        cancels = [i for i, m in enumerate(methods) if m == "cancel_all"]
        after = methods[cancels[-1] + 1:].count("schedule_notification")
        if after != len(state.get("scheduled", [])) or after == 0:
            faults.append("%d reminders scheduled after the last cancel, %d listed" % (after, len(state.get("scheduled", []))))
        # Switched off: cancelled, and nothing scheduled until it is switched on again.
        if len(cancels) < 2 or "schedule_notification" in methods[cancels[-2] + 1:cancels[-1]]:
            faults.append("switching the reminders off did not cancel them: %s" % methods[-20:])
    if not os.path.exists(os.path.join(folder, "settings.png")):
        faults.append("no screenshot")
    for f in faults:
        print("settings_overlay: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
