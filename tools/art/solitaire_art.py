#!/usr/bin/env python3
"""Draws solitaire's cards, crown and star and the three floors it lays, in the house style.

    solitaire_art.py [--root DIR] [--check]

A number card shows its rank as that many paw prints, the ace one large paw; the jack, queen
and king show a dog's face under a cap, a tiara and a crown; the joker a dog in a jester's hat.
With --check nothing is written: the drawings on disk must be the ones this script makes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import document, fixed2, INK, Pen, run, short_g  # noqa: E402


PAW = '#c8283c'
FUR = '#c29a6b'
GOLD = '#f5c451'


PEN = Pen(fmt=fixed2, rx_fmt=short_g)
circle, path = PEN.circle, PEN.path


def rect(x, y, w, h, fill, r=4, line=True):
    return PEN.rect(x, y, w, h, fill, r, line)


def svg(w, h, title, body):
    return document(w, h, title, '<g>%s</g>' % body)


def paw(x, y, s, fill=PAW):
    out = [circle(x, y + s * 0.35, s * 0.55, fill, line=False)]
    for dx, dy in ((-0.55, -0.3), (-0.2, -0.65), (0.2, -0.65), (0.55, -0.3)):
        out.append(circle(x + dx * s, y + dy * s, s * 0.22, fill, line=False))
    return ''.join(out)


# Paw places for ranks 2 to 10 in a 3-column grid (column -1, 0, 1; row from -1 to 1).
LAYOUT = {2: [(0, -1), (0, 1)], 3: [(0, -1), (0, 0), (0, 1)], 4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
          5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)], 6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)],
          7: [(-1, -1), (1, -1), (0, -0.5), (-1, 0), (1, 0), (-1, 1), (1, 1)],
          8: [(-1, -1), (1, -1), (0, -0.5), (-1, 0), (1, 0), (0, 0.5), (-1, 1), (1, 1)],
          9: [(-1, -1), (1, -1), (-1, -0.33), (1, -0.33), (0, 0), (-1, 0.33), (1, 0.33), (-1, 1), (1, 1)],
          10: [(-1, -1), (1, -1), (0, -0.66), (-1, -0.33), (1, -0.33), (-1, 0.33), (1, 0.33), (0, 0.66), (-1, 1), (1, 1)]}

W, H = 54.325, 74.825


def card(body, title):
    return svg(W, H, title, rect(1, 1, W - 2, H - 2, '#ffffff', r=5) + body)


def dog_face(cx, cy, hat):
    out = [circle(cx - 10, cy - 2, 5, '#8e6a46'), circle(cx + 10, cy - 2, 5, '#8e6a46'), circle(cx, cy + 2, 11, FUR),
           circle(cx - 4, cy - 1, 1.6, INK, line=False), circle(cx + 4, cy - 1, 1.6, INK, line=False),
           circle(cx, cy + 5, 2.2, INK, line=False)]
    if hat == 'cap':
        out.append(path('M %.2f %.2f q 9 -12 18 0 Z' % (cx - 9, cy - 6), '#3c8fe0'))
    elif hat == 'tiara':
        out.append(path('M %.2f %.2f l 3 -6 l 3 4 l 3 -7 l 3 7 l 3 -4 l 3 6 Z' % (cx - 9, cy - 7), '#eb6f9a'))
    elif hat == 'crown':
        out.append(path('M %.2f %.2f l 0 -9 l 4.5 5 l 4.5 -7 l 4.5 7 l 4.5 -5 l 0 9 Z' % (cx - 9, cy - 7), GOLD))
    elif hat == 'jester':
        out.append(path('M %.2f %.2f q -4 -12 -10 -10 q 8 2 10 -4 q 2 6 10 4 q -6 -2 -10 10 Z' % (cx, cy - 8), '#8c50be'))
        out.append(circle(cx - 10, cy - 18, 2, GOLD))
        out.append(circle(cx + 10, cy - 18, 2, GOLD))
    return ''.join(out)


def face(rank):
    if rank == 'joker':
        return card(dog_face(W / 2, H / 2 + 4, 'jester'), 'the joker: a dog in a jester hat')
    if rank == 'a':
        return card(paw(W / 2, H / 2, 14), 'the ace: one large paw')
    if rank in ('j', 'q', 'k'):
        hat = {'j': 'cap', 'q': 'tiara', 'k': 'crown'}[rank]
        marks = {'j': 1, 'q': 2, 'k': 3}[rank]
        body = dog_face(W / 2, H / 2 + 2, hat)
        body += ''.join(paw(10 + 6 * i, 11, 2.5) for i in range(marks))
        return card(body, 'the %s: a dog under a %s' % ({'j': 'jack', 'q': 'queen', 'k': 'king'}[rank], hat))
    n = int(rank)
    body = ''.join(paw(W / 2 + dx * 14, H / 2 + dy * 25, 5) for dx, dy in LAYOUT[n])
    return card(body, 'the %d: %d paw prints' % (n, n))


BACKS = ['#3c8fe0', '#e0453a', '#5ac26e']


def back(i):
    c = BACKS[i - 1]
    w, h = 53, 73
    dots = ''.join(circle(8 + 9.25 * a, 8 + 9.5 * b, 2, '#ffffff', line=False) for a in range(5) for b in range(7))
    return svg(w, h, 'a card back', rect(1, 1, w - 2, h - 2, c, r=5) + rect(5, 5, w - 10, h - 10, 'none', r=3) + dots)


def shadow():
    return svg(60, 81, 'a card shadow', '<rect x="3" y="3" width="54" height="75" rx="6" fill="%s" fill-opacity="0.3"/>' % INK)


def crown():
    return svg(25, 20, 'a small gold crown', path('M 2 18 L 2 6 L 7 11 L 12.5 3 L 18 11 L 23 6 L 23 18 Z', GOLD) +
               circle(12.5, 3, 1.6, '#e0453a'))


def star():
    pts = []
    for k in range(10):
        r = 4.8 if k % 2 == 0 else 2
        a = math.radians(-90 + k * 36)
        pts.append('%.2f %.2f' % (5 + r * math.cos(a), 5 + r * math.sin(a)))
    return svg(10, 10, 'a small star', '<path d="M %s Z" fill="#fbe7a6"/>' % ' L '.join(pts))


def floor(colour, dark, title):
    out = [rect(0, 0, 64, 256, colour, r=0, line=False)]
    for y in range(0, 256, 32):
        out.append('<rect x="0" y="%d" width="64" height="2" fill="%s"/>' % (y, dark))
    out.append('<rect x="31" y="0" width="2" height="256" fill="%s"/>' % dark)
    return svg(64, 256, title, ''.join(out))


def drawings():
    d = {}
    base = 'assets/art/images/minigames/minigame_solitaire/'
    for r in ['a'] + [str(n) for n in range(2, 11)] + ['j', 'q', 'k', 'joker']:
        d[base + 'card_%s.svg' % r] = face(r)
    for i in (1, 2, 3):
        d[base + 'card_bg%d.svg' % i] = back(i)
    d[base + 'card_shadow.svg'] = shadow()
    d[base + 'crown.svg'] = crown()
    d['assets/art/images/particles/star_particle.svg'] = star()
    d['assets/art/images/home/floor/living_floor_1.svg'] = floor('#c29a6b', '#a97f52', 'living room floor boards')
    d['assets/art/images/home/floor/kitch_floor_7.svg'] = floor('#e8d6b4', '#cdb58c', 'kitchen floor tiles')
    d['assets/art/images/home/floor/bed_floor_5.svg'] = floor('#d4b086', '#b89062', 'bedroom floor boards')
    return d


def main():
    return run(lambda root: drawings(), 'solitaire_art.py')


if __name__ == '__main__':
    sys.exit(main())
