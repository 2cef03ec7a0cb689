#!/usr/bin/env python3
"""Reads the dumps of shop_inapps.script (in the folder given), played with 20 diamonds, and says
what is wrong with them."""
import sys

from dump_check import closed_faults, loader, report


def main(folder):
    faults = []
    load = loader(folder)
    opened, exchanged, closed = (load("inapps_%s.json" % n) for n in ("open", "exchanged", "closed"))
    if opened["overlay"] != "shop_inapps":
        faults.append("the exchange shop is not open over the room")
    before, after = opened["stats"]["stats"], exchanged["stats"]["stats"]
    if before["diamonds"] != 20:
        faults.append("the game did not start with the 20 diamonds given: %s" % before["diamonds"])
    if before["diamonds"] - after["diamonds"] != 10 or after["coins"] - before["coins"] != 1000:
        faults.append("the exchange gave %s coins for %s diamonds, not 1000 for 10"
                      % (after["coins"] - before["coins"], before["diamonds"] - after["diamonds"]))
    return report(faults + closed_faults(closed))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
