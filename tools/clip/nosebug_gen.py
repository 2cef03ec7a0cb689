#!/usr/bin/env python3
"""Writes the nose bug's skeleton and its two clips, and draws its parts in the house style.

    python3 tools/clip/nosebug_gen.py [--check]

The bug is seen from the front: a round body with its face, two antennae on top and four legs
below. Units are skeleton units (four to a content unit; the game reads the skeleton at 0.25),
y up, the root at the middle of the body. Two clips, each 1 s long:
  "animation"  one hop: a crouch, the push-off, the legs paddling in the air, a squash on landing
               (the nose moves the bug up for 450 ms and down for 550 ms while it plays);
  "dead"       the wriggle of a taken bug, looped: the body rocks, the legs kick, the eyes squeeze.
Every clip keys every bone it moves at its start and end, so "dead" loops without a jump. The
skeleton goes to assets/images/spa/nose/closeup/spine_nose_bug/ and the drawings, one per
attachment at its size, to assets/art/ under the same folder. The output is committed;
--check fails when it is out of date.
"""
import os
import sys

import generated
from generated import merge, move, rot, scale

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FOLDER = os.path.join('images', 'spa', 'nose', 'closeup', 'spine_nose_bug')
OUT = os.path.join(ROOT, 'assets', FOLDER)
ART = os.path.join(ROOT, 'assets', 'art', FOLDER)
INK = '#322018'
LINE = 5
GREEN = '#74b84e'
LIGHT = '#a9d886'
DARK = '#5a9a3c'
EYE = '#ffffff'

BONES = [
    {'name': 'root'},
    {'name': 'body', 'parent': 'root'},
    {'name': 'leg_l1', 'parent': 'body', 'x': -26, 'y': -18, 'rotation': -30},
    {'name': 'leg_l2', 'parent': 'body', 'x': -10, 'y': -26, 'rotation': -8},
    {'name': 'leg_r1', 'parent': 'body', 'x': 26, 'y': -18, 'rotation': 30},
    {'name': 'leg_r2', 'parent': 'body', 'x': 10, 'y': -26, 'rotation': 8},
    {'name': 'antenna_l', 'parent': 'body', 'x': -12, 'y': 26, 'rotation': 18},
    {'name': 'antenna_r', 'parent': 'body', 'x': 12, 'y': 26, 'rotation': -18},
]
# Slot, bone, attachment, mirrored: the legs and antennae behind the body, drawn first.
SLOTS = [
    ('leg_l1', 'leg_l1', 'leg', False),
    ('leg_l2', 'leg_l2', 'leg', False),
    ('leg_r1', 'leg_r1', 'leg', True),
    ('leg_r2', 'leg_r2', 'leg', True),
    ('antenna_l', 'antenna_l', 'antenna', False),
    ('antenna_r', 'antenna_r', 'antenna', True),
    ('body', 'body', 'body', False),
]
# Attachment: (x, y, width, height) of the picture's centre in its bone's frame and its size.
PARTS = {
    'body': (0, 0, 92, 76),
    'body_dead': (0, 0, 92, 76),
    'leg': (0, -14, 16, 36),
    'antenna': (0, 14, 16, 36),
}
MOVED = [b['name'] for b in BONES]
LENGTH = 1.0


def clip(bones, slots=None):
    """Keys every bone: those the clip leaves out rest in their setup pose."""
    out = {}
    for b in MOVED:
        tl = dict(bones.get(b, {}))
        tl.setdefault('rotate', [{'time': 0, 'angle': 0}, {'time': LENGTH, 'angle': 0}])
        tl.setdefault('translate', [{'time': 0, 'x': 0, 'y': 0}, {'time': LENGTH, 'x': 0, 'y': 0}])
        tl.setdefault('scale', [{'time': 0, 'x': 1, 'y': 1}, {'time': LENGTH, 'x': 1, 'y': 1}])
        out[b] = tl
    doc = {'bones': out}
    if slots:
        doc['slots'] = slots
    return doc


