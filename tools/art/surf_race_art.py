#!/usr/bin/env python3
"""Draws surf race's pictures in the house style, everything seen from above with the ride
heading up the picture, into assets/art/images/minigames/minigame_surf_race/ (and the small
stone's ripple ring into crossy's folder, beside the stone it rings).

    surf_race_art.py [--root DIR] [--check]

Sizes are the ones the game's tables give. The sheets match their frame tables: the shark
17 frames of 185 by 79, two to a row at x 2 and 192, rows 83 apart from y 2, the 17th alone;
the splash 9 frames of 86 by 70 in a column at x 2, 74 apart from y 2; the speed arrow
4 frames of 27 by 40 at (2, 2), (33, 2), (2, 46), (33, 46); each fish shoal 3 frames of
76 by 141 at (2, 2), (82, 2), (162, 2). The pet's surf frames are on the top-view sheet
(crossy_art.py with surf_pet.py, beside this file). With --check nothing is written: the drawings on disk
must be the ones this script makes.
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crossy_art import Art, light, dark, svg  # noqa: E402
from svg import arguments, num as n, palette, Pen, write_or_check  # noqa: E402

OUT = 'assets/art/images/minigames/minigame_surf_race'
CROSSY = 'assets/art/images/minigames/minigame_crossy'


class Surf(Art):
    def __init__(self, palette):
        super().__init__(palette)
        self.s = palette['surf_race']
        self.path = Pen(self.ink, self.line).path

    def stroke(self, on=True):
        return Pen(self.ink, self.line, join_all=True).outline(on)

    def poly(self, pts, fill, stroke=True, extra=''):
        return '<path d="M%s Z" fill="%s"%s%s/>' % (' L'.join('%s %s' % (n(x), n(y)) for x, y in pts), fill,
                                                    self.stroke(stroke), extra)

    def ring(self, cx, cy, rx, ry, width=2.2):
        """A ripple: a foam ring with a thinner bright ring inside."""
        foam = self.s['foam']
        return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="%s" stroke-opacity="0.9"/>'
                '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="#ffffff" stroke-width="%s" stroke-opacity="0.6"/>'
                % (n(cx), n(cy), n(rx - width / 2), n(ry - width / 2), foam, n(width),
                   n(cx), n(cy), n(rx - width * 1.6), n(ry - width * 1.6), n(width / 2)))

    # ---- the sea and the surfer ----
    def sea(self, w, h):
        s = self.s
        b = self.rect(0, 0, w, h, s['sea'], 0, False)
        rnd = random.Random(7)
        for _ in range(46):
            x, y = rnd.uniform(10, w - 30), rnd.uniform(8, h - 8)
            L = rnd.uniform(14, 30)
            b += ('<path d="M%s %s q%s -4 %s 0 t%s 0" fill="none" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>'
                  % (n(x), n(y), n(L / 4), n(L / 2), n(L / 2), s['sea_line']))
        for _ in range(20):
            x, y = rnd.uniform(10, w - 10), rnd.uniform(8, h - 8)
            b += self.ellipse(x, y, rnd.uniform(10, 26), rnd.uniform(3, 6), s['sea_deep'], False, ' fill-opacity="0.5"')
        return b

    def track(self):
        foam = self.s['foam']
        b = self.path('M7 0 L13 0 Q17 14 19.5 31.5 L0.5 31.5 Q3 14 7 0 Z', foam, False, ' fill-opacity="0.85"')
        b += self.path('M8.5 0 Q6 16 4 31 M11.5 0 Q14 16 16 31', 'none', False,
                       ' stroke="#ffffff" stroke-width="1.2" stroke-linecap="round"')
        return b

    def board(self, lean):
        """A surfboard, nose up; leaning shows the rail on the side it leans to."""
        colour = self.s['boards'][0]
        w, h = 31, 87
        cx = w / 2
        half = 12.5 - 1.5 * abs(lean)
        nose = cx + 2 * lean
        outline = ('M%s 1.5 Q%s 14 %s 44 Q%s 80 %s 85.5 L%s 85.5 Q%s 80 %s 44 Q%s 14 %s 1.5 Z'
                   % (n(nose), n(cx + half), n(cx + half), n(cx + half - 1), n(cx + 5), n(cx - 5),
                      n(cx - half + 1), n(cx - half), n(cx - half), n(nose)))
        b = self.path(outline, colour)
        if lean:
            # The lowered rail, darker, on the side it leans to.
            x = cx + lean * (half - 2.5)
            b += self.path('M%s 10 Q%s 44 %s 80' % (n(nose + lean * 3), n(x + lean * 1.2), n(cx + lean * 4)), 'none', False,
                           ' stroke="%s" stroke-width="3" stroke-linecap="round"' % dark(colour, 0.2))
        b += self.path('M%s 6 L%s 82' % (n(nose), n(cx)), 'none', False,
                       ' stroke="%s" stroke-width="2"' % self.s['board_stripe'])
        b += self.ellipse(cx - 4 + lean, 22, 3, 10, light(colour), False)
        return b

    # ---- obstacles ----
    def island(self):
        s = self.s
        b = self.ellipse(50, 53, 47, 50, s['sand_wet'])
        b += self.ellipse(50, 51, 41, 44, s['sand'], False)
        b += self.ellipse(38, 36, 18, 14, light(s['sand']), False)
        for x, y in ((66, 70), (30, 68), (72, 40)):
            b += self.ellipse(x, y, 2.5, 2, dark(s['sand'], 0.15), False)
        return b

    def stone(self, pts, w, h):
        c = self.s['stone']
        b = self.poly(pts, c)
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        b += self.ellipse(min(xs) + (max(xs) - min(xs)) * 0.38, min(ys) + (max(ys) - min(ys)) * 0.32,
                          (max(xs) - min(xs)) * 0.2, (max(ys) - min(ys)) * 0.14, light(c), False)
        b += self.path('M%s %s l6 5 l-2 7' % (n(w * 0.55), n(h * 0.5)), 'none', False,
                       ' stroke="%s" stroke-width="1.2" stroke-linecap="round"' % dark(c, 0.25))
        return b

    def buoy(self, size, variant):
        s = self.s
        c = size / 2
        r = c - 1.5
        if variant == 1:
            b = '<circle cx="%s" cy="%s" r="%s" fill="%s"%s/>' % (n(c), n(c), n(r), s['buoy_red'], self.stroke())
            for a in (45, 135):
                b += self.rect(c - 3, 1.5, 6, size - 3, '#ffffff', 0, False, ' transform="rotate(%d %s %s)"' % (a, n(c), n(c)))
            b += '<circle cx="%s" cy="%s" r="%s" fill="none"%s/>' % (n(c), n(c), n(r), self.stroke())
            b += '<circle cx="%s" cy="%s" r="%s" fill="%s"%s/>' % (n(c), n(c), n(r * 0.35), dark(s['buoy_red'], 0.2), self.stroke())
            b += self.ellipse(c - r * 0.45, c - r * 0.5, r * 0.25, r * 0.15, light(s['buoy_red']), False)
            return b
        b = '<circle cx="%s" cy="%s" r="%s" fill="%s"%s/>' % (n(c), n(c), n(r), s['buoy_yellow'], self.stroke())
        b += self.ellipse(c - r * 0.4, c - r * 0.45, r * 0.3, r * 0.18, light(s['buoy_yellow']), False)
        b += '<circle cx="%s" cy="%s" r="%s" fill="%s"%s/>' % (n(c), n(c), n(r * 0.5), s['buoy_red'], self.stroke())
        b += '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="1"/>' % (n(c), n(c), n(r * 0.22), '#fff3c4', self.ink)
        return b

    def post(self):
        wood = self.p['wood']['floor_dark']
        b = self.ellipse(5.5, 7.5, 4.6, 6.6, wood)
        b += self.ellipse(5.5, 7.5, 2.6, 4, light(wood, 0.2), False)
        b += self.path('M1.2 9 Q5.5 11.5 9.8 9', 'none', False, ' stroke="%s" stroke-width="1.2"' % self.p['cream'])
        return b

    def boat(self, colour):
        s = self.s
        # The hull's outline, bow at the right where the rope goes to the post.
        pts = [(-33, -17), (1, -18), (22, -15), (35, -2), (27, 7), (11, 14), (-11, 15), (-33, 13)]
        hull = [(x + 35, y + 19) for x, y in pts]
        b = self.poly(hull, colour)
        inner = [(x * 0.82 + 33, y * 0.72 + 19) for x, y in pts]
        b += self.poly(inner, s['hull_inside'], False)
        for x in (12, 30, 46):
            b += self.rect(x, 8.5, 5, 21, s['bench'], 1.5, False)
        b += self.rect(4, 4.5, 24, 3, light(colour), 1.5, False)
        b += self.ellipse(65, 17.5, 1.6, 1.6, self.ink, False)
        return b

    # ---- the shore, land on the right ----
    def shore(self, kind):
        """A shore piece: land to the right of a water edge, given from the piece's top down in the
        picture's own units (the bottom piece's land narrows away downwards, the up piece's
        upwards, so pieces join at x 21.5)."""
        s = self.s
        w, h, edge = {
            'bottom': (83, 153, [(21.5, 0), (24, 24), (29, 46), (38, 64), (50, 82), (66, 104), (82.5, 123)]),
            'up': (83, 150, [(82.5, 25), (62, 52), (44, 80), (33, 104), (26, 128), (21.5, 150)]),
            'middle': (83, 570, [(21.5 + (0 if i in (0, 12) else (2 if i % 2 else -1)), 570 * i / 12) for i in range(13)]),
        }[kind]
        right = [(83, edge[-1][1]), (83, edge[0][1])]
        shifted = lambda dx: [(min(x + dx, 83) if x < 80 else x, y) for x, y in edge]
        b = self.poly(shifted(-4) + right, s['foam'], False, ' fill-opacity="0.9"')
        b += self.poly(edge + right, s['sand_wet'], False)
        b += self.poly(shifted(5) + right, s['sand'], False)
        b += '<polyline points="%s" fill="none"%s/>' % (' '.join('%s,%s' % (n(x), n(y)) for x, y in edge), self.stroke())
        # The light falls on the beach just above the water's edge, towards the top left.
        x, y, tall = {'bottom': (34, 10, 50), 'up': (72, 50, 40), 'middle': (34, 10, 60)}[kind]
        b += self.rect(x, y, 8, tall, light(s['sand']), 4, False)
        return w, h, b

    def pier(self):
        wood = self.p['wood']
        b = ''
        for x in (10, 50, 90, 130, 168):
            for y in (3.5, 42.5):
                b += '<circle cx="%s" cy="%s" r="3" fill="%s"%s/>' % (n(x), n(y), wood['floor_dark'], self.stroke())
        b += self.rect(1.5, 6, 175, 34, wood['floor'], 3)
        for x in range(12, 176, 11):
            b += self.rect(x, 7, 1, 32, wood['floor_dark'], 0, False)
        b += self.rect(4, 8.5, 60, 4, wood['floor_light'], 2, False)
        return b

    def palm(self):
        s = self.s
        leaf = s['palm_leaf']
        b = self.ellipse(30, 30, 20, 18, self.p['shadow'], False, ' fill-opacity="0.25"')
        for i in range(7):
            a = i * 360 / 7 + 10
            b += self.path('M27 26 Q%s %s %s %s Q%s %s 27 26 Z' % (
                n(27 + 16 * math.cos(math.radians(a - 14))), n(26 + 16 * math.sin(math.radians(a - 14))),
                n(27 + 24 * math.cos(math.radians(a))), n(26 + 23 * math.sin(math.radians(a))),
                n(27 + 16 * math.cos(math.radians(a + 14))), n(26 + 16 * math.sin(math.radians(a + 14)))), leaf)
            b += self.path('M27 26 L%s %s' % (n(27 + 20 * math.cos(math.radians(a))), n(26 + 19 * math.sin(math.radians(a)))),
                           'none', False, ' stroke="%s" stroke-width="1"' % dark(leaf, 0.2))
        b += self.ellipse(21, 19, 6, 4, light(leaf), False)
        b += '<circle cx="27" cy="26" r="4" fill="%s"%s/>' % (s['trunk'], self.stroke())
        for x, y in ((24.5, 23.5), (29.5, 23.5), (27, 28.5)):
            b += '<circle cx="%s" cy="%s" r="1.8" fill="%s"/>' % (n(x), n(y), dark(s['trunk'], 0.3))
        return b

    def towel(self, colour):
        b = self.rect(1.5, 1.5, 52, 29, colour, 3)
        for x in (12, 24, 36):
            b += self.rect(x, 1.5, 5, 29, '#ffffff', 0, False, ' fill-opacity="0.85"')
        b += self.rect(4, 4, 6, 10, light(colour), 2, False)
        for x in (0.3, 54.7):
            b += self.path('M%s 4 L%s 28' % (n(x), n(x)), 'none', False,
                           ' stroke="%s" stroke-width="1" stroke-dasharray="1.5 1.5"' % dark(colour, 0.2))
        return b

    def parasol(self, colour):
        cx, cy, r = 30, 31, 27
        b = self.ellipse(cx + 2, cy + 3, r, r, self.p['shadow'], False, ' fill-opacity="0.25"')
        b += '<circle cx="%s" cy="%s" r="%s" fill="#ffffff"%s/>' % (cx, cy, r, self.stroke())
        for i in range(0, 8, 2):
            a0, a1 = math.radians(i * 45), math.radians(i * 45 + 45)
            b += self.path('M%s %s L%s %s A%s %s 0 0 1 %s %s Z' % (
                cx, cy, n(cx + r * math.cos(a0)), n(cy + r * math.sin(a0)), r, r,
                n(cx + r * math.cos(a1)), n(cy + r * math.sin(a1))), colour, False)
        b += '<circle cx="%s" cy="%s" r="%s" fill="none"%s/>' % (cx, cy, r, self.stroke())
        b += self.ellipse(cx - 10, cy - 11, 7, 4.5, '#ffffff', False, ' fill-opacity="0.35"')
        b += '<circle cx="%s" cy="%s" r="2.5" fill="%s"%s/>' % (cx, cy, self.p['wood']['floor_dark'], self.stroke())
        return b

    def wave(self):
        foam = self.s['foam']
        b = self.path('M16 1.5 Q27 30 24 61 Q27 92 16 120.5 Q9 92 10 61 Q9 30 16 1.5 Z', foam, False, ' fill-opacity="0.85"')
        b += self.path('M18 8 Q24 34 21 61 Q24 88 18 114', 'none', False,
                       ' stroke="#ffffff" stroke-width="2" stroke-linecap="round"')
        b += self.path('M8 20 Q4 61 8 102', 'none', False,
                       ' stroke="%s" stroke-width="1.5" stroke-linecap="round" stroke-opacity="0.6"' % foam)
        return b

    # ---- pick-ups ----
    def sea_star(self):
        c = self.s['star']
        pts = []
        for i in range(10):
            a = math.radians(-90 + i * 36)
            r = 12.5 if i % 2 == 0 else 5.5
            pts.append((13.5 + r * math.cos(a), 13.6 + r * math.sin(a)))
        b = self.poly(pts, c)
        b += self.ellipse(11, 10, 3, 2.2, light(c), False)
        for x, y in ((13.5, 6), (19, 12), (17, 18), (10, 18), (8, 12)):
            b += '<circle cx="%s" cy="%s" r="0.9" fill="%s"/>' % (n(x), n(y), dark(c, 0.2))
        return b

    def star_shadow(self):
        return self.ellipse(9.5, 3.5, 9, 3, self.p['shadow'], False, ' fill-opacity="0.45"')

    def arrow(self, frame):
        """Two chevrons pointing up; the lit one climbs with the frame."""
        c = self.s['arrow']
        b = ''
        for i in range(3):
            y = 26 - i * 11
            lit = (3 - frame) % 4 == i
            fill = light(c, 0.6) if lit else c
            b += self.poly([(2, y + 10), (13.5, y), (25, y + 10), (25, y + 15), (13.5, y + 6), (2, y + 15)], fill)
        return b

    # ---- animals ----
    def shark(self, k, frames=17):
        c = self.s['shark']
        ph = math.sin(2 * math.pi * k / frames)
        cy = 39.5
        # The body bends as it swims to the right; the tail swings most.
        def bend(x):
            t = (150 - x) / 150
            return ph * 10 * max(0, t) ** 2
        top = [(x, cy - hw + bend(x)) for x, hw in ((160, 2), (150, 8), (130, 13), (100, 15), (70, 13), (40, 8), (20, 4))]
        bottom = [(x, cy + hw + bend(x)) for x, hw in ((20, 4), (40, 8), (70, 13), (100, 15), (130, 13), (150, 8), (160, 2))]
        body = self.poly(top + [(14, cy + bend(14))] + bottom, c, True, ' fill-opacity="0.8"')
        tb = bend(10)
        tail = self.poly([(22, cy + bend(22)), (4, cy - 16 + tb * 1.3), (11, cy + tb), (4, cy + 16 + tb * 1.3)], c, True,
                         ' fill-opacity="0.8"')
        fins = ''
        for side in (-1, 1):
            fins += self.poly([(112, cy + side * 13 + bend(112)), (92, cy + side * (34 - 3 * ph * side) + bend(92)),
                               (98, cy + side * 13 + bend(98))], c, True, ' fill-opacity="0.8"')
        fin = self.poly([(98, cy - 2 + bend(98)), (82, cy + bend(82)), (98, cy + 2 + bend(98))], dark(c, 0.25), False)
        hl = self.ellipse(120, cy - 6 + bend(120), 18, 3, light(c), False, ' fill-opacity="0.8"')
        return tail + fins + body + hl + fin

    def fish_flock(self, k, colour, seed):
        """A shoal heading up; frame k swings the tails."""
        rnd = random.Random(seed)
        b = ''
        for _ in range(9):
            x, y = rnd.uniform(14, 62), rnd.uniform(16, 126)
            a = rnd.uniform(-12, 12)
            wag = (-14, 0, 14)[k]
            b += ('<g transform="translate(%s %s) rotate(%s)">' % (n(x), n(y), n(a)) +
                  self.poly([(0, 8), (-5, 17), (5, 17)], colour, True, ' transform="rotate(%d 0 8)"' % wag) +
                  self.ellipse(0, -2, 5, 11, colour) + self.ellipse(-1.8, -4, 1.6, 5, light(colour), False) +
                  '<circle cx="-2.2" cy="-9" r="1" fill="%s"/><circle cx="2.2" cy="-9" r="1" fill="%s"/></g>' % (self.ink, self.ink))
        return b

    def splash(self, k, frames=9):
        """Water thrown up by a crash: it bursts, spreads and falls back as foam."""
        foam = self.s['foam']
        t = k / (frames - 1)
        cx, cy = 43, 35
        b = ''
        r = 8 + 24 * t
        alpha = 1 - 0.6 * t
        b += ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="%s" stroke-opacity="%s"/>'
              % (cx, cy, n(r + 6), n(r * 0.8 + 5), foam, n(3 - 2 * t), n(alpha)))
        if t < 0.85:
            b += self.ellipse(cx, cy, 12 * (1 - t) + 4, 10 * (1 - t) + 3, '#ffffff', True,
                              ' fill-opacity="%s" stroke-opacity="%s"' % (n(alpha), n(alpha * 0.6)))
        for i in range(8):
            a = math.radians(i * 45 + 20)
            d = 6 + 28 * t
            size = 4.5 * (1 - t * 0.7)
            b += self.ellipse(cx + d * math.cos(a), cy + d * 0.8 * math.sin(a), size, size, foam, True,
                              ' fill-opacity="%s" stroke-opacity="%s"' % (n(alpha), n(alpha * 0.6)))
        return b


def frames_sheet(w, h, title, parts):
    body = ''.join('<g transform="translate(%s %s)">%s</g>' % (n(x), n(y), b) for x, y, b in parts)
    return svg(w, h, title, body)


def drawings(a):
    s = a.s
    out = {}

    def add(name, w, h, title, body, folder=OUT):
        out[os.path.join(folder, name + '.svg')] = svg(w, h, title, body)

    add('sea_bg', 360, 570, 'the open sea seen from above, with ripples', a.sea(360, 570))
    add('surf_track', 20, 32, 'the foamy wake behind the surfboard', a.track())
    for name, lean in (('surf_left', -1), ('surf_middle', 0), ('surf_right', 1)):
        add(name, 31, 87, 'a surfboard seen from above, nose up, %s' % ('upright' if not lean else 'leaning ' + name[5:]),
            a.board(lean))
    add('island', 100, 106, 'a small round sandy island seen from above', a.island())
    add('circle_island', 100, 106, 'the ripple ring round an island', a.ring(50, 53, 49, 52, 3))
    add('circle_stone', 28, 28, 'the ripple ring round a stone', a.ring(14, 14, 13.5, 13.5, 1.8), CROSSY)
    big = [(-13, -21), (4, -26), (16, -23), (24, -17), (31, 2), (20, 19), (7, 25), (-4, 24), (-26, 18), (-32, 10),
           (-31, -4), (-19, -12)]
    add('stone_2', 65, 55, 'a large rock in the sea seen from above', a.stone([(x + 32.5, y + 27.5) for x, y in big], 65, 55))
    add('circle_stone_2', 65, 55, 'the ripple ring round a large rock', a.ring(32.5, 27.5, 32, 27, 2.4))
    add('buoy_water_circle', 43, 43, 'the ripple ring round a buoy', a.ring(21.5, 21.5, 21, 21, 2.2))
    add('buoy_1', 31, 31, 'a red and white ring buoy seen from above', a.buoy(31, 1))
    add('buoy_2', 43, 43, 'a yellow marker buoy with a lamp seen from above', a.buoy(43, 2))
    add('post', 11, 15, 'a mooring post with a rope round it, seen from above', a.post())
    for i, c in enumerate(s['hulls'], 1):
        add('boat_%d' % i, 70, 37, 'a rowing boat seen from above, its bow to the right', a.boat(c))
    for kind in ('bottom', 'middle', 'up'):
        w, h, body = a.shore(kind)
        what = {'bottom': 'where a beach starts', 'middle': 'a straight beach', 'up': 'where a beach ends'}[kind]
        add('shore_' + kind, w, h, 'the sandy shore on the right, seen from above: %s' % what, body)
    add('pier', 178, 46, 'a wooden pier on posts, seen from above', a.pier())
    add('palm', 54, 52, 'a palm tree seen from above', a.palm())
    for i, c in enumerate(s['towels'], 1):
        add('towel_%d' % i, 55, 32, 'a striped beach towel', a.towel(c))
    for i, c in enumerate(s['parasols'], 1):
        add('parasol_%d' % i, 61, 65, 'a beach parasol seen from above', a.parasol(c))
    add('wave', 30, 122, 'a long wave crest of foam', a.wave())
    add('sea_star', 27, 26, 'an orange sea star', a.sea_star())
    add('sea_star_shadow', 19, 7, 'the shadow of a sea star', a.star_shadow())
    add('sprite_speed/speed_water_circle', 28, 41, 'the ripple ring round a speed arrow', a.ring(14, 20.5, 13.5, 20, 2))
    out[os.path.join(OUT, 'sprite_speed/fast_fast.svg')] = frames_sheet(
        60, 86, 'four frames of green chevrons pointing up, the lit one climbing',
        [(x, y, a.arrow(k)) for k, (x, y) in enumerate(((2, 2), (33, 2), (2, 46), (33, 46)))])
    out[os.path.join(OUT, 'sprite_shark/shark_shark.svg')] = frames_sheet(
        378, 745, 'seventeen frames of a shark under water swimming to the right, its tail swinging',
        [(2 if k == 16 else (2, 192)[k % 2], 2 + 83 * (k // 2), a.shark(k)) for k in range(17)])
    out[os.path.join(OUT, 'sprite_water_poof/water_poof.svg')] = frames_sheet(
        88, 664, 'nine frames of a splash of water bursting and falling back', [(2, 2 + 74 * k, a.splash(k)) for k in range(9)])
    for i, (colour, seed) in enumerate(((s['fish'], 3), (a.p['piano_tiles']['lily_light'], 11)), 1):
        out[os.path.join(OUT, 'sprite_fish_flock/fish_flock_%d.svg' % i)] = frames_sheet(
            238, 143, 'three frames of a shoal of fish swimming up, seen from above, their tails wagging',
            [(x, 2, a.fish_flock(k, colour, seed)) for k, x in enumerate((2, 82, 162))])
    return out


def sheet_faults(root):
    """The top-view sheet's table and the surf sequences must find the frames where the sheet
    has them: one list per fur colour, sequences "1" to "10" of the pose's three frames."""
    with open(os.path.join(root, 'assets/data/sprite_sheets_def.json')) as f:
        defs = json.load(f)
    faults = []
    top = defs.get('getTopViewData', {})
    cols = top.get('sheetContentWidth', 0) // 40
    rows = top.get('sheetContentHeight', 0) // 40
    if (cols, rows, top.get('numFrames')) != (10, 44, 440):
        faults.append('getTopViewData: not the 10 by 44 frames of the drawn sheet')
    surf = defs.get('getSurfSequencesData', [])
    if len(surf) != 11:
        faults.append('getSurfSequencesData: %d lists, not one per fur colour (11)' % len(surf))
    for c, seqs in enumerate(surf):
        want = [{'name': str(k), 'start': 110 + 30 * c + 3 * (k - 1) + 1, 'count': 3} for k in range(1, 11)]
        got = [{key: q.get(key) for key in ('name', 'start', 'count')} for q in seqs if isinstance(q, dict)]
        if got != want:
            faults.append('getSurfSequencesData[%d]: not the ten poses of fur colour c%d' % (c + 1, c + 1))
    return faults


def main():
    args = arguments()
    faults = write_or_check(args.root, drawings(Surf(palette(args.root))), args.check, 'surf_race_art.py')
    if args.check:
        sheets = sheet_faults(args.root)
        for fault in sheets:
            print(fault)
        print('%d faults in the sheet tables' % len(sheets))
        faults += len(sheets)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
