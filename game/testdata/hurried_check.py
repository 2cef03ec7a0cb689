#!/usr/bin/env python3
"""Reads the dumps of the hurried_*.script runs (in the folder given), played with 5000 coins, 300
diamonds and level 10, and says what is wrong with them: a hurried finger (a tap every 250 ms)
spends nothing beyond what a first, rested tap bought and starts no video; after a rest of 2 s
one tap pays exactly one price."""
import glob
import os
import sys

from dump_check import loader, names, report


def purse(dump):
    s = dump["stats"]["stats"]
    return s["coins"], s["diamonds"]


def change(a, b):
    (c0, d0), (c1, d1) = purse(a), purse(b)
    return c1 - c0, d1 - d0


def main(folder):
    faults = []
    load = loader(folder)

    def three(place):
        return [load("hurried_%s_%s.json" % (place, n)) for n in ("open", "tapped", "rested")]

    # The exchange and the food price: the first tap comes 3 s after the shop opened (rested), the
    # 19 after it in the rhythm buy nothing.
    opened, tapped, rested = three("exchange")
    if purse(opened) != (5000, 300):
        faults.append("the exchange did not open with 5000 coins and 300 diamonds: %s" % (purse(opened),))
    if change(opened, tapped) != (1000, -10):
        faults.append("20 hurried taps on the exchange tile changed coins and diamonds by %s, not one exchange"
                      % (change(opened, tapped),))
    if change(tapped, rested) != (1000, -10):
        faults.append("a rested tap on the exchange tile changed coins and diamonds by %s" % (change(tapped, rested),))
    opened, tapped, rested = three("food")
    first, again = change(opened, tapped), change(tapped, rested)
    if first[1] != 0 or first[0] >= 0 or again != first:
        faults.append("the food price: 20 hurried taps spent %s, a rested tap %s (one price each)" % (first, again))
    # The wardrobe's buy pill and the editor's price: every tap of the rhythm comes 250 ms after
    # another touch, and buys nothing.
    for place in ("wardrobe", "editor"):
        opened, tapped, rested = three(place)
        if change(opened, tapped) != (0, 0):
            faults.append("hurried taps in the %s spent %s" % (place, change(opened, tapped)))
        paid = change(tapped, rested)
        if not (paid[0] < 0 and paid[1] == 0) and not (paid[1] < 0 and paid[0] == 0):
            faults.append("a rested tap in the %s paid %s, not one price" % (place, paid))
    # Archer: no video plays while the finger taps; the game-over box offers the double coins.
    dumps = sorted(glob.glob(os.path.join(folder, "hurried_archer_[0-9]*.json")))
    if not dumps:
        faults.append("no dumps of archer")
    for path in dumps:
        if "ad_fullscreen" in names(load(os.path.basename(path))["tree"]):
            faults.append("a video played under the hurried finger (%s)" % os.path.basename(path))
            break
    if dumps and "double_coins_button" not in names(load(os.path.basename(dumps[-1]))["tree"]):
        faults.append("archer's game-over box offers no double coins")
    if "ad_fullscreen" not in names(load("hurried_archer_rested.json")["tree"]):
        faults.append("a rested tap on the double coins started no video")
    return report(faults)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
