#!/usr/bin/env python3
"""Writes the land sheep's skeleton with its clips, and its clip-id and sequence tables.

    python3 tools/clip/sheep_gen.py [--check]

The sheep is small: a woolly body on four legs, a dark head with an ear and an eye, a tail.
Its skeleton is in skeleton units (four to a content unit), y up, the root at the hooves.
Clips are few key poses with the default easing; every clip that loops starts and ends in
its own rest pose. The output is committed; --check fails when it is out of date.
"""
import os
import sys

import generated

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, 'assets', 'images', 'outside', 'shortcuts', 'sheep')

BONES = [
    {'name': 'root'},
    {'name': 'leg_bl', 'parent': 'root', 'x': -58, 'y': 44},
    {'name': 'leg_fl', 'parent': 'root', 'x': 40, 'y': 44},
    {'name': 'body', 'parent': 'root', 'y': 92},
    {'name': 'tail', 'parent': 'body', 'x': -104, 'y': 20},
    {'name': 'leg_br', 'parent': 'root', 'x': -40, 'y': 40},
    {'name': 'leg_fr', 'parent': 'root', 'x': 58, 'y': 40},
    {'name': 'head', 'parent': 'body', 'x': 96, 'y': 26},
    {'name': 'ear', 'parent': 'head', 'x': -22, 'y': 18},
    {'name': 'eye', 'parent': 'head', 'x': 12, 'y': 8},
]
# Slot, bone, attachment, region (x, y, width, height) relative to the bone.
SLOTS = [
    ('leg_bl', 'leg_bl', 'sheep_leg', (0, -22, 26, 60)),
    ('leg_fl', 'leg_fl', 'sheep_leg', (0, -22, 26, 60)),
    ('tail', 'tail', 'sheep_tail', (-6, 4, 44, 40)),
    ('body', 'body', 'sheep_body', (0, 0, 220, 150)),
    ('leg_br', 'leg_br', 'sheep_leg', (0, -22, 26, 60)),
    ('leg_fr', 'leg_fr', 'sheep_leg', (0, -22, 26, 60)),
    ('head', 'head', 'sheep_head', (10, -6, 90, 100)),
    ('ear', 'ear', 'sheep_ear', (-16, 0, 48, 26)),
    ('eye', 'eye', 'sheep_eye_open', (0, 0, 20, 20)),
]
LEGS = ('leg_bl', 'leg_fl', 'leg_br', 'leg_fr')
# Lying down: the legs fold under the wool and the body sinks onto them.
LIE_BODY_Y = -34
LIE_LEG_SCALE = 0.35


def rot(*keys):
    return [{'time': t, 'angle': a} for t, a in keys]


def move(*keys):
    return [{'time': t, 'x': x, 'y': y} for t, x, y in keys]


def scale(*keys):
    return [{'time': t, 'x': x, 'y': y} for t, x, y in keys]


def eye(*keys):
    return {'eye': {'attachment': [{'time': t, 'name': 'sheep_eye_' + n} for t, n in keys]}}


def legs(keys):
    return {leg: {'scale': scale(*keys)} for leg in LEGS}


def clip(bones, slots=None, events=None):
    c = {'bones': bones}
    if slots:
        c['slots'] = slots
    if events:
        c['events'] = [{'time': t, 'name': n} for t, n in events]
    return c