def paddle(amplitude, times, phase):
    """Leg angles that swing +a, -a, ... at the given times, 0 at the clip's ends."""
    keys = [(0, 0)]
    for i, t in enumerate(times):
        keys.append((t, amplitude if (i + phase) % 2 == 0 else -amplitude))
    keys.append((LENGTH, 0))
    return rot(*keys)


def hop():
    """One hop of 1 s: crouch, push off, paddle in the air (up to 0.45 s, down to 1 s), land."""
    air = [0.2333, 0.3333, 0.4333, 0.5333, 0.6333, 0.7333, 0.8333]
    return clip({
        'body': merge(scale((0, 1.06, 0.9), (0.1333, 0.94, 1.1), (0.3, 1, 1), (0.9, 1, 1), (0.9667, 1.08, 0.88),
                            (LENGTH, 1.06, 0.9)),
                      move((0, 0, -4), (0.1333, 0, 4), (0.3, 0, 0), (0.9, 0, 0), (0.9667, 0, -5), (LENGTH, 0, -4))),
        'leg_l1': paddle(18, air, 0),
        'leg_l2': paddle(14, air, 1),
        'leg_r1': paddle(18, air, 1),
        'leg_r2': paddle(14, air, 0),
        # The antennae trail: pressed down on the way up, lifted on the way down.
        'antenna_l': rot((0, 0), (0.1333, 14), (0.4333, 10), (0.6, -12), (0.9, -8), (0.9667, 6), (LENGTH, 0)),
        'antenna_r': rot((0, 0), (0.1333, -14), (0.4333, -10), (0.6, 12), (0.9, 8), (0.9667, -6), (LENGTH, 0)),
    })


def wriggle():
    """The taken bug's wriggle, 1 s looped: it rocks twice, kicks its legs, its eyes squeezed."""
    kicks = [round(i / 12.0 + 1 / 24.0, 4) for i in range(12)]
    kicks = [round(round(t * 30) / 30.0, 4) for t in kicks]
    return clip({
        'body': merge(rot((0, 0), (0.1333, 14), (0.3667, -14), (0.6333, 14), (0.8667, -14), (LENGTH, 0)),
                      scale((0, 1, 1), (0.2667, 1.05, 0.95), (0.5, 1, 1), (0.7333, 1.05, 0.95), (LENGTH, 1, 1))),
        'leg_l1': paddle(34, kicks, 0),
        'leg_l2': paddle(28, kicks, 1),
        'leg_r1': paddle(34, kicks, 1),
        'leg_r2': paddle(28, kicks, 0),
        'antenna_l': rot((0, 0), (0.2667, 24), (0.5, -6), (0.7333, 24), (LENGTH, 0)),
        'antenna_r': rot((0, 0), (0.2667, -24), (0.5, 6), (0.7333, -24), (LENGTH, 0)),
    }, {'body': {'attachment': [{'time': 0, 'name': 'body_dead'}]}})


def region(att, mirrored=False):
    x, y, w, h = PARTS[att]
    r = {'width': w, 'height': h}
    if x:
        r['x'] = x
    if y:
        r['y'] = y
    if mirrored:
        r['scaleX'] = -1
    return r


def skeleton():
    skin = {}
    for slot, _, att, mirrored in SLOTS:
        skin[slot] = {att: region(att, mirrored)}
    skin['body']['body_dead'] = region('body_dead')
    return {
        'skeleton': {'hash': 'nosebug', 'spine': '2.1.27', 'width': 120, 'height': 140, 'images': './'},
        'bones': BONES,
        'slots': [{'name': s, 'bone': b, 'attachment': a} for s, b, a, _ in SLOTS],
        'skins': {'default': skin},
        'animations': {'animation': hop(), 'dead': wriggle()},
    }


# ---- drawings ----

def f(v):
    return ('%.1f' % v).rstrip('0').rstrip('.')


def svg(att, title, body):
    _, _, w, h = PARTS[att]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n<title>%s</title>\n%s</svg>\n'
            % (f(w), f(h), f(w), f(h), title, body))


def outline(fill):
    return 'fill="%s" stroke="%s" stroke-width="%d" stroke-linejoin="round"' % (fill, INK, LINE)


