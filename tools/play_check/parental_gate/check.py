#!/usr/bin/env python3
"""Checks the dumps of parental_gate.script: check.py DIR (the dumps' folder)."""
import re
import sys

from play_check import loader, named, report


def main():
    load = loader(sys.argv[1])
    faults = []
    opened = named(load("gate_open.json"))
    if "parental_gate" not in opened:
        faults.append("an icon opened no gate")
    else:
        for key in ["gate_key_%d" % d for d in range(10)] + ["gate_key_back", "gate_cancel", "gate_continue", "gate_close"]:
            if key not in opened:
                faults.append("the gate has no " + key)
        text = opened.get("gate_question", [{}])[0].get("text", "")
        m = re.fullmatch(r"(\d+) \+ (\d+) = ", text)
        if not m:
            faults.append("the question reads %r" % text)
        else:
            a, b = int(m.group(1)), int(m.group(2))
            s = a + b
            if not (15 <= s <= 99 and s % 10 > 1 and b >= 1 and a % 10 < s % 10 and a % 10 != 0):
                faults.append("the question %d + %d breaks the rule" % (a, b))
        panel = opened["gate_panel"][0]
        shaking = named(load("gate_shaking.json")).get("gate_panel", [{}])[0]
        if abs(shaking.get("x", panel["x"]) - panel["x"]) < 0.5:
            faults.append("a wrong answer did not shake the dialog")
        after = named(load("gate_after_shake.json"))
        if "parental_gate" not in after:
            faults.append("a wrong answer closed the gate")
        elif abs(after["gate_panel"][0]["x"] - panel["x"]) > 0.01:
            faults.append("the shake did not end at the centre")
        elif after.get("gate_input", [{}])[0].get("text", "x") != "":
            faults.append("the typed digits were not cleared after the shake")
    closed = load("gate_closed.json")
    if "parental_gate" in named(closed):
        faults.append("the back key did not close the gate")
    if closed["scene"] != "minigame_crosspromo_menu":
        faults.append("the back key reached the screen below: now in %s" % closed["scene"])
    cancelled = load("gate_cancelled.json")
    if "parental_gate" in named(cancelled) or cancelled["scene"] != "minigame_crosspromo_menu":
        faults.append("Cancel did not close the gate over the screen")
    return report(faults, prefix="parental gate: ")


if __name__ == "__main__":
    sys.exit(main())