def clips():
    lie = LIE_LEG_SCALE
    down = LIE_BODY_Y
    out = {}
    # Standing: breathing wool, a nod, an ear flick and a blink.
    out['idle'] = clip({
        'body': {'scale': scale((0, 1, 1), (1, 1.02, 0.97), (2, 1, 1))},
        'head': {'rotate': rot((0, 0), (0.6, 4), (1.4, -3), (2, 0))},
        'ear': {'rotate': rot((0, 0), (1.2, 0), (1.3, 18), (1.45, 0), (2, 0))},
        'tail': {'rotate': rot((0, 0), (0.5, 12), (1, 0), (1.5, 12), (2, 0))},
    }, eye((0, 'open'), (1.7, 'closed'), (1.8, 'open')))
    # Grazing: the head goes down to the grass, chews twice and comes back.
    out['graze'] = clip({
        'head': {'rotate': rot((0, 0), (0.5, -38), (1.0, -34), (1.3, -38), (1.6, -34), (1.9, -38), (2.5, 0), (3, 0)),
                 'translate': move((0, 0, 0), (0.5, 6, -34), (1.9, 6, -34), (2.5, 0, 0), (3, 0, 0))},
        'body': {'rotate': rot((0, 0), (0.5, -3), (2.5, -3), (3, 0))},
        'tail': {'rotate': rot((0, 0), (1, 14), (2, -6), (3, 0))},
    }, events=[(0.6, 'sheep_munch')])
    # Lying asleep: slow breathing, the eye shut.
    sleep_bones = {
        'body': {'translate': move((0, 0, down), (3, 0, down)),
                 'scale': scale((0, 1, 1), (1.5, 1.03, 0.96), (3, 1, 1))},
        'head': {'rotate': rot((0, -14), (1.5, -18), (3, -14)), 'translate': move((0, -4, -16), (3, -4, -16))},
        'ear': {'rotate': rot((0, -20), (3, -20))},
    }
    sleep_bones.update(legs([(0, 1, lie), (3, 1, lie)]))
    out['sleep'] = clip(sleep_bones, eye((0, 'closed')))
    # Lying down: the legs fold, the body sinks, the head droops and the eye closes.
    start = {
        'body': {'translate': move((0, 0, 0), (0.6, 0, 6), (1.2, 0, down))},
        'head': {'rotate': rot((0, 0), (0.6, 8), (1.2, -14)), 'translate': move((0, 0, 0), (1.2, -4, -16))},
        'ear': {'rotate': rot((0, 0), (1.2, -20))},
    }
    start.update(legs([(0, 1, 1), (0.6, 1, 1), (1.2, 1, lie)]))
    out['start_sleep'] = clip(start, eye((0, 'open'), (0.9, 'closed')), [(0.2, 'sheep_yawn')])
    # Getting up: the reverse, with a shake of the head.
    end = {
        'body': {'translate': move((0, 0, down), (0.6, 0, 8), (1.0, 0, 0))},
        'head': {'rotate': rot((0, -14), (0.6, 6), (0.8, -6), (1.0, 4), (1.2, 0)),
                 'translate': move((0, -4, -16), (0.6, 0, 0))},
        'ear': {'rotate': rot((0, -20), (0.6, 0), (0.8, 20), (1.0, 0))},
    }
    end.update(legs([(0, 1, lie), (0.6, 1, 1)]))
    out['sleep_end'] = clip(end, eye((0, 'closed'), (0.4, 'open')))
    # Touched by day: a startled hop with a bleat and a wag.
    hop = {
        'root': {'translate': move((0, 0, 0), (0.15, 0, -6), (0.4, 0, 70), (0.7, 0, 0), (0.8, 0, -4), (0.95, 0, 0))},
        'body': {'scale': scale((0, 1, 1), (0.15, 1.08, 0.9), (0.4, 0.96, 1.06), (0.7, 1.08, 0.9), (0.95, 1, 1))},
        'head': {'rotate': rot((0, 0), (0.4, 18), (0.8, -6), (1.2, 0), (1.5, 0))},
        'tail': {'rotate': rot((0, 0), (0.9, 20), (1.05, -10), (1.2, 20), (1.35, -10), (1.5, 0))},
        'ear': {'rotate': rot((0, 0), (0.4, 30), (0.8, 0))},
    }
    hop.update({leg: {'rotate': rot((0, 0), (0.4, 22 if leg in ('leg_fl', 'leg_fr') else -22), (0.7, 0))} for leg in LEGS})
    out['tuch_sheep_day'] = clip(hop, eye((0, 'open'), (0.15, 'closed'), (0.4, 'open')), [(0.15, 'sheep')])
    # Touched at night: the lying sheep lifts its head, blinks, bleats sleepily and drops off again.
    night = {
        'body': {'translate': move((0, 0, down), (1.6, 0, down))},
        'head': {'rotate': rot((0, -14), (0.4, 10), (1.2, 10), (1.6, -14)),
                 'translate': move((0, -4, -16), (0.4, 0, 0), (1.2, 0, 0), (1.6, -4, -16))},
        'ear': {'rotate': rot((0, -20), (0.4, 0), (1.2, 0), (1.6, -20))},
    }
    night.update(legs([(0, 1, lie), (1.6, 1, lie)]))
    out['tuch_sheep_night'] = clip(night, eye((0, 'closed'), (0.4, 'open'), (0.8, 'closed'), (0.9, 'open'), (1.3, 'closed')),
                                   [(0.45, 'sheep_sleepy')])
    return out


def skeleton():
    skins = {}
    for slot, _, att, (x, y, w, h) in SLOTS:
        region = {'width': w, 'height': h}
        if x:
            region['x'] = x
        if y:
            region['y'] = y
        skins.setdefault(slot, {})[att] = region
    skins['eye']['sheep_eye_closed'] = {'width': 20, 'height': 20}
    return {
        'skeleton': {'hash': 'sheep', 'spine': '2.1.27', 'width': 320, 'height': 260, 'images': './images/'},
        'bones': BONES,
        'slots': [{'name': s, 'bone': b, 'attachment': a} for s, b, a, _ in SLOTS],
        'skins': {'default': skins},
        'events': {'sheep': {}, 'sheep_munch': {}, 'sheep_yawn': {}, 'sheep_sleepy': {}},
        'animations': clips(),
    }


# The clip-id table (clip n at row n) and the sequence table the sheep plays in sequences mode.
CLIP_IDS = ['idle', 'graze', 'sleep', 'start_sleep', 'sleep_end', 'tuch_sheep_day', 'tuch_sheep_night']


def cid(name):
    return CLIP_IDS.index(name) + 1


def sequences():
    def seq(name, start, nxt=None, loop=None, loops=None):
        v = {'id': 1, 'name': name, 'id_animation_start': [cid(c) for c in start]}
        if loop:
            v['id_animation_loop'] = [cid(c) for c in loop]
            v['loops'] = loops
            v['random_loops'] = 1
        if nxt:
            v['next_animations'] = [nxt]
        return v
    return {
        'idle': [seq('idle', ['idle'])],
        'random': [seq('random', ['graze'])],
        'sleep': [seq('sleep', ['sleep'], 'sleep')],
        'start_sleep': [seq('start_sleep', ['start_sleep'], 'sleep')],
        'sleep_end': [seq('sleep_end', ['sleep_end'])],
        'tuch_sheep_day': [seq('tuch_sheep_day', ['tuch_sheep_day'])],
        'tuch_sheep_night': [seq('tuch_sheep_night', ['tuch_sheep_night'], 'sleep')],
    }


def outputs():
    return {
        'sheep_skeleton.json': skeleton(),
        'def_animations_sheep.json': [{'id': str(i + 1), 'name': n} for i, n in enumerate(CLIP_IDS)],
        'def_sequences_sheep.json': sequences(),
    }


def main():
    return generated.write_or_check(OUT, outputs(), 'tools/clip/sheep_gen.py')


if __name__ == '__main__':
    sys.exit(main())
