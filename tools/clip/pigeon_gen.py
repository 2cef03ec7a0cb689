#!/usr/bin/env python3
"""Writes the land's wild birds' skeleton: one rig, six skins, and every clip the birds play.

    python3 tools/clip/pigeon_gen.py [--check]

The rig is a small bird seen from the side, facing left: a body on two legs, a head, a tail
and two wings that fold along the back and spread to fly. Skins "1".."6" dress it as a pigeon,
a sparrow, a tit, a seagull, a crow and a bat (the bat has no tail). Units are skeleton units
(four to a content unit), y up, the root at the feet. Every clip keys every bone the clips
move, so a clip never inherits the last one's pose. The output is committed; --check fails
when it is out of date. The drawings are written by tools/art/bird_art.py.
"""
import os
import sys

import generated
from generated import merge, move, rot, scale  # noqa: F401

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, 'assets', 'images', 'outside', 'pigeon')

BONES = [
    {'name': 'root'},
    {'name': 'leg_b', 'parent': 'root', 'x': 6, 'y': 16},
    {'name': 'leg_f', 'parent': 'root', 'x': -4, 'y': 16},
    {'name': 'body', 'parent': 'root', 'y': 36},
    {'name': 'tail', 'parent': 'body', 'x': 26, 'y': 6, 'rotation': 15},
    {'name': 'wing_b', 'parent': 'body', 'x': -8, 'y': 10, 'rotation': 6},
    {'name': 'head', 'parent': 'body', 'x': -26, 'y': 16},
    {'name': 'wing_f', 'parent': 'body', 'x': -10, 'y': 6},
]
# Slot, bone, attachment, tint (the far wing and leg are darker).
SLOTS = [
    ('leg_b', 'leg_b', 'leg', 'b4b4b4ff'),
    ('leg_f', 'leg_f', 'leg', None),
    ('tail', 'tail', 'tail', None),
    ('wing_b', 'wing_b', 'wing', 'a0a0a0ff'),
    ('body', 'body', 'body', None),
    ('head', 'head', 'head', None),
    ('wing_f', 'wing_f', 'wing', None),
]
# The picture of each attachment: (x, y, width, height) of its centre and size, by bone.
PARTS = {
    'leg': (0, -7, 8, 20),
    'tail': (14, 0, 32, 16),
    'wing': (20, -2, 50, 24),
    'body': (0, 0, 64, 42),
    'head': (-4, 6, 36, 34),
}
# Skin name, kind, the parts it draws and the sizes that differ from PARTS.
KINDS = [
    ('1', 'pigeon', {}),
    ('2', 'sparrow', {}),
    ('3', 'tit', {}),
    ('4', 'seagull', {'wing': (27, -2, 64, 24), 'tail': (15, 0, 34, 14), 'body': (0, 0, 70, 42)}),
    ('5', 'crow', {'head': (-6, 6, 40, 34), 'wing': (22, -2, 54, 24)}),
    ('6', 'bat', {'tail': None, 'wing': (22, -2, 60, 36), 'body': (0, 0, 48, 40), 'head': (-4, 8, 36, 40),
                  'leg': (0, -7, 8, 20)}),
]
MOVED = ('root', 'body', 'head', 'tail', 'wing_b', 'wing_f', 'leg_b', 'leg_f')


def clip(duration, bones):
    """Keys every moved bone: those the clip leaves out rest in their setup pose."""
    out = {}
    for b in MOVED:
        tl = dict(bones.get(b, {}))
        if 'rotate' not in tl:
            tl['rotate'] = [{'time': 0, 'angle': 0}, {'time': duration, 'angle': 0}]
        if 'translate' not in tl:
            tl['translate'] = [{'time': 0, 'x': 0, 'y': 0}, {'time': duration, 'x': 0, 'y': 0}]
        if 'scale' not in tl:
            tl['scale'] = [{'time': 0, 'x': 1, 'y': 1}, {'time': duration, 'x': 1, 'y': 1}]
        out[b] = tl
    return {'bones': out}


def flap_keys(period, flaps, up, down, phase=0.0, glide=0.0):
    """Wing angles of `flaps` beats of `period` seconds, then `glide` seconds held spread."""
    keys = []
    t = 0.0
    for _ in range(flaps):
        keys += [(round(t, 3), up + phase), (round(t + period / 2, 3), down + phase)]
        t += period
    keys.append((round(t, 3), up + phase))
    if glide:
        mid = (up + down) / 2 + phase
        keys += [(round(t + glide * 0.3, 3), mid), (round(t + glide * 0.7, 3), mid), (round(t + glide, 3), up + phase)]
        t += glide
    return keys, round(t, 3)


def bob_keys(period, flaps, lift, glide=0.0):
    keys = []
    t = 0.0
    for _ in range(flaps):
        keys += [(round(t, 3), 0, 0), (round(t + period / 2, 3), 0, lift)]
        t += period
    keys.append((round(t, 3), 0, 0))
    if glide:
        keys += [(round(t + glide / 2, 3), 0, -lift), (round(t + glide, 3), 0, 0)]
        t += glide
    return keys


