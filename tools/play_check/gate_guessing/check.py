#!/usr/bin/env python3
"""Checks the dumps of gate_guessing.script: check.py DIR (the dumps' folder)."""
import os
import re
import sys

from play_check import loader, named, report


def main():
    folder = sys.argv[1]
    load = loader(folder)
    faults = []
    names = sorted(n for n in os.listdir(folder) if re.fullmatch(r"guess_\d+\.json", n))
    if len(names) < 8:
        return report(["only %d dumps of the guessing" % len(names)], prefix="gate guessing: ")
    tries, rounds, shown = [], [], 0
    for name in names:
        dump = load(name)
        record = dump["stats"].get("game", {}).get("parental_gate", {})
        tries.append(record.get("tries", 0))
        rounds.append(record.get("rounds", 0))
        wait = named(dump).get("gate_wait", [{}])[0]
        if wait.get("visible", True) and re.search(r"\d+:\d\d$", wait.get("text", "")):
            shown += 1
    if any(b < a for a, b in zip(tries, tries[1:])):
        faults.append("a guess passed the gate (the answers counted fell: %s)" % tries)
    if tries[-1] > 12:
        faults.append("%d answers were taken in four minutes, more than 12" % tries[-1])
    if tries[-1] < 2 * 3:
        faults.append("only %d answers were taken: the guessing did not reach the gate" % tries[-1])
    if rounds[-1] < 2:
        faults.append("the gate was shut %d times, not after each round of three" % rounds[-1])
    if not shown:
        faults.append("no dump shows the gate's wait")
    return report(faults, prefix="gate guessing: ")


if __name__ == "__main__":
    sys.exit(main())
