#!/usr/bin/env python3
"""Draws crossy's pictures in the house style: everything seen from above, the vehicles and
floats drawn for travel to the left (their front at the left), into
assets/art/images/minigames/minigame_crossy/, and the pet seen from above in its eleven fur
colours into assets/art/images/minigames/minigame_surf_race/character_top_top_view.svg.

    crossy_art.py [--root DIR] [--check]

The pet sheet has one row of ten 40 by 40 frames per fur colour (c1 to c11, top to bottom):
1 to 4 run, 5 and 6 stand and breathe, 7 and 8 wag the tail, 9 is flattened by traffic and
10 sinks in the water. Below them, three rows per fur colour hold the surf poses that
tools/art/surf_pet.py lays out. With --check nothing is written: the drawings on disk must be the ones
this script makes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from surf_pet import surf_frames  # noqa: E402
from svg import dark, document, light, palette, Pen, run, short_g  # noqa: E402

OUT = 'assets/art/images/minigames/minigame_crossy'
TOP_VIEW = 'assets/art/images/minigames/minigame_surf_race/character_top_top_view.svg'
FRAMES = 10


def svg(w, h, title, body):
    return document(w, h, title, '<g>%s</g>' % body)


class Art:
    def __init__(self, palette):
        self.p = palette
        self.ink = palette['outline']['colour']
        self.line = palette['outline']['width']
        self.c = palette['crossy']
        pen = Pen(self.ink, self.line, fmt=short_g)
        self.rect, self.ellipse = pen.rect, pen.ellipse

    def shadow(self, w, h, r):
        # A shadow is the body's outline filled in the shadow colour, half seen.
        return self.rect(0, 0, w, h, self.p['shadow'], r, False, ' fill-opacity="0.35"')

    # ---- vehicles, front at the left ----
    def car(self, colour):
        w, h = 53, 29
        b = self.rect(1.5, 1.5, w - 3, h - 3, colour, 7)
        b += self.rect(4, 4, 20, 8, light(colour), 4, False)
        b += self.rect(10, 4.5, 9, h - 9, self.c['glass'], 2.5)          # windscreen
        b += self.rect(20, 5, 17, h - 10, dark(colour, 0.12), 3, False)   # roof
        b += self.rect(38, 5.5, 6, h - 11, self.c['glass'], 2)            # rear window
        b += self.ellipse(3.5, 7, 1.6, 2.2, self.c['lamp'], False) + self.ellipse(3.5, h - 7, 1.6, 2.2, self.c['lamp'], False)
        b += self.rect(w - 4, 5, 2, 4, self.c['tail_lamp'], 1, False) + self.rect(w - 4, h - 9, 2, 4, self.c['tail_lamp'], 1, False)
        return b

    def cabin(self, colour):
        w, h = 40, 35
        b = self.rect(1.5, 1.5, w - 3, h - 3, colour, 6)
        b += self.rect(4, 4, 14, 9, light(colour), 4, False)
        b += self.rect(6, 5, 8, h - 10, self.c['glass'], 2.5)
        b += self.rect(17, 5, 18, h - 10, dark(colour, 0.12), 3, False)
        b += self.ellipse(3.5, 8, 1.6, 2.4, self.c['lamp'], False) + self.ellipse(3.5, h - 8, 1.6, 2.4, self.c['lamp'], False)
        return b

    def trailer(self, colour):
        w, h = 71, 38
        b = self.rect(1.5, 1.5, w - 3, h - 3, colour, 4)
        b += self.rect(4, 4, 30, 10, light(colour), 4, False)
        for i in range(1, 6):
            x = 1.5 + i * (w - 3) / 6
            b += '<path d="M%g 4 L%g %g" stroke="%s" stroke-width="1" fill="none"/>' % (x, x, h - 4, dark(colour, 0.2))
        return b

    # ---- floats ----
    def raft(self):
        w, h = 75, 36
        wood = self.c['raft']
        b = ''
        for i in range(5):
            y = 1.5 + i * (h - 3) / 5
            b += self.rect(2 + (i % 2), y, w - 4 - (i % 2) * 2, (h - 3) / 5, wood if i % 2 else light(wood, 0.15), 2.5)
        b += self.rect(5, 3, 22, 4, light(wood), 2, False)
        for x in (12, w - 12):
            b += self.rect(x - 2.5, 1, 5, h - 2, dark(wood, 0.25), 2)
        return b

    def log(self):
        w, h = 111, 22
        bark = self.c['log']
        b = self.rect(1.5, 1.5, w - 3, h - 3, bark, 9)
        b += self.rect(10, 4, 40, 4, light(bark), 2, False)
        for x in (30, 58, 84):
            b += '<path d="M%g 6 Q%g 11 %g 16" stroke="%s" stroke-width="1" fill="none"/>' % (x, x + 4, x, dark(bark, 0.25))
        b += self.ellipse(w - 6, h / 2, 4.5, h / 2 - 2, self.c['log_end'])
        b += self.ellipse(w - 6, h / 2, 2, 4, 'none', False, ' stroke="%s" stroke-width="1"' % dark(self.c['log_end'], 0.25))
        return b

    def trace(self):
        foam = self.p['water']['bubble']
        return ('<path d="M1 6.5 Q8 1.5 15 5 Q22 8.5 28 5.5 L28 8 Q22 11.5 15 9 Q8 6 1 6.5 Z" fill="%s" fill-opacity="0.85"/>'
                '<path d="M4 6 Q9 3.5 14 5.5" stroke="#ffffff" stroke-width="1" fill="none"/>' % foam)

    # ---- trains, front at the left ----
    def locomotive(self, colour):
        w, h = 80, 34
        b = self.rect(1.5, 1.5, w - 3, h - 3, colour, 8)
        b += self.rect(4, 4, 30, 8, light(colour), 4, False)
        b += self.rect(52, 5, 22, h - 10, self.c['glass'], 3)    # the driver's cab
        b += self.ellipse(14, h / 2, 5, 5, dark(colour, 0.3))       # chimney
        b += self.ellipse(13, h / 2 - 1.2, 2, 2, light(colour, 0.5), False)
        b += self.ellipse(3.5, 8, 1.6, 2.4, self.c['lamp'], False) + self.ellipse(3.5, h - 8, 1.6, 2.4, self.c['lamp'], False)
        return b

    def wagon(self, colour):
        w, h = 48, 34
        b = self.rect(1.5, 2, w - 3, h - 4, colour, 4)
        b += self.rect(4, 4.5, 18, 5, light(colour), 2.5, False)
        b += self.rect(5, 7, w - 10, h - 14, dark(colour, 0.18), 2, False)
        return b

    def cargo(self, kind):
        w, h = 48, 34
        c = self.c['cargo'][kind]
        if kind == 0:      # crates
            return ''.join(self.rect(x, y, 12, 9, c, 1.5) for x in (8, 22) for y in (8, 17))
        if kind == 1:      # barrels
            return ''.join(self.ellipse(x, y, 5, 5, c) + self.ellipse(x - 1.5, y - 1.5, 2, 2, light(c), False)
                           for x in (13, 24, 35) for y in (12, 22))
        if kind == 2:      # logs
            return ''.join(self.rect(7, y, 34, 5, c, 2.5) for y in (9, 14.5, 20))
        if kind == 3:      # coal
            return self.ellipse(24, 17, 16, 9, c) + self.ellipse(19, 14, 6, 3, light(c), False)
        return self.rect(8, 8, 32, 18, c, 3) + self.rect(10, 10, 12, 5, light(c), 2, False)   # a sheeted load

    # ---- scenery ----
    def tree(self):
        leaf = self.c['tree']
        b = self.ellipse(19.5, 21, 16, 15, self.p['shadow'], False, ' fill-opacity="0.3"')
        b += self.ellipse(18, 18, 16, 15.5, leaf)
        b += self.ellipse(13, 12, 7, 6, light(leaf), False)
        for x, y in ((22, 22), (11, 21), (25, 13)):
            b += self.ellipse(x, y, 3.2, 2.6, dark(leaf, 0.15), False)
        return b

    def stone(self):
        s = self.p['piano_tiles']['stone']
        return (self.ellipse(14.8, 15, 12, 11, self.p['shadow'], False, ' fill-opacity="0.3"') +
                self.ellipse(14, 14, 12, 11, s) + self.ellipse(10.5, 10, 5, 3.5, light(s), False))

    def grass_pattern(self):
        g = self.c['grass_blade']
        b = ''
        for x, y in ((8, 10), (40, 6), (24, 30), (54, 38), (12, 50), (36, 56), (58, 18)):
            b += ('<path d="M%g %g l-2 -5 M%g %g l0 -6 M%g %g l2 -5" stroke="%s" stroke-width="1.3" '
                  'stroke-linecap="round" fill="none"/>' % (x, y, x + 2, y, x + 4, y, g))
        return b

    def water(self):
        c = self.c
        return (self.rect(0, 0, 360, 40, c['water'], 0, False) + self.rect(0, 0, 360, 6, c['water_deep'], 0, False) +
                self.rect(0, 34, 360, 6, c['water_deep'], 0, False) + self.rect(0, 14, 360, 12, light(c['water'], 0.12), 0, False))

    def border(self):
        s = self.p['piano_tiles']['sand']
        return self.rect(0, 0, 360, 5, s, 0, False) + self.rect(0, 3.5, 360, 1.5, dark(s, 0.2), 0, False)

    def waves(self, w):
        foam = self.p['water']['bubble']
        d = 'M2 8'
        x = 2
        while x < w - 10:
            d += ' q4 -6 8 0'
            x += 8
        return '<path d="%s" stroke="%s" stroke-width="2" stroke-linecap="round" fill="none" stroke-opacity="0.8"/>' % (d, foam)

    def road(self):
        c = self.c
        b = self.rect(0, 0, 360, 80, c['asphalt'], 0, False)
        b += self.rect(0, 0, 360, 3, c['kerb'], 0, False) + self.rect(0, 77, 360, 3, c['kerb'], 0, False)
        b += ''.join(self.rect(x, 39, 18, 2, c['road_line'], 1, False) for x in range(6, 360, 36))
        return b

    def rails(self):
        c = self.c
        b = self.rect(0, 0, 360, 40, c['ballast'], 0, False)
        b += ''.join(self.rect(x, 4, 7, 32, c['sleeper'], 1.5, False) for x in range(4, 360, 16))
        b += self.rect(0, 10, 360, 3, c['rail'], 0, False) + self.rect(0, 27, 360, 3, c['rail'], 0, False)
        return b


def drawings(art):
    c = art.c
    out = {}
    add = lambda name, w, h, title, body: out.__setitem__(os.path.join(OUT, name + '.svg'), svg(w, h, title, body))
    add('grass_pattern', 64, 64, 'tufts of grass seen from above, a tile that repeats', art.grass_pattern())
    add('car_shadow', 53, 29, 'the shadow of a car', art.shadow(53, 29, 7))
    for i, colour in enumerate(c['cars'], 1):
        add('car_%d' % i, 53, 29, 'a car seen from above, driving left', art.car(colour))
    add('truck_shadow', 105, 38, 'the shadow of a truck', art.shadow(105, 38, 5))
    for i, colour in enumerate(c['cabins'], 1):
        add('truck_cabin_%d' % i, 40, 35, 'a truck\'s cabin seen from above, driving left', art.cabin(colour))
    for i, colour in enumerate(c['trailers'], 1):
        add('truck_trailer_%d' % i, 71, 38, 'a truck\'s trailer seen from above', art.trailer(colour))
    add('raft', 75, 36, 'a raft of planks seen from above', art.raft())
    add('log', 111, 22, 'a floating log seen from above, drifting left', art.log())
    add('water_trace', 29, 13, 'the foam trailing behind a float', art.trace())
    add('train_shadow', 80, 34, 'the shadow of a locomotive', art.shadow(80, 34, 8))
    for i, colour in enumerate(c['trains'], 1):
        add('train_%d' % i, 80, 34, 'a locomotive seen from above, driving left', art.locomotive(colour))
    add('train_wagon_shadow', 48, 34, 'the shadow of a wagon', art.shadow(48, 34, 4))
    for i, colour in enumerate(c['wagons'], 1):
        add('train_wagon_%d' % i, 48, 34, 'an open wagon seen from above', art.wagon(colour))
    for i in range(5):
        add('train_cargo_%d' % (i + 1), 48, 34, 'a wagon\'s load seen from above', art.cargo(i))
    add('tree', 38, 38, 'a round tree seen from above', art.tree())
    add('water_gradient', 360, 40, 'river water, darker at its banks', art.water())
    add('water_border', 360, 5, 'the sandy edge of the river', art.border())
    for i, w in enumerate((79, 111, 75), 1):
        add('water_waves_%d' % i, w, 13, 'a ripple on the river', art.waves(w))
    add('stone', 28, 28, 'a stepping stone seen from above', art.stone())
    add('road', 360, 80, 'a road of two lanes seen from above', art.road())
    add('rails', 360, 40, 'a railway track seen from above', art.rails())
    out[TOP_VIEW] = top_view(art)
    return out


# ---- the pet from above, facing up ----
def pet_frame(art, fur, frame):
    ink = art.ink
    ear = dark(fur, 0.25)
    paw = dark(fur, 0.15)
    b = ''
    if frame == 10:
        # Sinking: a ring of water round the head, the body already under.
        water = art.c['water']
        b += art.ellipse(20, 16, 15, 12, light(water, 0.2), False, ' fill-opacity="0.9"')
        b += '<ellipse cx="20" cy="16" rx="15" ry="12" fill="none" stroke="%s" stroke-width="1.5"/>' % art.p['water']['bubble']
        b += art.ellipse(13, 12, 3, 5, ear, True, ' transform="rotate(-40 13 12)"')
        b += art.ellipse(27, 12, 3, 5, ear, True, ' transform="rotate(40 27 12)"')
        b += art.ellipse(20, 14, 7, 6.5, fur)
        b += art.ellipse(20, 8.8, 1.8, 1.3, ink, False)
        return b
    flat = frame == 9
    run = {1: (-2, 2), 2: (0, 0), 3: (2, -2), 4: (0, 0)}.get(frame, (0, 0))
    legs_x = 13.5 if flat else 12
    for side, lx in ((-1, legs_x), (1, 40 - legs_x)):
        fy, ry = 15 + (run[0] if side < 0 else run[1]), 27 + (run[1] if side < 0 else run[0])
        if flat:
            fy, ry = 14, 28
            lx = 20 + side * 12
        b += '<ellipse cx="%.2f" cy="%.2f" rx="2.6" ry="3.4" fill="%s" stroke="%s" stroke-width="1"/>' % (lx, fy, paw, ink)
        b += '<ellipse cx="%.2f" cy="%.2f" rx="2.6" ry="3.4" fill="%s" stroke="%s" stroke-width="1"/>' % (lx, ry, paw, ink)
    tail = {7: -5, 8: 5}.get(frame, 0)
    b += '<path d="M20 31 Q%.1f 35 %.1f 38" fill="none" stroke="%s" stroke-width="4.2" stroke-linecap="round"/>' % (20 + tail / 2, 20 + tail, ink)
    b += '<path d="M20 31 Q%.1f 35 %.1f 38" fill="none" stroke="%s" stroke-width="2.2" stroke-linecap="round"/>' % (20 + tail / 2, 20 + tail, fur)
    breathe = {5: 0, 6: 0.5}.get(frame, 0)
    rx, ry = (10, 10.5) if flat else (7.5 + breathe, 10.5 + breathe / 2)
    b += art.ellipse(20, 22, rx, ry, fur)
    b += art.ellipse(18, 19, 3, 5, light(fur), False)
    b += art.ellipse(12.5, 9, 3, 5, ear, True, ' transform="rotate(-25 12.5 9)"')
    b += art.ellipse(27.5, 9, 3, 5, ear, True, ' transform="rotate(25 27.5 9)"')
    b += art.ellipse(20, 9, 8 if flat else 7, 6.5, fur)
    b += art.ellipse(20, 3.6, 1.8, 1.3, ink, False)
    if flat:
        # Dizzy: two crossed eyes.
        for x in (16.5, 23.5):
            b += '<path d="M%g 7 l2.4 2.4 M%g 9.4 l2.4 -2.4" stroke="%s" stroke-width="1" fill="none"/>' % (x - 1.2, x - 1.2, ink)
    return b


def top_view(art):
    furs = [art.p['fur']['c%d' % i] for i in range(1, 12)]
    body = ''
    frames = [pet_frame(art, fur, col + 1) for fur in furs for col in range(FRAMES)]
    for fur in furs:
        frames += surf_frames(art, fur, pet_frame)
    for i, frame in enumerate(frames):
        body += '<g transform="translate(%d %d)">%s</g>' % (i % FRAMES * 40, i // FRAMES * 40, frame)
    return svg(40 * FRAMES, 40 * (len(frames) // FRAMES),
               'the pet dog seen from above in each of its eleven fur colours: running, standing, wagging its tail, '
               'flattened by traffic and sinking in the water, then on a surfboard leaning left, upright and right', body)


def main():
    return run(lambda root: drawings(Art(palette(root))), 'crossy_art.py')


if __name__ == '__main__':
    sys.exit(main())
