#!/usr/bin/env python3
"""The mandala table's colouring book: every mandala's region masks and line art, the
definitions that place them (assets/data/spa/mandalas.json) and the particle maps of every
region (assets/data/spa/particles_mandalas.json), all made from one description of shapes.

    mandala_art.py [--root DIR] [--check]

A region is a shape in its own box (drawn white on clear as its mask), placed at a centre and
turned; regions that share a shape share a mask. Regions are listed bottom to top; the line
art, listed last, outlines every region. A particle map marks the cells of a region's box
(unrotated, about 10 units square) whose centre lies in the visible part of the region, that
is inside it and outside every region above it. With --check nothing is written: the files on
disk must be the ones this script makes.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import svg  # noqa: E402

MAN = 'assets/art/images/spa/mandala/'
DATA = 'assets/data/spa/'
K = 0.8          # the shapes below are drawn on a 290-unit sheet and shrunk by this
SIZE = 232       # the line art's box
CELL = 10        # about this many units per particle-map cell
STROKE = 2.5     # a colouring book's lines are bolder than the house outline


def circle_pts(r, n=72, cx=0.0, cy=0.0):
    return [(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n)) for k in range(n)]


def ellipse_pts(rx, ry, n=48):
    return [(rx * math.cos(2 * math.pi * k / n), ry * math.sin(2 * math.pi * k / n)) for k in range(n)]


def sector_pts(r1, r2, span, n=16):
    """An annular sector pointing up (its middle on the negative y axis), about its own box centre."""
    a0, a1 = -math.pi / 2 - span / 2, -math.pi / 2 + span / 2
    outer = [(r2 * math.cos(a0 + (a1 - a0) * k / n), r2 * math.sin(a0 + (a1 - a0) * k / n)) for k in range(n + 1)]
    inner = [(r1 * math.cos(a1 - (a1 - a0) * k / n), r1 * math.sin(a1 - (a1 - a0) * k / n)) for k in range(n + 1)]
    pts = outer + inner
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    return [(x - cx, y - cy) for x, y in pts], -cy  # the box centre's distance from the middle, unshrunk


class Shape:
    """Rings of points (even-odd) about the box centre, and the box size."""

    def __init__(self, rings):
        rings = [[(x * K, y * K) for x, y in r] for r in rings]
        self.rings = rings
        xs = [p[0] for r in rings for p in r]
        ys = [p[1] for r in rings for p in r]
        self.w = math.ceil(2 * max(abs(min(xs)), abs(max(xs))) + 2)
        self.h = math.ceil(2 * max(abs(min(ys)), abs(max(ys))) + 2)

    def inside(self, x, y):
        hit = False
        for ring in self.rings:
            n = len(ring)
            for i in range(n):
                (x1, y1), (x2, y2) = ring[i], ring[(i + 1) % n]
                if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                    hit = not hit
        return hit


def disc(r):
    return Shape([circle_pts(r)])


def ring(r1, r2):
    return Shape([circle_pts(r2), circle_pts(r1)])


class Region:
    def __init__(self, file, shape, x=0.0, y=0.0, rotation=0.0):
        self.file, self.shape, self.x, self.y, self.rotation = file, shape, x, y, rotation

    def inside(self, px, py):
        a = math.radians(-self.rotation)
        dx, dy = px - self.x, py - self.y
        return self.shape.inside(dx * math.cos(a) - dy * math.sin(a), dx * math.sin(a) + dy * math.cos(a))

    def scene_rings(self):
        a = math.radians(self.rotation)
        return [[(self.x + x * math.cos(a) - y * math.sin(a), self.y + x * math.sin(a) + y * math.cos(a)) for x, y in r]
                for r in self.shape.rings]


def around(file, shape, count, radius, start=0.0):
    """count copies of shape on a circle, each turned to point outward."""
    out = []
    for k in range(count):
        deg = start + 360.0 * k / count
        a = math.radians(deg - 90)
        out.append(Region(file, shape, round(K * radius * math.cos(a), 2), round(K * radius * math.sin(a), 2), round(deg % 360, 2)))
    return out


def mandala_1():
    m = 'mandala_1_'
    return ([Region(m + 'band', ring(122, 140)), Region(m + 'disk', disc(122))]
            + around(m + 'petal', Shape([ellipse_pts(20, 38)]), 8, 78)
            + around(m + 'leaf', Shape([ellipse_pts(9, 19)]), 8, 100, 22.5)
            + [Region(m + 'ring', ring(26, 40)), Region(m + 'centre', disc(26))])


def mandala_2():
    m = 'mandala_2_'
    diamond = Shape([[(0, -48), (18, 0), (0, 48), (-18, 0)]])
    tri = Shape([[(0, -20), (16, 13), (-16, 13)]])
    return ([Region(m + 'band', ring(122, 140))] + around(m + 'dot', disc(6), 12, 131, 15)
            + [Region(m + 'disk', disc(122))] + around(m + 'ray', diamond, 6, 70)
            + around(m + 'point', tri, 6, 96, 30) + [Region(m + 'centre', disc(20))])


def mandala_3():
    m = 'mandala_3_'
    pts, mid = sector_pts(108, 140, math.radians(36))
    ray = Shape([[(0, -32), (11, 30), (-11, 30)]])
    return (around(m + 'sector', Shape([pts]), 10, round(mid, 2), 18) + [Region(m + 'disk', disc(108))]
            + around(m + 'ray', ray, 12, 70) + [Region(m + 'ring', ring(26, 38)), Region(m + 'centre', disc(26))])


def mandala_4():
    m = 'mandala_4_'
    out = []
    for name, r1, r2, count, start in (('outer', 102, 140, 8, 0), ('middle', 62, 102, 8, 22.5), ('inner', 26, 62, 6, 0)):
        pts, mid = sector_pts(r1, r2, math.radians(360.0 / count))
        out += around(m + name, Shape([pts]), count, round(mid, 2), start)
    return out + [Region(m + 'centre', disc(26))]


def mandala_5():
    m = 'mandala_5_'
    return ([Region(m + 'band', ring(124, 140)), Region(m + 'disk', disc(124))]
            + around(m + 'petal', Shape([ellipse_pts(14, 34)]), 10, 80) + around(m + 'dot', disc(7), 10, 108, 18)
            + [Region(m + 'centre', disc(30))])


def mandala_6():
    m = 'mandala_6_'
    long_ray = Shape([[(0, -52), (14, 0), (0, 52), (-14, 0)]])
    short_ray = Shape([[(0, -22), (10, 0), (0, 22), (-10, 0)]])
    hexagon = Shape([[(24 * math.cos(math.pi / 3 * k), 24 * math.sin(math.pi / 3 * k)) for k in range(6)]])
    return ([Region(m + 'disk', disc(140))] + around(m + 'ray', long_ray, 6, 80) + around(m + 'spark', short_ray, 6, 115, 30)
            + [Region(m + 'centre', hexagon)])


def mandala_7():
    m = 'mandala_7_'
    out = []
    for name, r1, r2, count, start in (('outer', 96, 140, 16, 0), ('inner', 40, 96, 8, 22.5)):
        pts, mid = sector_pts(r1, r2, math.radians(360.0 / count))
        out += around(m + name, Shape([pts]), count, round(mid, 2), start)
    return out + [Region(m + 'centre', disc(40))]


def mandala_8():
    m = 'mandala_8_'
    tri = Shape([[(0, -30), (14, 26), (-14, 26)]])
    return ([Region(m + 'band', ring(110, 140))] + around(m + 'dot', disc(9), 8, 125, 22.5) + [Region(m + 'disk', disc(110))]
            + around(m + 'point', tri, 8, 75) + [Region(m + 'centre', disc(30))])


def mandala_9():
    m = 'mandala_9_'
    return ([Region(m + 'disk', disc(140))] + around(m + 'leaf', Shape([ellipse_pts(12, 40)]), 12, 95)
            + around(m + 'bud', Shape([ellipse_pts(11, 16)]), 6, 38, 15) + [Region(m + 'centre', disc(16))])


MANDALAS = [mandala_1, mandala_2, mandala_3, mandala_4, mandala_5, mandala_6, mandala_7, mandala_8, mandala_9]


def points(ring_pts, dx, dy):
    return ' '.join('%s %s' % (svg.num(x + dx), svg.num(y + dy)) for x, y in ring_pts)


def path(rings, dx, dy):
    return ''.join('M%s Z' % points(r, dx, dy) for r in rings)


def mask_svg(region):
    s = region.shape
    body = '<path d="%s" fill="#ffffff" fill-rule="evenodd"/>' % path(s.rings, s.w / 2, s.h / 2)
    return svg.document(s.w, s.h, 'a region of a mandala, white on clear: its mask', body)


def stroke_svg(regions, k):
    body = ''.join('<path d="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
                   % (path(r.scene_rings(), SIZE / 2, SIZE / 2), svg.INK, STROKE) for r in regions)
    return svg.document(SIZE, SIZE, 'the line art of mandala %d' % k, body)


def particle_map(regions, i):
    r = regions[i]
    cols, rows = max(1, round(r.shape.w / CELL)), max(1, round(r.shape.h / CELL))
    cw, ch = r.shape.w / cols, r.shape.h / rows
    grid, any_mark = [], False
    for row in range(rows):
        line = []
        for col in range(cols):
            x = r.x + (col + 0.5 - cols / 2) * cw
            y = r.y + (row + 0.5 - rows / 2) * ch
            on = r.inside(x, y) and not any(o.inside(x, y) for o in regions[i + 1:])
            any_mark = any_mark or on
            line.append(1 if on else 0)
        grid.append(line)
    if not any_mark:  # a region hidden at every cell centre still gets its middle cell
        grid[rows // 2][cols // 2] = 1
    return grid


def compact(value):
    """JSON with one region or one map row to a line."""
    return json.dumps(value, separators=(',', ':'))


def table(about, key, records, head, tail):
    """A data file: its note, then one line a region (or map) within each mandala's record."""
    text = ['{', ' "_about": "Made by tools/art/mandala_art.py. %s",' % about, ' "%s": [' % key]
    for k, lines in enumerate(records):
        text.append(head)
        text.append(',\n'.join('   ' + line for line in lines))
        text.append(tail + (',' if k + 1 < len(records) else ''))
    return '\n'.join(text + [' ]', '}', ''])


