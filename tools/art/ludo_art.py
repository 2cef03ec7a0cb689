#!/usr/bin/env python3
"""Draws ludo's pictures in the house style into assets/art/images/minigames/minigame_ludo/.

    ludo_art.py [--root DIR] [--check]

The board ("bg") is drawn from the game's own table, data/minigames/minigame_ludo.json, so its
48 squares, four yards and four home columns lie exactly where the game puts the figures. The
wheel pictures print the faces as pips in the wheel's sector order, clockwise from the top.
With --check nothing is written: the drawings on disk must be the ones this script makes.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import dark, document as svg, fixed2, INK, light, LINE, Pen, run, short_g  # noqa: E402


OUT = 'assets/art/images/minigames/minigame_ludo'
WHITE = '#ffffff'


def rgb_hex(rgb):
    return '#%02x%02x%02x' % tuple(rgb)


PEN = Pen(fmt=fixed2, rx_fmt=short_g)
path = PEN.path


def circle(x, y, r, fill, line=True, sw=LINE):
    return PEN.circle(x, y, r, fill, sw if line else False)


def ellipse(x, y, rx, ry, fill, line=True, rot=0):
    return PEN.ellipse(x, y, rx, ry, fill, line, ' transform="rotate(%g %.2f %.2f)"' % (rot, x, y) if rot else '')


def rect(x, y, w, h, fill, r=4, line=True):
    return PEN.rect(x, y, w, h, fill, r, line)


PIPS = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)], 4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
        5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)], 6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)]}


def pips(face, cx, cy, step, r, fill=INK):
    return ''.join(circle(cx + dx * step, cy + dy * step, r, fill, line=False) for dx, dy in PIPS[face])


# ---- the board ----

def board(table, palette):
    W, H = 672, 360
    ox, oy = (W - 480) / 2, (H - 320) / 2  # the content area's top-left corner inside the picture
    grass = palette['outdoors']['grass']
    path_c = palette['outdoors']['path']

    def at(p):
        return p[0] / 4 + ox, p[1] / 4 + oy

    # The lake and the river lie under the board (the scene draws them first), so the grass
    # leaves holes where they show; the track and the squares cross the water as bridges.
    lx, ly, lrx, lry = LAKE_AT
    lake_d = 'M %.2f %.2f A %.2f %.2f 0 1 0 %.2f %.2f A %.2f %.2f 0 1 0 %.2f %.2f Z' % (
        lx - lrx, ly, lrx, lry, lx + lrx, ly, lrx, lry, lx - lrx, ly)
    river_d = river_path(*RIVER_AT)
    out = [path('M 0 0 H %g V %g H 0 Z %s %s' % (W, H, lake_d, river_d), grass, line=False, extra=' fill-rule="evenodd"'),
           path(lake_d, 'none'), path(river_d, 'none')]
    # The river leaves the lake: the short stream between the two pictures is the board's own.
    sx0, sx1 = RIVER_AT[0] + 28.5, RIVER_AT[0] + 50.5
    top = ly + lry * math.sqrt(1 - ((sx0 - lx) / lrx) ** 2) - 3
    water = palette['water']['drop']
    out.append(rect(sx0, top, sx1 - sx0, RIVER_AT[1] + 2 - top, water, r=0, line=False))
    for x in (sx0, sx1):
        out.append(path('M %.2f %.2f L %.2f %.2f' % (x, top + 2, x, RIVER_AT[1] + 2), 'none'))
    squares = [at(p) for p in table['board_squares']]
    # The track under the squares, a path from square to square around the loop.
    d = 'M %.2f %.2f ' % squares[0] + ' '.join('L %.2f %.2f' % p for p in squares[1:]) + ' Z'
    out.append(path(d, 'none', line=False, extra=' stroke="%s" stroke-width="26" stroke-linejoin="round"' % INK))
    out.append(path(d, 'none', line=False, extra=' stroke="%s" stroke-width="23.5" stroke-linejoin="round"' % path_c))
    seats = table['player_colors']
    starts = {s['start_coord']: rgb_hex(s['rgb']) for s in seats}
    for n, (x, y) in enumerate(squares, start=1):
        fill = starts.get(n, palette['cream'])
        out.append(circle(x, y, 9.5, fill))
        out.append(circle(x - 2.5, y - 2.5, 3.5, light(fill), line=False))
    for s in seats:
        c = rgb_hex(s['rgb'])
        yard = [at(p) for p in s['start_path']]
        cx = sum(p[0] for p in yard) / 4
        cy = sum(p[1] for p in yard) / 4
        out.append(circle(cx, cy, 33, light(c, 0.55)))
        for x, y in yard:
            out.append(circle(x, y, 9.5, c))
            out.append(circle(x, y, 5, dark(c), line=False))
        column = [at(p) for p in s['end_path']]
        last = at(table['board_squares'][s['end_coord'] - 1])
        lane = [last] + column
        d = 'M %.2f %.2f ' % lane[0] + ' '.join('L %.2f %.2f' % p for p in lane[1:])
        out.append(path(d, 'none', line=False, extra=' stroke="%s" stroke-width="17" stroke-linecap="round"' % INK))
        out.append(path(d, 'none', line=False, extra=' stroke="%s" stroke-width="14.5" stroke-linecap="round"' % light(c, 0.55)))
        for x, y in column:
            out.append(circle(x, y, 8.5, c))
            out.append(circle(x - 2, y - 2, 3, light(c), line=False))
    return svg(W, H, 'the ludo board: a winding loop of 48 squares, four yards and four home columns',
               '<g>%s</g>' % ''.join(out))


# ---- the landscape ----

def lake(palette):
    W, H = 239, 141
    water = palette['water']['drop']
    return svg(W, H, 'a lake with a lighter shallow rim', '<g>%s%s%s</g>' % (
        ellipse(W / 2, H / 2, W / 2 - 2, H / 2 - 2, water),
        ellipse(W / 2 - 20, H / 2 - 18, W / 3, H / 5, light(water), line=False),
        ellipse(W / 2 + 40, H / 2 + 25, 30, 6, palette['water']['bubble'], line=False)))


# Where the scene puts the lake and the river, in the board picture's units (the board is
# centred on the screen; the lake 13 left of and 110 above its centre, the river 142 right and
# 77 below), and the water's outline in them.
LAKE_AT = (336 - 13, 180 - 110, 239 / 2 - 2, 141 / 2 - 2)
RIVER_AT = (336 + 142 - 389 / 2, 180 + 77 - 207 / 2)


def river_path(ox=0, oy=0):
    pts = [(50.5, 0), (52, 50), (140, 92), (202, 101), (270, 112), (300, 170), (381, 180), (381, 200), (290, 195), (260, 135),
           (195, 123), (120, 112), (30, 60), (28.5, 0)]
    p = ['%.2f %.2f' % (x + ox, y + oy) for x, y in pts]
    return 'M %s C %s %s %s C %s %s %s L %s C %s %s %s C %s %s %s Z' % tuple(p)


def river(palette, shine):
    W, H = 389, 207
    water = palette['water']['drop']
    d = river_path()
    if not shine:
        body = path(d, water) + path('M 44 6 C 46 50 130 92 200 106', 'none', line=False,
                                     extra=' stroke="%s" stroke-width="5" stroke-linecap="round"' % light(water))
        return svg(W, H, 'a river winding down from the top left', '<g>%s</g>' % body)
    body = ''.join(ellipse(x, y, 14, 2.5, WHITE, line=False) for x, y in
                   ((118, 98), (180, 110), (240, 124), (292, 158), (348, 184)))
    return svg(W, H, 'glints on the river', '<g>%s</g>' % body)


def forest(palette):
    W, H = 122, 407
    hill = palette['outdoors']['hill']
    trunk = palette['wood']['floor_dark']
    out = [rect(2, 2, W - 4, H - 4, palette['outdoors']['grass'], r=8)]
    for i in range(7):
        x = 30 + (i % 2) * 50
        y = 40 + i * 55
        out.append(rect(x - 4, y + 14, 8, 16, trunk, r=2))
        out.append(circle(x, y, 22, hill))
        out.append(circle(x - 7, y - 7, 8, light(hill), line=False))
    return svg(W, H, 'a strip of round trees', '<g>%s</g>' % ''.join(out))


# ---- the figures ----

def dog_frame(ox, oy, colour, step):
    """A dog seen from above, facing up, in a 48 by 48 frame; step 0 stands, 1..3 walk."""
    cx, cy = ox + 24, oy + 26
    swing = [0, 3, 0, -3][step]
    leg = '#%s' % INK[1:]
    out = []
    for sx, sy, k in ((-8, -8, 1), (8, -8, -1), (-8, 9, -1), (8, 9, 1)):
        out.append(ellipse(cx + sx, cy + sy + k * swing, 3.5, 5, dark(colour, 0.2)))
    out.append(path('M %.2f %.2f q %.2f 4 0 7' % (cx, cy + 13, 3 + swing), 'none', line=False,
                    extra=' stroke="%s" stroke-width="3" stroke-linecap="round"' % leg))
    out.append(ellipse(cx, cy + 2, 10, 14, colour))
    out.append(ellipse(cx - 3, cy - 3, 4, 6, light(colour), line=False))
    out.append(ellipse(cx - 8, cy - 13, 3.5, 6, dark(colour, 0.3), rot=-20))
    out.append(ellipse(cx + 8, cy - 13, 3.5, 6, dark(colour, 0.3), rot=20))
    out.append(circle(cx, cy - 14, 7.5, colour))
    out.append(circle(cx - 2.5, cy - 16.5, 2.5, light(colour), line=False))
    out.append(circle(cx, cy - 21, 2, INK, line=False))
    return ''.join(out)


def dog_sheet(table):
    out = []
    for row, seat in enumerate(table['player_colors']):
        c = rgb_hex(seat['rgb'])
        for k, step in enumerate((1, 2, 3, 0)):  # walk 1..3, then standing ("home")
            out.append(dog_frame(k * 48, row * 48, c, step))
    return svg(192, 192, 'four coloured dogs seen from above, three walking steps and standing each', '<g>%s</g>' % ''.join(out))


def shadow():
    return svg(25, 25, 'a soft round shadow',
               '<g><circle cx="12.5" cy="12.5" r="11" fill="%s" fill-opacity="0.35"/></g>' % INK)


# ---- the wheel ----

FACES = [3, 5, 1, 6, 2, 4]


def wheel(colour, palette):
    W = 122
    c = W / 2
    out = [circle(c, c, 59, colour)]
    for i in range(6):
        a0 = math.radians((i - 1) * 60 - 30 - 90 + 60)
        a1 = a0 + math.radians(60)
        if i % 2 == 0:
            out.append(path('M %.2f %.2f L %.2f %.2f A 58 58 0 0 1 %.2f %.2f Z' % (
                c, c, c + 58 * math.cos(a0), c + 58 * math.sin(a0), c + 58 * math.cos(a1), c + 58 * math.sin(a1)),
                light(colour, 0.3), line=False))
    for i in range(6):
        a = math.radians(i * 60 - 30 - 90)
        out.append(path('M %.2f %.2f L %.2f %.2f' % (c, c, c + 58 * math.cos(a), c + 58 * math.sin(a)), 'none',
                        line=False, extra=' stroke="%s" stroke-width="%g"' % (INK, LINE)))
        out.append(circle(c + 54 * math.cos(a), c + 54 * math.sin(a), 2.5, palette['cream']))
    for i, face in enumerate(FACES):
        a = math.radians(i * 60 - 90)
        px, py = c + 38 * math.cos(a), c + 38 * math.sin(a)
        out.append('<g transform="rotate(%g %.2f %.2f)">%s%s</g>' % (
            i * 60, px, py, rect(px - 11, py - 11, 22, 22, WHITE, r=4), pips(face, px, py, 6, 2.2)))
    out.append(circle(c, c, 18, palette['cream']))
    out.append(circle(c - 4, c - 4, 6, WHITE, line=False))
    return svg(W, W, 'the wheel die: six sectors printing 3, 5, 1, 6, 2 and 4 as pips clockwise from the top',
               '<g>%s</g>' % ''.join(out))


def pointer(colour):
    W, H = 18, 42
    pivot = 0.23 * H
    d = 'M 9 %.2f L 15 %.2f L 9 40 L 3 %.2f Z' % (pivot - 6, pivot + 6, pivot + 6)
    return svg(W, H, 'a pointer hanging from its pin, pointing down', '<g>%s%s%s</g>' % (
        path(d, colour), circle(9, pivot, 5.5, light(colour)), circle(9, pivot, 2, INK, line=False)))


def dice(face):
    return svg(30, 30, 'a die face showing %d' % face,
               '<g>%s%s</g>' % (rect(1.5, 1.5, 27, 27, WHITE, r=5), pips(face, 15, 15, 7, 2.6)))


# ---- the set-up's buttons and icons ----

def seat_button(colour):
    return svg(30, 30, 'a round seat button', '<g>%s%s</g>' % (
        circle(15, 15, 13.5, colour), ellipse(11, 10, 6, 4, light(colour), line=False)))


def human_icon():
    skin = '#f6c8a0'
    return svg(30, 30, 'a person', '<g>%s%s</g>' % (
        path('M 7 26 C 7 17 23 17 23 26 Z', '#5ac26e'), circle(15, 11, 5.5, skin)))


def cpu_icon():
    return svg(30, 30, 'a computer screen', '<g>%s%s%s</g>' % (
        rect(5, 6, 20, 14, '#c9ced6', r=3), rect(8, 9, 14, 8, '#3a3a44', r=2, line=False),
        rect(10, 22, 10, 3, '#8e96a2', r=1.5)))


def none_icon():
    return svg(30, 30, 'nobody: a crossed circle', '<g>%s%s</g>' % (
        circle(15, 15, 9, 'none', sw=3), path('M 9 21 L 21 9', 'none', line=False,
                                               extra=' stroke="%s" stroke-width="3" stroke-linecap="round"' % INK)))


def drawings(root):
    with open(os.path.join(root, 'assets/data/minigames/minigame_ludo.json')) as f:
        table = json.load(f)
    with open(os.path.join(root, 'assets/art/palette.json')) as f:
        palette = json.load(f)
    seats = [rgb_hex(s['rgb']) for s in table['player_colors']]
    out = {
        'bg.svg': board(table, palette),
        'lake.svg': lake(palette),
        'river1.svg': river(palette, False),
        'river2.svg': river(palette, True),
        'ludo_bg_forest.svg': forest(palette),
        'ludo_dog.svg': dog_sheet(table),
        'ludo_shadow.svg': shadow(),
        'human_ludo.svg': human_icon(),
        'cpu_ludo.svg': cpu_icon(),
        'none_ludo.svg': none_icon(),
    }
    for i, c in enumerate(seats, start=1):
        out['wheel_%d.svg' % i] = wheel(c, palette)
        out['wheel_index%d.svg' % i] = pointer(dark(c, 0.15))
    for face in range(1, 7):
        out['dice%d.svg' % face] = dice(face)
    for name, c in zip(('blue', 'red', 'yellow', 'purple'), seats):
        out['%s_button_ludo.svg' % name] = seat_button(c)
    return out


def main():
    return run(lambda root: {os.path.join(OUT, name): text for name, text in drawings(root).items()},
               'ludo_art.py (from the board table)')


if __name__ == '__main__':
    sys.exit(main())
