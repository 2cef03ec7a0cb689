#!/usr/bin/env python3
"""Reads the dumps of shop_potions.script (folder given first) and the documents folder after it
(second), and says what is wrong with them."""
import json
import os
import sys

from dump_check import closed_faults, loader, names, report


def main(folder, documents):
    faults = []
    load = loader(folder)
    opened, bought, closed = (load("potions_%s.json" % n) for n in ("open", "bought", "closed"))
    if opened["overlay"] != "shop_potions":
        faults.append("the potion shop is not open over the room")
    seen = names(opened["tree"])
    for name in ["potion_big_%d" % k for k in range(1, 5)] + ["potion_big_1_price"]:
        if name not in seen:
            faults.append("no " + name + " on the shelves")
    before, after = opened["stats"]["stats"], bought["stats"]["stats"]
    spent = (before["coins"] - after["coins"]) + (before["diamonds"] - after["diamonds"])
    if spent <= 0:
        faults.append("buying potion_big_1 cost nothing")
    owned = json.load(open(os.path.join(documents, "lib_stats_owned.json")))
    if owned.get("food", {}).get("1", {}).get("qty", 0) < 2:
        faults.append("the bought potion is not in the bag: %s" % owned.get("food", {}).get("1"))
    return report(faults + closed_faults(closed))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