def make(_root):
    files, defs, maps = {}, [], []
    for k, build in enumerate(MANDALAS, 1):
        regions = build()
        objects = []
        for n, r in enumerate(regions, 1):
            files[MAN + r.file + '.svg'] = mask_svg(r)
            objects.append({'name': 'region_%d' % n, 'file': r.file + '.png', 'x': r.x, 'y': r.y,
                            'width': r.shape.w, 'height': r.shape.h, 'rotation': r.rotation})
        stroke = 'mandala_%d_stroke' % k
        files[MAN + stroke + '.svg'] = stroke_svg(regions, k)
        objects.append({'name': 'stroke', 'file': stroke + '.png', 'x': 0, 'y': 0, 'width': SIZE, 'height': SIZE, 'rotation': 0})
        defs.append(objects)
        maps.append([particle_map(regions, i) for i in range(len(regions))])
    files[DATA + 'mandalas.json'] = table(
        'One record per mandala id, from 1: its drawing objects, regions bottom to top, the line art \\"stroke\\" last. '
        'Images in images/spa/mandala/.', 'mandalas', [[compact(o) for o in objects] for objects in defs], '  {"objects": [', '  ]}')
    files[DATA + 'particles_mandalas.json'] = table(
        "By mandala id, then region number: the rows of the region's particle map, top to bottom; 1 marks a cell where a "
        'paint particle may start.', 'maps', [[compact(m) for m in regions] for regions in maps], '  [', '  ]')
    files.update(scene_art())
    return files