def body_shape(w, h):
    out = '<ellipse id="body" cx="%s" cy="%s" rx="%s" ry="%s" %s/>\n' % (f(w / 2), f(h / 2), f(w / 2 - 3), f(h / 2 - 3),
                                                                        outline(GREEN))
    out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>\n' % (f(w * 0.34), f(h * 0.26), f(w * 0.16), f(h * 0.1), LIGHT)
    # Three spots on the back, below the face.
    for cx, cy, r in ((w * 0.22, h * 0.66, 5), (w * 0.78, h * 0.66, 5), (w * 0.5, h * 0.8, 4)):
        out += '<circle cx="%s" cy="%s" r="%s" fill="%s"/>\n' % (f(cx), f(cy), f(r), DARK)
    return out


def draw_body():
    _, _, w, h = PARTS['body']
    out = body_shape(w, h)
    for ex in (w * 0.34, w * 0.66):
        out += '<circle id="eye" cx="%s" cy="%s" r="11" %s/>\n' % (f(ex), f(h * 0.4), outline(EYE))
        out += '<circle cx="%s" cy="%s" r="5" fill="%s"/>\n' % (f(ex + 1.5), f(h * 0.42), INK)
    out += '<path id="mouth" d="M%s %s Q%s %s %s %s" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>\n' % (
        f(w * 0.4), f(h * 0.64), f(w * 0.5), f(h * 0.72), f(w * 0.6), f(h * 0.64), INK)
    return svg('body', 'the nose bug\'s body with its face', out)


def draw_body_dead():
    _, _, w, h = PARTS['body_dead']
    out = body_shape(w, h)
    for ex, d in ((w * 0.34, 1), (w * 0.66, -1)):
        # Squeezed eyes: a ">" and a "<".
        out += '<path id="eye" d="M%s %s L%s %s L%s %s" fill="none" stroke="%s" stroke-width="4.5" stroke-linecap="round" stroke-linejoin="round"/>\n' % (
            f(ex - 7 * d), f(h * 0.32), f(ex + 6 * d), f(h * 0.4), f(ex - 7 * d), f(h * 0.48), INK)
    out += '<ellipse id="mouth" cx="%s" cy="%s" rx="7" ry="8" %s/>\n' % (f(w * 0.5), f(h * 0.68), outline('#e07272'))
    return svg('body_dead', 'the nose bug\'s body, eyes squeezed shut', out)


def draw_leg():
    _, _, w, h = PARTS['leg']
    # The top is the hip (under the body), the bottom a small round foot.
    out = '<path id="leg" d="M%s 2 L%s %s" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round"/>\n' % (
        f(w / 2), f(w / 2), f(h - 9), INK)
    out += '<path d="M%s 2 L%s %s" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>\n' % (
        f(w / 2), f(w / 2), f(h - 9), DARK)
    out += '<ellipse id="foot" cx="%s" cy="%s" rx="%s" ry="5" %s/>\n' % (f(w / 2 - 1), f(h - 7.5), f(w / 2 - 3), outline(GREEN))
    return svg('leg', 'a leg of the nose bug', out)


def draw_antenna():
    _, _, w, h = PARTS['antenna']
    # The bottom is the root (on the body), the top a round bobble.
    out = '<path id="stalk" d="M%s %s Q%s %s %s 12" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>\n' % (
        f(w / 2), f(h - 1), f(w / 2 - 4), f(h / 2), f(w / 2), INK)
    out += '<circle id="bobble" cx="%s" cy="9" r="6" %s/>\n' % (f(w / 2), outline(LIGHT))
    return svg('antenna', 'an antenna of the nose bug', out)


def outputs():
    return {'nosebug_skeleton.json': skeleton()}


def drawings():
    return {'body.svg': draw_body(), 'body_dead.svg': draw_body_dead(), 'leg.svg': draw_leg(),
            'antenna.svg': draw_antenna()}


def main():
    # Both folders are written (or checked) whatever the first answers.
    stale = [generated.write_or_check(OUT, outputs(), 'tools/clip/nosebug_gen.py'),
             generated.write_or_check(ART, drawings(), 'tools/clip/nosebug_gen.py')]
    return max(stale)


if __name__ == '__main__':
    sys.exit(main())
