#!/usr/bin/env python3
"""Checks the dumps of settings_overlay.script and the reminders' stand-in file in the folder given:
the overlay drawn with its controls, and the reminders switched off (cancelled, nothing scheduled)
and on again (a new series)."""
import os
import sys

from play_check import loader, need_shown, report


def main(folder):
    faults = []
    load = loader(folder)
    need_shown(faults, load("settings_open.json"), "opened",
               ["settings_overlay", "settings_frame", "sound", "music", "notifications", "slider_sound",
                "slider_music", "language_frame", "ui_mg_cancel"])
    for dump in ("settings_off.json", "settings_on.json"):
        if load(dump).get("overlay") != "scene_settings":
            faults.append("%s: the overlay is not open" % dump)
    if load(os.path.join("docs", "session.dat")).get("notifications") is not True:
        faults.append("the session's notifications is not on at the end")
    state = load(os.path.join("docs", "stand_ins", "notifications.json"))
    methods = [c["method"] for c in state.get("calls", [])]
    cancels = [i for i, m in enumerate(methods) if m == "cancel_all"]
    if len(cancels) < 2:
        faults.append("the reminders were cancelled %d times" % len(cancels))
    else:
        after = methods[cancels[-1] + 1:].count("schedule_notification")
        if after == 0 or after != len(state.get("scheduled", [])):
            faults.append("%d reminders scheduled after the last cancel, %d listed" % (after, len(state.get("scheduled", []))))
        # Switched off: cancelled, and nothing scheduled until it is switched on again.
        if "schedule_notification" in methods[cancels[-2] + 1:cancels[-1]]:
            faults.append("switching the reminders off did not cancel them: %s" % methods[-20:])
    if not os.path.exists(os.path.join(folder, "settings.png")):
        faults.append("no screenshot")
    return report(faults, count=False, prefix="settings_overlay: ")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
