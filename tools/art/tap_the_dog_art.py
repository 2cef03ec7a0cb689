#!/usr/bin/env python3
"""Draws tap the dog's pictures in the house style into
assets/art/images/minigames/minigame_tap_the_dog/.

    tap_the_dog_art.py [--root DIR] [--check]

Seven dog sheets (bugz_bug1 to bugz_bug7, one colour each, twelve 64 by 64 frames in a row:
frame 1 sits still, 2 to 6 blink, 7 to 11 wag the tail, 12 laughs), the dogs' shadow and the
background's clovers and flowers. With --check nothing is written: the drawings on disk must
be the ones this script makes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import dark, document, fixed2, INK, light, LINE, Pen, run  # noqa: E402


OUT = 'assets/art/images/minigames/minigame_tap_the_dog'
COLOURS = ['#e0453a', '#f49a3a', '#ffd75a', '#5ac26e', '#2fa7c9', '#8c50be', '#eb6f9a']
GRASS = '#74b84e'
LEAF = '#5aa03c'


PEN = Pen(fmt=fixed2)
circle = PEN.circle


def ellipse(x, y, rx, ry, fill, line=True, rot=0):
    return PEN.ellipse(x, y, rx, ry, fill, line, ' transform="rotate(%g %.2f %.2f)"' % (rot, x, y) if rot else '')


def svg(w, h, title, body):
    return document(w, h, title, '<g>%s</g>' % body)


def line(d, width=LINE, colour=INK):
    return '<path d="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>' % (d, colour, width)


# Per frame: how far the eyes are open (1 open, 0 shut) and the tail's swing in degrees.
EYES = [1, 1, 0.5, 0, 0.5, 1, 1, 1, 1, 1, 1, 1]
TAIL = [0, 0, 0, 0, 0, 0, 20, 40, 20, -20, -40, 0]


def dog(ox, colour, frame):
    cx, cy = ox + 32, 36
    out = []
    tail = math.radians(-60 + TAIL[frame])
    tx, ty = cx + 14 + 12 * math.cos(tail), cy + 14 + 12 * math.sin(tail)
    out.append(line('M %.2f %.2f Q %.2f %.2f %.2f %.2f' % (cx + 12, cy + 16, cx + 20, cy + 14, tx, ty), 5, INK))
    out.append(line('M %.2f %.2f Q %.2f %.2f %.2f %.2f' % (cx + 12, cy + 16, cx + 20, cy + 14, tx, ty), 2.5, colour))
    out.append(ellipse(cx, cy + 14, 15, 11, colour))
    out.append(ellipse(cx - 8, cy + 23, 5, 3.5, light(colour, 0.2)))
    out.append(ellipse(cx + 8, cy + 23, 5, 3.5, light(colour, 0.2)))
    out.append(ellipse(cx - 15, cy - 6, 6, 11, dark(colour, 0.3), rot=20))
    out.append(ellipse(cx + 15, cy - 6, 6, 11, dark(colour, 0.3), rot=-20))
    out.append(circle(cx, cy - 4, 15, colour))
    out.append(ellipse(cx - 5, cy - 10, 6, 4, light(colour), line=False))
    out.append(ellipse(cx, cy + 4, 8, 6, light(colour, 0.5)))
    for ex in (cx - 6, cx + 6):
        open_ = EYES[frame]
        if frame == 11:
            out.append(line('M %.2f %.2f q 2.5 -3 5 0' % (ex - 2.5, cy - 5), 1.5))
        elif open_ <= 0:
            out.append(line('M %.2f %.2f L %.2f %.2f' % (ex - 2.5, cy - 5, ex + 2.5, cy - 5), 1.5))
        else:
            out.append(ellipse(ex, cy - 5, 2.3, 2.8 * open_, INK, line=False))
            out.append(circle(ex - 0.8, cy - 6, 0.8, '#ffffff', line=False))
    out.append(ellipse(cx, cy + 1, 3, 2.2, INK, line=False))
    if frame == 11:
        out.append('<path d="M %.2f %.2f q 4 6 8 0 Z" fill="#e0453a" stroke="%s" stroke-width="%g"/>' % (
            cx - 4, cy + 5, INK, LINE))
    else:
        out.append(line('M %.2f %.2f q 2 2 4 0 q 2 2 4 0' % (cx - 4, cy + 5)))
    return ''.join(out)


def sheet(colour, n):
    return svg(768, 64, 'dog %d: sitting, blinking, wagging and laughing, twelve frames' % n,
               ''.join(dog(k * 64, colour, k) for k in range(12)))


def shadow():
    return svg(65, 65, 'a soft round shadow', '<ellipse cx="32.5" cy="40" rx="28" ry="18" fill="%s" fill-opacity="0.3"/>' % INK)


def clover_leaf(x, y, r, rot):
    out = []
    for k in range(3):
        a = math.radians(rot + k * 120)
        out.append(circle(x + r * 0.7 * math.cos(a), y + r * 0.7 * math.sin(a), r * 0.62, LEAF))
    out.append(circle(x - r * 0.2, y - r * 0.3, r * 0.25, light(LEAF), line=False))
    return ''.join(out)


def clovers(w, h, n, title, seed):
    out = []
    for i in range(n):
        a = (i * 137.5 + seed) % 360
        x = w * (0.2 + 0.6 * ((i * 0.618 + seed / 100) % 1))
        y = h * (0.25 + 0.5 * ((i * 0.382 + seed / 50) % 1))
        r = min(w, h) * (0.14 + 0.05 * (i % 3))
        out.append(line('M %.2f %.2f l %.2f %.2f' % (x, y, r * 0.3, r * 0.9), 2, LEAF))
        out.append(clover_leaf(x, y, r, a))
    return svg(w, h, title, ''.join(out))


def flower(size, petal, title):
    c = size / 2
    out = []
    for k in range(5):
        a = math.radians(-90 + k * 72)
        out.append(circle(c + size * 0.26 * math.cos(a), c + size * 0.26 * math.sin(a), size * 0.2, petal))
    out.append(circle(c, c, size * 0.16, '#ffd75a'))
    return svg(size, size, title, ''.join(out))


def drawings():
    out = {'bugz_bug%d.svg' % (i + 1): sheet(c, i + 1) for i, c in enumerate(COLOURS)}
    out['bug_shadow.svg'] = shadow()
    out['clover1.svg'] = clovers(142, 144, 4, 'a clump of clover', 11)
    out['clover2.svg'] = clovers(138, 188, 5, 'a tall clump of clover', 23)
    out['clover3.svg'] = clovers(222, 103, 5, 'a wide clump of clover', 37)
    out['clovers4.svg'] = clovers(252, 80, 6, 'a row of clover', 53)
    out['flower1.svg'] = flower(35, '#ffffff', 'a small white flower')
    out['flower2.svg'] = flower(52, '#eb6f9a', 'a pink flower')
    return out


def main():
    return run(lambda root: {os.path.join(OUT, name): text for name, text in drawings().items()}, 'tap_the_dog_art.py')


if __name__ == '__main__':
    sys.exit(main())
