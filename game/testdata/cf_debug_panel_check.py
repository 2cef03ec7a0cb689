#!/usr/bin/env python3
"""Reads the dumps of cf_debug_panel.script and cf_debug_none.script (in the folder given) and
says what is wrong with them."""
import sys

from dump_check import loader, names, report


def find(tree, name):
    if tree["name"] == name:
        return tree
    for child in tree.get("children", []):
        hit = find(child, name)
        if hit:
            return hit
    return None


def main(folder):
    faults = []
    load = loader(folder)
    closed, opened, money, langtest, back, interface, none = (
        load("cf_debug_%s.json" % n) for n in ("closed", "open", "money", "langtest", "back", "interface", "none"))
    for label, dump in (("closed", closed), ("open", opened)):
        seen = names(dump["tree"])
        for n in ("cf_debug_panel", "handle", "frame", "money_inc"):
            if n not in seen:
                faults.append("the %s dump has no %s" % (label, n))
    p_closed, p_open = find(closed["tree"], "cf_debug_panel"), find(opened["tree"], "cf_debug_panel")
    if p_closed and p_open and not p_open["x"] < p_closed["x"]:
        faults.append("the handle's tap did not slide the panel in (x %s, then %s)" % (p_closed["x"], p_open["x"]))
    gained = money["stats"]["stats"]["coins"] - opened["stats"]["stats"]["coins"]
    if gained != 1000:
        faults.append("\"Give money\" gave %s coins, not 1000" % gained)
    if langtest["scene"] != "language_test":
        faults.append("\"Language test\" opened %s, not the language test" % langtest["scene"])
    if back["scene"] != "home_livingroom":
        faults.append("a second \"Language test\" went to %s, not back to the living room" % back["scene"])
    hud, handle = find(interface["tree"], "main_interface"), find(interface["tree"], "handle")
    if hud and hud.get("visible", True):
        faults.append("\"Interface\" left the HUD visible")
    if handle and handle.get("visible", True):
        faults.append("\"Interface\" left the handle visible")
    if "cf_debug_panel" in names(none["tree"]):
        faults.append("a run without cf_debug has a cheat panel")
    return report(faults)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
