#!/usr/bin/env python3
"""Checks the archer tapped every 250 ms: check.py DIR (the dumps tap_NNN.json).

Each continue offer counts from the first dump that shows it. No diamond may go in its first
1.5 s, the taps under the finger notwithstanding; the first diamonds that go after that are
the offer's price, which the offer's price pill shows. Two offers at least must open."""
import glob
import os
import sys

from play_check import nodes, report, shown_names

GUARD_MS = 1500


def diamonds(dump):
    return dump["stats"].get("stats", {}).get("diamonds", dump["stats"].get("diamonds"))


def price_shown(dump):
    """The number the offer's price pill shows, or None."""
    for n in nodes(dump["tree"]):
        if n.get("name") == "use_diamonds":
            for t in nodes(n):
                text = (t.get("text") or "").strip()
                if text.isdigit():
                    return int(text)
    return None


def main():
    import json
    d = sys.argv[1]
    files = sorted(glob.glob(os.path.join(d, "tap_*.json")))
    dumps = [json.load(open(f)) for f in files]
    faults = []
    if not dumps:
        return report(["no dumps"], count=False)
    offers = []  # (opened at, diamonds before, price, index of the opening dump)
    was_open = False
    for i, dump in enumerate(dumps):
        is_open = dump["scene"] == "minigame_archer" and "continue_popup" in shown_names(dump["tree"])
        if is_open and not was_open:
            before = diamonds(dumps[i - 1]) if i else diamonds(dump)
            offers.append((dump["time_ms"], before, price_shown(dump), i))
        was_open = is_open
    if len(offers) < 2:
        faults.append("%d continue offers in %d taps, two game overs wanted" % (len(offers), len(dumps)))
    for k, (opened, before, price, start) in enumerate(offers, 1):
        if diamonds(dumps[start]) != before:
            faults.append("offer %d: the diamonds went %r -> %r as it opened" % (k, before, diamonds(dumps[start])))
        spent_at = None
        for dump in dumps[start:]:
            if diamonds(dump) != before:
                spent_at = dump
                break
        if spent_at is None:
            # The diamonds may run short of a later offer's price; the first two must be paid.
            if k <= 2 or (price is not None and before >= price):
                faults.append("offer %d (price %r): no tap after its guard spent a diamond" % (k, price))
            continue
        # The dumps come 250 ms after each tap: a tap spent at dump time t was made at t - 250.
        tapped = spent_at["time_ms"] - 250
        if tapped - opened < GUARD_MS - 250:
            faults.append("offer %d: diamonds spent %d ms after it showed, within its guard" % (k, tapped - opened))
        if price is None:
            faults.append("offer %d: its price pill shows no price" % k)
        elif before - diamonds(spent_at) != price:
            faults.append("offer %d: %r diamonds spent, its price is %d" % (k, before - diamonds(spent_at), price))
        print("offer %d: shown at %d ms, price %r, spent %r at %d ms" %
              (k, opened, price, before - diamonds(spent_at), spent_at["time_ms"]))
    return report(faults, count=False)


if __name__ == "__main__":
    sys.exit(main())
