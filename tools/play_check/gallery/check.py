#!/usr/bin/env python3
"""Checks the gallery script's dumps and files: the room's frames, door and pet; the board's
canvas and exit button; the stroke saved as slot 4's first version, listed in the file list."""
import json
import os
import sys

run, docs = sys.argv[1], sys.argv[2]


def names(path, only_shown=True):
    out = set()

    def walk(n, shown):
        shown = shown and ((n["visible"] and n["alpha"] > 0) or not only_shown)
        if shown:
            out.add(n["name"])
        for c in n.get("children", []):
            walk(c, shown)
    walk(json.load(open(os.path.join(run, path)))["tree"], True)
    return out


room = names("gallery_room.json")
for n in ["painting_%d" % i for i in range(1, 6)] + ["door_left", "character"]:
    assert n in room, "the gallery shows no " + n
board = json.load(open(os.path.join(run, "gallery_board.json")))
assert board["overlay"] == "home_gallery_drawing", board["overlay"]
shown = names("gallery_board.json", False)  # the stroke catcher is invisible
for n in ["canvas", "exit_button", "undo", "clear", "pencil", "rubber", "marker", "brush_star", "brush_heart", "brush_dog",
          "colors_button", "stickers_button", "swatch_1", "swatch_30"]:
    assert n in shown, "the board shows no " + n
listed = json.load(open(os.path.join(docs, "gallery_snapshots")))
assert listed[:5] == [0, 0, 0, 1, 0], listed
picture = os.path.join(docs, "gallery_snapshot_4_1.png")
assert os.path.getsize(picture) > 1000, "the painting was not written"
after = json.load(open(os.path.join(run, "gallery_after.json")))
assert after["overlay"] is None, after["overlay"]
print("gallery script: ok")