# ---- the scene's own pictures ----
PEN = svg.Pen()
P = svg.palette()
S = P['spa']


def scene_art():
    f = {}
    doc = svg.document
    # The table: a lilac wall band above a wooden desk, a sheet of paper where the mandala lies.
    bg = (PEN.rect(0, 0, 704, 360, S['wall'], line=False) + PEN.rect(0, 0, 704, 46, S['wall_band'], line=False)
          + PEN.rect(0, 46, 704, 314, S['wood'], line=False)
          + ''.join(PEN.rect(0, 46 + 52 * k, 704, 2, S['wood_dark'], line=False) for k in range(1, 6))
          + PEN.rect(196, 14, 312, 334, P['cream'], r=8) + PEN.rect(204, 22, 120, 40, svg.light(P['cream'], 0.5), r=4, line=False)
          + ''.join(PEN.circle(196 + 312 * (k % 2), 14 + 334 * (k // 2), 10, S['lilac']) for k in range(4)))
    f[MAN + 'bg.svg'] = doc(704, 360, 'the colouring table: a sheet of paper on a wooden desk', bg)
    f[MAN + 'paper_small_shadow.svg'] = doc(260, 260, 'the soft shadow of a small sheet of paper, for multiply blending',
                                            PEN.circle(130, 130, 126, '#c8c0b4', line=False) + PEN.circle(130, 130, 112, '#ddd6cc', line=False))
    # The glitter tubes, their common outline as a mask and their shadow.
    tube = [(10, 8), (35, 8), (35, 18), (40, 24), (40, 80), (5, 80), (5, 24), (10, 18)]
    f[MAN + 'glitter_mask.svg'] = doc(45, 85, 'the outline of a glitter tube, white on clear: its mask',
                                      PEN.poly([(x, y) for x, y in [(9, 2), (36, 2), (36, 17), (42, 24), (42, 84), (3, 84), (3, 24), (9, 17)]], '#ffffff', line=False))
    f[MAN + 'glitter_shadow_mltply.svg'] = doc(45, 85, 'the shadow of a glitter tube, for multiply blending',
                                               PEN.poly([(x + 2, y + 3) for x, y in tube], '#9c9288', line=False))
    for name, colour in (('gold', S['gold']), ('white', '#f2f4f8'), ('purple', '#a050d8')):
        body = (PEN.poly(tube, colour) + PEN.rect(8, 27, 8, 46, svg.light(colour, 0.5), r=4, line=False)
                + ''.join(PEN.circle(14 + 6 * (k % 3) + 3 * (k // 3 % 2), 34 + 7 * (k // 3), 1.4, '#ffffff', line=False) for k in range(18))
                + PEN.rect(9, 3, 27, 13, S['iron'], r=3) + PEN.rect(12, 5, 10, 4, S['rock_light'], r=2, line=False))
        f[MAN + 'glitter_%s.svg' % name] = doc(45, 85, 'a tube of %s glitter' % name, body)
    # A brush: the bristles point left, out of the colours menu; five layers of 149 x 30.
    tip = 'M4 15 Q18 4 46 7 L58 8 L58 22 L46 23 Q18 26 4 15 Z'
    f[MAN + 'brush_shadow.svg'] = doc(149, 30, 'the shadow of a paint brush, for multiply blending',
                                      PEN.path(tip, '#a89c90', line=False) + PEN.rect(56, 9, 92, 15, '#a89c90', r=6, line=False))
    f[MAN + 'brush_back.svg'] = doc(149, 30, 'the handle of a paint brush',
                                    PEN.rect(56, 8, 24, 14, S['iron'], r=3) + PEN.rect(58, 10, 18, 3, S['rock_light'], r=1.5, line=False)
                                    + PEN.rect(79, 9, 68, 12, S['wood'], r=6) + PEN.rect(84, 11, 40, 3, svg.light(S['wood']), r=1.5, line=False))
    f[MAN + 'brush_tint.svg'] = doc(149, 30, 'the bristles of a paint brush, white for a tint', PEN.path(tip, '#ffffff'))
    f[MAN + 'brush_multiply.svg'] = doc(149, 30, 'the shade of the bristles, for multiply blending',
                                        PEN.path('M6 16 Q18 24 46 21 L58 20 L58 22 L46 23 Q18 26 4 15 Z', '#b7b7b7', line=False))
    f[MAN + 'brush_add.svg'] = doc(149, 30, 'the gloss of the bristles, for additive blending',
                                   PEN.path('M12 12 Q22 8 44 10 L44 12 Q24 11 12 14 Z', '#ffffff', line=False))
    # The undo and clear buttons, each plain and lit.
    for key, lit in (('', False), ('_on', True)):
        face = S['teal'] if lit else '#c8c0b4'
        glyph = '#ffffff' if lit else '#eeeae4'
        base = PEN.circle(20, 20, 18.4, face) + PEN.circle(14, 13, 6, svg.light(face), line=False)
        undo = PEN.path('M13 15 L19 9 L19 13 Q30 13 30 22 Q30 30 21 30 L17 30 L17 26 L21 26 Q26 26 26 22 Q26 17 19 17 L19 21 Z', glyph)
        trash = (PEN.rect(12, 15, 16, 15, glyph, r=2) + PEN.rect(10, 11, 20, 3.5, glyph, r=1.5) + PEN.rect(17, 8, 6, 3, glyph, r=1)
                 + ''.join(PEN.rect(15.5 + 4 * k, 18, 1.4, 9, face, r=0.7, line=False) for k in range(3)))
        f[MAN + 'button_undo%s.svg' % key] = doc(40, 40, 'the undo button' + (', lit' if lit else ''), base + undo)
        f[MAN + 'button_trash%s.svg' % key] = doc(40, 40, 'the clear button' + (', lit' if lit else ''), base + trash)
    # A smoke puff for the paint bursts, white for a tint.
    puff = ''.join(PEN.circle(x, y, r, '#ffffff', line=False) for x, y, r in ((18, 28, 14), (30, 20, 15), (38, 30, 13), (27, 34, 12)))
    f['assets/art/images/particles/smoke.svg'] = doc(55, 50, 'a soft puff of smoke, white for a tint', '<g fill-opacity="0.8">%s</g>' % puff)
    # The paint sparkle's own sheet: eight frames of 32 x 32, a four-pointed star that grows,
    # flashes and fades, white for a tint.
    frames = ''
    for k, (r, a) in enumerate(((5, 0.5), (9, 0.7), (13, 0.9), (15, 1.0), (14, 0.95), (11, 0.8), (8, 0.65), (5, 0.5))):
        q = r * 0.22
        star = ('M 16 %g L %g %g L %g 16 L %g %g L 16 %g L %g %g L %g 16 L %g %g Z'
                % (16 - r, 16 + q, 16 - q, 16 + r, 16 + q, 16 + q, 16 + r, 16 - q, 16 + q, 16 - r, 16 - q, 16 - q))
        frames += '<g id="frame_%d" transform="translate(%d 0)" fill-opacity="%g">%s</g>' % (
            k + 1, 32 * k, a, PEN.path(star, '#ffffff', line=False))
    f[MAN + 'sparkle.svg'] = doc(256, 32, 'a paint sparkle flashing, eight frames, white for a tint', frames)
    return f


if __name__ == '__main__':
    sys.exit(svg.run(make, 'mandala_art.py'))