def flight(period, flaps, up=62, down=-38, lift=4, glide=0.0, tilt=-6, legs=58):
    """Flying: the wings beat round the shoulder, the body bobs against them, legs tucked back."""
    front, d = flap_keys(period, flaps, up, down, 0, glide)
    back, _ = flap_keys(period, flaps, up, down, 8, glide)
    tuck = merge(rot((0, legs), (d, legs)), scale((0, 1, 0.7), (d, 1, 0.7)))
    return clip(d, {
        'root': move(*bob_keys(period, flaps, lift, glide)),
        'body': rot((0, tilt), (d, tilt)),
        'head': rot((0, -tilt), (d / 2, -tilt + 4), (d, -tilt)),
        'tail': rot((0, -10), (d / 2, -4), (d, -10)),
        'wing_f': rot(*front),
        'wing_b': rot(*back),
        'leg_b': tuck,
        'leg_f': tuck,
    })


def look_around(d=2.0):
    """Seated: the head turns, tilts and looks back; the tail flicks once."""
    return clip(d, {
        'head': merge(rot((0, 0), (0.3, 12), (0.9, 12), (1.2, -8), (1.7, -8), (d, 0))),
        'tail': rot((0, 0), (1.3, 0), (1.4, 14), (1.55, 0), (d, 0)),
    })


def peck(d=1.6, times=2):
    """Seated: the bird bends and pecks the ground."""
    head = [(0, 0, 0)]
    body = [(0, 0)]
    t = 0.3
    body.append((t, 24))
    for _ in range(times):
        head += [(round(t, 3), -8, -10), (round(t + 0.12, 3), -10, -16), (round(t + 0.25, 3), -8, -10)]
        t += 0.3
    body += [(round(t, 3), 24), (d, 0)]
    head.append((d, 0, 0))
    return clip(d, {
        'body': rot(*body),
        'head': merge(move(*head), rot((0, 0), (0.3, 10), (round(t, 3), 10), (d, 0))),
        'tail': rot((0, 0), (0.3, 18), (round(t, 3), 18), (d, 0)),
    })


def bob_tail(d=1.4):
    """Seated: a bob of the tail and a shuffle of the wings."""
    return clip(d, {
        'tail': rot((0, 0), (0.2, 16), (0.4, -4), (0.6, 12), (0.8, 0), (d, 0)),
        'wing_f': rot((0, 0), (0.5, 0), (0.65, 10), (0.8, 0), (d, 0)),
        'wing_b': rot((0, 0), (0.55, 0), (0.7, 8), (0.85, 0), (d, 0)),
        'body': scale((0, 1, 1), (0.6, 1.04, 1.04), (0.9, 1, 1), (d, 1, 1)),
    })


def preen(d=3.0):
    """Seated, long: the head turns back into the wing, nibbles and comes round again."""
    return clip(d, {
        'head': merge(move((0, 0, 0), (0.6, 26, -6), (2.3, 26, -6), (d, 0, 0)),
                      rot((0, 0), (0.6, -30), (1.0, -38), (1.4, -30), (1.8, -38), (2.3, -30), (d, 0))),
        'wing_f': rot((0, 0), (0.6, 12), (2.3, 12), (d, 0)),
        'body': rot((0, 0), (0.6, -6), (2.3, -6), (d, 0)),
    })


def hop(d=2.2):
    """Seated, long: two little hops on the spot with the wings lifted a touch."""
    hops = move((0, 0, 0), (0.15, 0, -3), (0.35, 0, 18), (0.55, 0, 0), (0.9, 0, 0), (1.05, 0, -3), (1.25, 0, 18),
                (1.45, 0, 0), (d, 0, 0))
    return clip(d, {
        'root': hops,
        'wing_f': rot((0, 0), (0.35, 18), (0.55, 0), (1.25, 18), (1.45, 0), (d, 0)),
        'wing_b': rot((0, 0), (0.35, 14), (0.55, 0), (1.25, 14), (1.45, 0), (d, 0)),
        'leg_f': rot((0, 0), (0.35, 20), (0.55, 0), (1.25, 20), (1.45, 0), (d, 0)),
        'leg_b': rot((0, 0), (0.35, 20), (0.55, 0), (1.25, 20), (1.45, 0), (d, 0)),
        'tail': rot((0, 0), (0.35, -10), (0.55, 8), (1.25, -10), (1.45, 8), (d, 0)),
    })


def stretch(d=2.6):
    """Seated, long: both wings stretch up and fold back, then a shake of the feathers."""
    return clip(d, {
        'wing_f': rot((0, 0), (0.5, 70), (1.2, 70), (1.6, 0), (d, 0)),
        'wing_b': rot((0, 0), (0.55, 78), (1.25, 78), (1.65, 0), (d, 0)),
        'head': rot((0, 0), (0.5, -14), (1.2, -14), (1.6, 0), (d, 0)),
        'body': merge(rot((0, 0), (1.7, 0), (1.8, 4), (1.9, -4), (2.0, 4), (2.1, 0), (d, 0)),
                      scale((0, 1, 1), (1.7, 1, 1), (1.85, 1.08, 1.08), (2.1, 1, 1), (d, 1, 1))),
    })


