#!/usr/bin/env python3
"""Reads the dumps of cooking_pancakes.script (in the folder given) and says what is wrong with them."""
import json
import os
import sys


def nodes(tree, out):
    out.setdefault(tree["name"], []).append(tree)
    for child in tree.get("children", []):
        nodes(child, out)
    return out


def main(folder):
    faults = []
    load = lambda name: json.load(open(os.path.join(folder, name)))
    start, cooker, toppings, back = (load("pancakes-start.json"), load("pancakes-cooker.json"),
                                     load("pancakes-toppings.json"), load("pancakes-kitchen-after.json"))
    if start["scene"] != "cooking_pancakes":
        faults.append("the cooking box did not open cooking_pancakes")
    seen = nodes(start["tree"], {})
    for name in ("flour", "milk", "bowl", "whisk", "eggs", "egg_1", "egg_2", "on_off", "pan", "plate", "chocolate",
                 "fruit", "jam", "nutella", "cream", "jam_spoon", "nutella_spoon", "bowl_flour_1", "milk_item_off",
                 "milk_item_empty", "exit", "next", "worktop"):
        if name not in seen:
            faults.append("no " + name + " at the start")
    if cooker["scene"] != "cooking_pancakes" or "mix_flour_10" not in nodes(cooker["tree"], {}):
        faults.append("the batter was not stirred to the end (no tenth flour spot)")
    top = nodes(toppings["tree"], {})
    if "topping_1" not in top:
        faults.append("no jam on the pancake")
    if not any(n["visible"] for n in top.get("next", [])):
        faults.append("the next button is not shown after the first dab")
    if back["scene"] != "home_kitchen":
        faults.append("the next button did not lead to home_kitchen")
    if back.get("stats", {}).get("game", {}).get("cooking_mng") != "pancake":
        faults.append("cooking_mng is not \"pancake\" in the kitchen")
    for f in faults:
        print("cooking_pancakes: " + f)
    print("cooking_pancakes: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
