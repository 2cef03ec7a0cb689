#!/usr/bin/env python3
"""Plants the three plants of one recipe on the way from the house to the cauldron in the saved
game of the documents folder given, and marks them as just grown, so the land grows no others
on this visit: plants_on_the_way.py DOCUMENTS."""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "game", "testdata"))
from save_doc import edit_save  # noqa: E402

# Ingredients 26, 5 and 1 make potion 50; x is the place on the land, y the height above the
# table strip, as the land grows them.
PLANTS = [{"id": 26, "v_id": 1, "x": 799.0, "y": 66.0},
          {"id": 5, "v_id": 1, "x": 1110.0, "y": 64.0},
          {"id": 1, "v_id": 2, "x": 1210.0, "y": 63.0}]


def device_now(documents):
    """The device time the next run on the folder starts at: where the last one ended."""
    try:
        with open(os.path.join(documents, "headless_clock.json")) as f:
            return float(int(json.load(f)["device_seconds"]))
    except (OSError, ValueError, KeyError, TypeError):
        return float(int(time.time()))


def main(documents):
    now = device_now(documents)

    def plant(doc):
        game = doc.setdefault("game", {})
        game["ing_growing"] = PLANTS
        game["ing_latest_time"] = now
        game["ing_last_times"] = [now] * len(PLANTS)
        game["ing_grow_queue"] = []

    edit_save(documents, plant)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