def caw(d=1.8):
    """Seated: the head goes up and the beak calls twice (the crow's and the gull's)."""
    return clip(d, {
        'head': merge(rot((0, 0), (0.3, -24), (0.5, -14), (0.7, -24), (0.9, -14), (1.3, -14), (d, 0)),
                      move((0, 0, 0), (0.3, 2, 4), (1.3, 2, 4), (d, 0, 0))),
        'body': rot((0, 0), (0.3, -8), (1.3, -8), (d, 0)),
        'tail': rot((0, 0), (0.3, 10), (1.3, 10), (d, 0)),
    })


def strut(d=2.4):
    """Seated: a few steps forward and back on the spot, the head nodding with them."""
    step = rot((0, 0), (0.3, -20), (0.6, 0), (0.9, -20), (1.2, 0), (1.5, 20), (1.8, 0), (d, 0))
    other = rot((0, 0), (0.3, 20), (0.6, 0), (0.9, 20), (1.2, 0), (1.5, -20), (1.8, 0), (d, 0))
    return clip(d, {
        'leg_f': step,
        'leg_b': other,
        'head': move((0, 0, 0), (0.3, -6, 0), (0.6, 0, 0), (0.9, -6, 0), (1.2, 0, 0), (1.5, 6, 0), (1.8, 0, 0), (d, 0, 0)),
        'root': move((0, 0, 0), (0.3, 0, 2), (0.6, 0, 0), (0.9, 0, 2), (1.2, 0, 0), (1.5, 0, 2), (1.8, 0, 0), (d, 0, 0)),
    })


def hang(d=2.0):
    """The bat at rest: wings wrapped close, a shiver and a twitch of the ears."""
    return clip(d, {
        'wing_f': rot((0, -12), (0.8, -12), (0.9, -4), (1.0, -12), (d, -12)),
        'wing_b': rot((0, -8), (0.85, -8), (0.95, 0), (1.05, -8), (d, -8)),
        'head': rot((0, 0), (0.4, 8), (0.5, 0), (1.4, 0), (1.5, -8), (1.6, 0), (d, 0)),
        'body': scale((0, 1, 1), (1.0, 1.03, 0.97), (d, 1, 1)),
    })


def clips():
    out = {}
    # Pigeon, sparrow and tit.
    out['fly'] = flight(0.25, 3)
    out['idle1'] = look_around()
    out['idle2'] = peck()
    out['idle3'] = bob_tail()
    out['idle_long1'] = preen()
    out['idle_long2'] = hop()
    out['idle_long3'] = stretch()
    # Crow: slower beats with a glide; caws, struts and pecks.
    out['crow_fly'] = flight(0.36, 2, up=58, down=-34, lift=5, glide=0.5)
    out['crow_idle1'] = caw()
    out['crow_idle2'] = strut()
    out['crow_idle3'] = peck(1.9, 3)
    # Seagull: long wings beat slowly and glide; calls, looks round and stretches.
    out['seagull_fly4'] = flight(0.5, 2, up=48, down=-30, lift=6, glide=0.9, tilt=-3, legs=64)
    out['seagull_idle1'] = caw(2.0)
    out['seagull_idle2'] = look_around(2.2)
    out['seagull_idle3'] = stretch(2.8)
    # Bat: quick flutters of three kinds (even, with a swoop, and a stutter).
    out['bat_fly1'] = flight(0.16, 4, up=70, down=-50, lift=3, legs=30)
    out['bat_fly2'] = flight(0.16, 3, up=74, down=-46, lift=8, glide=0.3, legs=30)
    out['bat_fly3'] = flight(0.12, 5, up=60, down=-56, lift=2, tilt=-10, legs=30)
    out['bat_idle'] = hang()
    return out


def region(box):
    x, y, w, h = box
    r = {'width': w, 'height': h}
    if x:
        r['x'] = x
    if y:
        r['y'] = y
    return r


def skins():
    out = {}
    for skin, kind, sizes in KINDS:
        s = {}
        for slot, _, att, _ in SLOTS:
            box = sizes.get(att, PARTS[att])
            if box is None:
                continue
            r = region(box)
            r['path'] = kind + '_' + att
            s.setdefault(slot, {})[att] = r
        out[skin] = s
    return out


def skeleton():
    slots = []
    for s, b, a, tint in SLOTS:
        row = {'name': s, 'bone': b, 'attachment': a}
        if tint:
            row['color'] = tint
        slots.append(row)
    return {
        'skeleton': {'hash': 'pigeon', 'spine': '2.1.27', 'width': 140, 'height': 110, 'images': './'},
        'bones': BONES,
        'slots': slots,
        'skins': skins(),
        'animations': clips(),
    }


def outputs():
    return {'pigeon_skeleton.json': skeleton()}


def main():
    return generated.write_or_check(OUT, outputs(), 'tools/clip/pigeon_gen.py')


if __name__ == '__main__':
    sys.exit(main())
