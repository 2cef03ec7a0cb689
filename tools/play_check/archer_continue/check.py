#!/usr/bin/env python3
"""Checks the archer tapped every 250 ms at its shooting spot: check.py DIR.

rhythm_NNN.json, a dump each second of 120 s of taps: not one diamond may go, though the
continue offers open under the taps; the offer's clock runs out and the game ends.
rest_open.json, rest_paid.json: the same play until the first offer shows, then a rest of 2 s
and one tap on the offer's price, which pays exactly that price and plays on."""
import glob
import json
import os
import sys

from play_check import nodes, report, shown_names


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


def offer_open(dump):
    return dump["scene"] == "minigame_archer" and "continue_popup" in shown_names(dump["tree"])


def main():
    d = sys.argv[1]
    faults = []
    dumps = [json.load(open(f)) for f in sorted(glob.glob(os.path.join(d, "rhythm_*.json")))]
    if len(dumps) != 120:
        return report(["%d rhythm dumps, 120 wanted" % len(dumps)], count=False)
    start = diamonds(dumps[0])
    offers = sum(1 for i, dump in enumerate(dumps) if offer_open(dump) and (i == 0 or not offer_open(dumps[i - 1])))
    spent = [(dump["time_ms"], diamonds(dump)) for dump in dumps if diamonds(dump) != start]
    if not offers:
        faults.append("no continue offer opened under the taps")
    if spent:
        faults.append("diamonds went %r -> %r at %d ms, under taps every 250 ms" % (start, spent[0][1], spent[0][0]))
    if not any("game_over_panel" in shown_names(dump["tree"]) for dump in dumps):
        faults.append("the game never ended: no game-over panel after the offers' clocks ran out")
    print("rhythm: %d offers, diamonds %r from first to last" % (offers, start))

    load = lambda name: json.load(open(os.path.join(d, name)))
    opened, paid = load("rest_open.json"), load("rest_paid.json")
    if not offer_open(opened):
        faults.append("rest_open.json: the first offer is not shown when the rest begins")
    price = price_shown(opened)
    before, after = diamonds(opened), diamonds(paid)
    if price is None:
        faults.append("rest_open.json: the offer's price pill shows no price")
    elif before - after != price:
        faults.append("after a rest one tap on the price spent %r diamonds (%r -> %r), its price is %d"
                      % (before - after, before, after, price))
    if offer_open(paid):
        faults.append("rest_paid.json: the offer is still shown after it was paid")
    print("rest: price %r, diamonds %r -> %r" % (price, before, after))
    return report(faults, count=False)


if __name__ == "__main__":
    sys.exit(main())
