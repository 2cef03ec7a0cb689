#!/usr/bin/env python3
"""Reads the final dump and log of treatment room end scripts: treatment_room_ends_check.py FOLDER
[ROOM...]. Each room must be back from its game with the finished dialog up, and its end clip
must have called back (no fallback line in the log)."""
import json
import os
import sys

from treatment_rooms_check import names

ROOMS = {"fleas": "hospital_fleas_room", "leg": "hospital_leg_room", "stomach": "hospital_stomach_room",
         "wound": "hospital_wound_room"}


def main(folder, rooms):
    faults = []
    for room in rooms:
        scene = ROOMS[room]
        try:
            dump = json.load(open(os.path.join(folder, "treatment-%s-end.json" % room)))
        except (OSError, ValueError) as e:
            faults.append("%s: no final dump (%s)" % (room, e))
            continue
        if dump["scene"] != scene or dump["overlay"] is not None:
            faults.append("%s: the game did not close back to its room" % room)
        if "game_finished_dialog" not in names(dump["tree"], set()):
            faults.append("%s: no finished dialog after the end clip" % room)
        with open(os.path.join(folder, "treatment-%s-end.log" % room)) as f:
            if "gave no end in time" in f.read():
                faults.append("%s: the end clip's callback did not come, the fallback went on" % room)
    for f in faults:
        print("treatment room ends: " + f)
    print("treatment room ends: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:] or list(ROOMS)))
