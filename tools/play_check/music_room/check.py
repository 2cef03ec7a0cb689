#!/usr/bin/env python3
"""Checks the music room script's dumps: the room's instruments and pet; the key played from the
opened piano; the song controls once the piano plays; hints in the learn mode; the kit's pads;
and the outdoor land after the home button."""
import json
import os
import sys

run = sys.argv[1]


def load(name):
    return json.load(open(os.path.join(run, name)))


def shown(path):
    out = {}

    def walk(n, visible):
        visible = visible and n["visible"] and n["alpha"] > 0
        if visible:
            out.setdefault(n["name"], n)
        for c in n.get("children", []):
            walk(c, visible)
    walk(load(path)["tree"], True)
    return out


room = shown("music_room.json")
for n in ["kit", "piano", "wall", "character", "home_button", "drums_play", "piano_play"]:
    assert n in room, "the room shows no " + n
for n in ["key_1", "pad_1", "piano_learn", "prev", "next"]:
    assert n not in room, n + " shows before anything was opened"
key = shown("music_key.json")
for i in range(1, 18):
    assert "key_%d" % i in key, "the piano shows no key_%d" % i
song = shown("music_song.json")
for n in ["piano_learn", "prev", "next", "song_dot_1"]:
    assert n in song, "a playing song shows no " + n
assert "drums_learn" not in song, "the drums' learn button shows while the drums are off"


def node(path, name):
    found = []

    def walk(n):
        if n["name"] == name:
            found.append(n)
        for c in n.get("children", []):
            walk(c)
    walk(load(path)["tree"])
    assert found, "no " + name + " in " + path
    return found[0]


def hinted(path, key):
    hand = node(path, key)["children"][2]
    return hand["visible"] and hand["alpha"] > 0


assert load("music_room.json")["pet"]["sequence"] == "music_room", load("music_room.json")["pet"]
assert load("music_key.json")["pet"]["sequence"] == "conducting_start", "the pet does not conduct after a key"
learn = shown("music_learn.json")
assert "drums_learn" not in learn
assert hinted("music_learn.json", "key_3"), "the learn mode shows no hint on the song's first key"
assert [k for k in range(1, 18) if hinted("music_learn.json", "key_%d" % k)] == [3]
kit = shown("music_kit.json")
for i in range(1, 9):
    assert "pad_%d" % i in kit, "the kit shows no pad_%d" % i
after = load("music_after.json")
assert after.get("scene") == "home_tolvyland", after.get("scene")
print("music room script: ok")
