#!/usr/bin/env python3
"""Checks bubble.script's dumps in the folder given: the piano wish shown over the living room,
the music room opened by its bubble without the HUD, and the land after it with the HUD shown."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from play_check import loader, need_shown, shown_names  # noqa: E402

HUD = ["main_interface", "status"]


def main(folder):
    load = loader(folder)
    faults = []
    wish, music, after = load("wish.json"), load("music.json"), load("after.json")
    if wish["scene"] != "home_livingroom":
        faults.append("the wish was made in %s" % wish["scene"])
    wishes = sorted(n for n in shown_names(wish["tree"]) if n.startswith("bubble_"))
    if wishes != ["bubble_piano"]:
        faults.append("the phone call ended in %s, not the piano's wish (the seed no longer gives it)" % wishes)
    need_shown(faults, wish, "wish", HUD)
    if music["scene"] != "music_room":
        faults.append("the bubble opened %s" % music["scene"])
    need_shown(faults, music, "music room", ["kit", "piano", "home_button"])
    if "status" in shown_names(music["tree"]):
        faults.append("the HUD shows in the music room")
    if after["scene"] != "home_tolvyland":
        faults.append("the music room's home button led to %s" % after["scene"])
    need_shown(faults, after, "after", HUD)
    for f in faults:
        print("music_room_bubble:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
