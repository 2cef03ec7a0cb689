#!/usr/bin/env python3
"""Checks the dumps of the moto racer's script: check.py DIR (the documents in DIR/moto_docs)."""
import os
import re
import sys

from play_check import expect_names, loader, named, paid_for_score, report


def newest_hill(n):
    return max([int(m.group(1)) for k in n for m in [re.match(r"hill_(\d+)$", k)] if m] or [0])


def main(d):
    faults = []
    load = loader(d)
    start, jump, gas, end = load("moto_start.json"), load("moto_jump.json"), load("moto_gas.json"), load("moto_end.json")
    expect_names(faults, "moto", "minigame_moto_racer", ((start, "start"), (jump, "jump"), (gas, "gas")),
                 ("car", "body_group", "body", "body_front", "shock_base_1", "shock_base_2", "wheel_1", "wheel_2",
                  "direction_light", "back_light", "front_light", "tolvy", "pedals_ui", "lever_left", "lever_right",
                  "speed_indicator", "jump_front", "gas_pedal_touch", "break_pedal_touch", "rect_20", "poly_20", "top_20",
                  "rect_360", "bar_fill", "pause"))
    # The road and the background recycle their pieces: some hill and some land strip always show.
    for dump, when in ((start, "start"), (jump, "jump"), (gas, "gas")):
        n = named(dump)
        for prefix in ("hill_", "bg_land_", "bg_hill_"):
            if not any(re.match(prefix + r"\d+$", k) for k in n):
                faults.append("moto %s: no %s<n>" % (when, prefix))
    body = lambda dump: named(dump)["body_group"][0]
    if "body_group" in named(start) and "body_group" in named(jump):
        if body(jump)["y"] > body(start)["y"] - 5:
            faults.append("moto: the jump did not lift the scooter (y %r to %r)" % (body(start)["y"], body(jump)["y"]))
    if newest_hill(named(gas)) <= newest_hill(named(start)):
        faults.append("moto: holding the gas brought no new hill (%d, then %d)" % (newest_hill(named(start)), newest_hill(named(gas))))
    if "game_over_panel" not in named(end):
        faults.append("moto: no results after the pause panel's end")
    paid_for_score(faults, "moto", os.path.join(d, "moto_docs", "scores.dat"), "minigame_moto_racer", start, end, 0.65, missing_is_zero=True)
    return report(faults)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
