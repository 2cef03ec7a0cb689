#!/usr/bin/env python3
"""Draws the jumper's pictures and sheets in the house style.

    jumper_art.py [--root DIR] [--check]

Writes under assets/art/: the platforms, the gift, the candies (one picture per candy kind and
the glow), the balloons, the trail piece, the particles, and the sheets of the cat (32 frames),
the crow (13), the flying and popping balloons (35 and 11), the candy shine (8) and the sparkle
(6). Each sheet is drawn on the grid its getter in data/sprite_sheets_def.json gives, which the
script reads, so the drawings and the tables cannot drift apart.
With --check nothing is written: the drawings on disk must be the ones this script makes.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import arguments, document as svg, INK, light as _light, LINE, num as f, ROOT, write_or_check  # noqa: E402


JUMPER = 'assets/art/images/minigames/minigame_jumper/'
WHITE = '#ffffff'
CANDY = {1: '#e84a5f', 2: '#f28c28', 3: '#f5d03b', 4: '#6cc04a', 5: '#3fa7e0', 6: '#8e5bc8', 7: '#ef7fb8', 8: '#8b5a3c'}


def light(hex_colour, k=1 / 3):
    return _light(hex_colour, k)


def brick(w=77, h=12, part=None, cracked=False):
    body = '<rect id="brick" x="1" y="1" width="%g" height="%g" rx="4" fill="#c8643c" stroke="%s" stroke-width="%g"/>' % (
        w - 2, h - 2, INK, LINE)
    body += '<rect x="5" y="3" width="%g" height="2.5" rx="1.2" fill="%s"/>' % (w / 2 - 8, light('#c8643c'))
    body += '<path d="M 26 2 L 26 10 M 52 2 L 52 10" stroke="#9e4a2a" stroke-width="1"/>'
    if cracked:
        body += '<path d="M 38 1.5 L 36 5 L 40 7 L 37.5 10.5" fill="none" stroke="%s" stroke-width="1.2"/>' % INK
    if part:
        # Only one half shows; the other is cut away.
        clip = (0, 38.5) if part == 1 else (38.5, 77)
        body = ('<clipPath id="half"><rect x="%g" y="0" width="%g" height="%g"/></clipPath><g clip-path="url(#half)">%s</g>'
                % (clip[0], clip[1] - clip[0], h, body))
    return body


def ice_cover():
    return ('<rect id="ice" x="1" y="1" width="79" height="16" rx="5" fill="#bfe8fb" fill-opacity="0.75" stroke="%s" '
            'stroke-width="%g"/><path d="M 8 4 L 30 4" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
            '<path d="M 14 17 L 16 21 L 18 17 M 58 17 L 60 20 L 62 17" fill="#bfe8fb" stroke="%s" stroke-width="1"/>'
            % (INK, LINE, WHITE, INK))


def gift():
    return ('<rect id="box" x="3" y="16" width="35" height="24" rx="4" fill="#e84a5f" stroke="%s" stroke-width="%g"/>'
            '<rect id="lid" x="1" y="10" width="39" height="9" rx="3" fill="#f0707f" stroke="%s" stroke-width="%g"/>'
            '<rect x="17" y="10" width="7" height="30" fill="#f5d03b"/>'
            '<path d="M 20.5 10 C 12 1 6 6 12 10 M 20.5 10 C 29 1 35 6 29 10" fill="none" stroke="#f5d03b" stroke-width="3"/>'
            '<rect x="6" y="20" width="8" height="3" rx="1.5" fill="%s"/>' % (INK, LINE, INK, LINE, light('#e84a5f')))


def candy(colour, size, big):
    c = CANDY[colour]
    r = size / 2 - 1.5
    body = '<circle id="candy" cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%g"/>' % (
        f(size / 2), f(size / 2), f(r), c, INK, LINE)
    if big:
        # A swirl on the big ones.
        body += '<path d="M %s %s q %s %s %s %s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % (
            f(size * 0.3), f(size * 0.55), f(size * 0.2), f(size * 0.25), f(size * 0.4), f(-0.05 * size), light(c, 0.5))
    body += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (
        f(size * 0.38), f(size * 0.34), f(size * 0.14), f(size * 0.09), light(c))
    return body


def glow(size):
    body = ''
    for k, a in ((1.0, 0.25), (0.7, 0.45), (0.4, 0.7)):
        body += '<circle cx="%s" cy="%s" r="%s" fill="#fff6c8" fill-opacity="%g"/>' % (f(size / 2), f(size / 2), f(size / 2 * k), a)
    return body


def balloon(colour):
    c = colour
    return ('<path d="M 51.5 140 Q 44 165 56 192" fill="none" stroke="%s" stroke-width="1.5"/>'
            '<ellipse id="balloon" cx="51.5" cy="70" rx="44" ry="56" fill="%s" stroke="%s" stroke-width="%g"/>'
            '<ellipse cx="36" cy="46" rx="12" ry="18" fill="%s"/>'
            '<path d="M 46 126 L 57 126 L 51.5 134 Z" fill="%s" stroke="%s" stroke-width="%g"/>' % (INK, c, INK, LINE, light(c), c, INK, LINE))


def rainbow_piece():
    stripes = ['#e84a5f', '#f5d03b', '#6cc04a', '#3fa7e0', '#8e5bc8']
    return ''.join('<rect x="0" y="%d" width="35" height="1" fill="%s"/>' % (i, s) for i, s in enumerate(stripes))


def sparkle_particle():
    return ('<path d="M 7.5 0.5 L 9 9 L 14.5 10.5 L 9 12 L 7.5 20.5 L 6 12 L 0.5 10.5 L 6 9 Z" fill="#fff3a8" '
            'stroke="#f5d03b" stroke-width="0.8"/>')


def ice_particle(k):
    if k == 1:
        return '<path d="M 5 0.5 L 9.5 5 L 5 9.5 L 0.5 5 Z" fill="#dff2fc" stroke="#8fcbe8" stroke-width="0.8"/>'
    return '<rect x="1" y="1" width="8" height="8" rx="2" fill="#dff2fc" stroke="#8fcbe8" stroke-width="0.8"/>'


def smoke():
    return ('<circle cx="20.5" cy="20.5" r="18" fill="#e8e4dc" fill-opacity="0.85"/>'
            '<circle cx="14" cy="14" r="7" fill="#f7f5f1" fill-opacity="0.9"/>')


def grid_of(getter):
    with open(os.path.join(ROOT, 'assets/data/sprite_sheets_def.json')) as fh:
        g = json.load(fh)[getter]
    cols = int(g['sheetContentWidth'] // g['width'])
    return g['width'], g['height'], g['numFrames'], cols, g['sheetContentWidth'], g['sheetContentHeight']


def sheet(getter, frame_fn):
    w, h, n, cols, sw, sh = grid_of(getter)
    body = ''
    for i in range(n):
        ox, oy = (i % cols) * w, (i // cols) * h
        body += '<g id="frame_%d" transform="translate(%g %g)">%s</g>' % (i + 1, ox, oy, frame_fn(i + 1, w, h))
    return sw, sh, body


def cat_frame(n, w, h):
    # Origin of the frame's outline at its centre; the cat faces left, its tail on the right.
    cx, cy = w / 2, h / 2
    up = n > 16
    k = (n - 17) / 15 if up else (n - 1) / 15
    tilt = (-25 * math.sin(k * math.pi)) if up else (18 * math.sin(k * math.pi))
    sway = 8 * math.sin(k * 2 * math.pi)
    black, shade = '#2b2430', '#4a4152'
    tail = 'M %s %s C %s %s %s %s %s %s' % (f(cx + 22), f(cy + 44), f(cx + 58), f(cy + 40), f(cx + 50 + sway), f(cy - 10),
                                            f(cx + 40 + sway), f(cy - 30))
    body = '<path d="%s" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round"/>' % (tail, INK)
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % (tail, black)
    body += '<ellipse id="body" cx="%s" cy="%s" rx="30" ry="34" fill="%s" stroke="%s" stroke-width="%g"/>' % (
        f(cx + 4), f(cy + 20), black, INK, LINE)
    body += '<ellipse cx="%s" cy="%s" rx="10" ry="14" fill="%s"/>' % (f(cx - 6), f(cy + 8), shade)
    body += ('<path d="M %s %s L %s %s M %s %s L %s %s" stroke="%s" stroke-width="1.2"/>'
             % (f(cx - 12), f(cy + 50), f(cx - 12), f(cy + 54), f(cx + 2), f(cy + 50), f(cx + 2), f(cy + 54), shade))
    head = ('<g transform="rotate(%s %s %s)">' % (f(tilt), f(cx - 14), f(cy - 22)) +
            '<path d="M %s %s L %s %s L %s %s Z M %s %s L %s %s L %s %s Z" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
            % (f(cx - 34), f(cy - 34), f(cx - 32), f(cy - 54), f(cx - 20), f(cy - 40), f(cx - 8), f(cy - 40), f(cx + 4),
               f(cy - 54), f(cx + 6), f(cy - 32), black, INK, LINE) +
            '<ellipse id="head" cx="%s" cy="%s" rx="24" ry="20" fill="%s" stroke="%s" stroke-width="%g"/>' % (
                f(cx - 14), f(cy - 26), black, INK, LINE))
    eye_y = cy - 30 + (-3 if up else 3)
    for ex in (cx - 24, cx - 8):
        head += '<ellipse cx="%s" cy="%s" rx="4.5" ry="5.5" fill="#f5d03b"/>' % (f(ex), f(cy - 28))
        head += '<ellipse cx="%s" cy="%s" rx="1.8" ry="3.6" fill="%s"/>' % (f(ex - 1), f(eye_y), INK)
    head += '<path d="M %s %s l 3 3 l 3 -3 Z" fill="#ef7fb8"/>' % (f(cx - 19), f(cy - 20))
    head += '</g>'
    return body + head


def crow_frame(n, w, h):
    # The wings go round once over the 13 frames; the crow faces right.
    cx, cy = w / 2, h / 2
    a = math.sin((n - 1) / 13 * 2 * math.pi)
    wing_y = cy - 2 - 24 * a
    black = '#2b2430'
    body = ('<path d="M %s %s Q %s %s %s %s Q %s %s %s %s Z" fill="#3d3547" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
            % (f(cx - 8), f(cy), f(cx - 26), f(wing_y - 4), f(cx - 44), f(wing_y), f(cx - 22), f(cy + 8), f(cx - 8), f(cy + 6),
               INK, LINE))
    body += ('<path d="M %s %s L %s %s L %s %s Z" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
             % (f(cx - 22), f(cy + 2), f(cx - 42), f(cy - 4), f(cx - 40), f(cy + 12), black, INK, LINE))
    body += '<ellipse id="body" cx="%s" cy="%s" rx="22" ry="13" fill="%s" stroke="%s" stroke-width="%g"/>' % (
        f(cx), f(cy + 4), black, INK, LINE)
    body += '<circle id="head" cx="%s" cy="%s" r="10" fill="%s" stroke="%s" stroke-width="%g"/>' % (
        f(cx + 22), f(cy - 4), black, INK, LINE)
    body += ('<path d="M %s %s L %s %s L %s %s Z" fill="#f5d03b" stroke="%s" stroke-width="1"/>'
             % (f(cx + 30), f(cy - 6), f(cx + 44), f(cy - 2), f(cx + 30), f(cy + 1), INK))
    body += '<circle cx="%s" cy="%s" r="2.5" fill="#e84a5f"/>' % (f(cx + 25), f(cy - 7))
    body += ('<path d="M %s %s Q %s %s %s %s Q %s %s %s %s Z" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
             % (f(cx + 2), f(cy), f(cx - 6), f(wing_y), f(cx - 30), f(wing_y + 2), f(cx - 10), f(cy + 10), f(cx + 2), f(cy + 6),
                black, INK, LINE))
    return body


BALLOON_COLOURS = ['#e84a5f', '#3fa7e0', '#f5d03b']


def three_balloons(w, h, dy, scale=1.0, burst=None):
    body = ''
    knots = [(w / 2 - 16, 36), (w / 2, 28), (w / 2 + 16, 38)]
    for i, (bx, by) in enumerate(knots):
        by += dy[i]
        body += '<path d="M %s %s L %s %s" stroke="%s" stroke-width="1"/>' % (f(bx), f(by + 14), f(w / 2), f(h - 4), INK)
        if burst is not None and burst[i] >= 0:
            r = 6 + burst[i] * 10
            for k in range(8):
                ang = k * math.pi / 4
                body += '<path d="M %s %s L %s %s" stroke="%s" stroke-width="2" stroke-linecap="round" stroke-opacity="%g"/>' % (
                    f(bx + math.cos(ang) * r * 0.5), f(by + math.sin(ang) * r * 0.5), f(bx + math.cos(ang) * r),
                    f(by + math.sin(ang) * r), BALLOON_COLOURS[i], max(0.1, 1 - burst[i]))
            continue
        body += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" stroke="%s" stroke-width="%g"/>' % (
            f(bx), f(by), f(11 * scale), f(14 * scale), BALLOON_COLOURS[i], INK, LINE)
        body += '<ellipse cx="%s" cy="%s" rx="3" ry="4.5" fill="%s"/>' % (f(bx - 4), f(by - 5), light(BALLOON_COLOURS[i]))
    return body


def fly_frame(n, w, h):
    t = (n - 1) / 35 * 2 * math.pi
    return three_balloons(w, h, [3 * math.sin(t), 3 * math.sin(t + 2), 3 * math.sin(t + 4)])


def pop_frame(n, w, h):
    # Frames 1 to 11 burst the balloons one after another, as the sequence plays them in its own order.
    k = (n - 1) / 10
    burst = [min(1, max(-1, (k - s) * 3)) if k >= s else -1 for s in (0.0, 0.25, 0.5)]
    body = three_balloons(w, h, [0, 0, 0], burst=burst)
    return '<g transform="translate(%g %g)">%s</g>' % ((w - 64) / 2, (h - 96) / 2, body) if w >= 64 else body


def shine_frame(n, w, h):
    # A glint that sweeps across the big candy: frame 1 bare, then a star that grows and fades.
    a = [0, 0.2, 0.45, 0.7, 1, 0.8, 0.5, 0.25][n - 1]
    if a == 0:
        return '<rect x="0" y="0" width="1" height="1" fill="%s" fill-opacity="0"/>' % WHITE
    cx, cy, r = w / 2 - 6 + n, h / 2 - 6, 6 + 10 * a
    return ('<path d="M %s %s L %s %s L %s %s L %s %s L %s %s L %s %s L %s %s L %s %s Z" fill="%s" fill-opacity="%g"/>'
            % (f(cx), f(cy - r), f(cx + r * 0.2), f(cy - r * 0.2), f(cx + r), f(cy), f(cx + r * 0.2), f(cy + r * 0.2),
               f(cx), f(cy + r), f(cx - r * 0.2), f(cy + r * 0.2), f(cx - r), f(cy), f(cx - r * 0.2), f(cy - r * 0.2), WHITE,
               min(1, 0.3 + a)))


def sparkle_frame(n, w, h):
    a = [0.3, 0.7, 1, 0.8, 0.5, 0.2][n - 1]
    cx, cy, r = w / 2, h / 2, 4 + 11 * a
    return ('<path d="M %s %s L %s %s L %s %s L %s %s L %s %s L %s %s L %s %s L %s %s Z" fill="#fff3a8" stroke="#f5d03b" '
            'stroke-width="0.8" fill-opacity="%g"/>'
            % (f(cx), f(cy - r), f(cx + r * 0.22), f(cy - r * 0.22), f(cx + r), f(cy), f(cx + r * 0.22), f(cy + r * 0.22),
               f(cx), f(cy + r), f(cx - r * 0.22), f(cy + r * 0.22), f(cx - r), f(cy), f(cx - r * 0.22), f(cy - r * 0.22),
               0.4 + 0.6 * a))


def drawings():
    out = {}
    j = JUMPER
    out[j + 'brick.svg'] = svg(77, 12, 'a brick platform', brick())
    out[j + 'brick_cracked.svg'] = svg(77, 12, 'a cracked brick platform', brick(cracked=True))
    out[j + 'brick_part_1.svg'] = svg(77, 12, 'the left half of a cracked brick', brick(part=1, cracked=True))
    out[j + 'brick_part_2.svg'] = svg(77, 12, 'the right half of a cracked brick', brick(part=2, cracked=True))
    out[j + 'ice_brick_cover.svg'] = svg(81, 18, 'ice over a brick', ice_cover())
    out[j + 'ice_particles_1.svg'] = svg(10, 10, 'an ice crumb', ice_particle(1))
    out[j + 'ice_particles_2.svg'] = svg(10, 10, 'an ice crumb', ice_particle(2))
    out[j + 'gift.svg'] = svg(41, 42, 'a gift with a power-up', gift())
    out[j + 'sparkle_particke.svg'] = svg(15, 21, 'a sparkle around a gift', sparkle_particle())
    out[j + 'rainbow_particle.svg'] = svg(35, 5, 'a piece of the rainbow trail', rainbow_piece())
    for i, c in enumerate(BALLOON_COLOURS, 1):
        out[j + 'balloon_%d.svg' % i] = svg(103, 194, 'a balloon drifting by', balloon(c))
    out[j + 'candies/c-glow.svg'] = svg(40, 40, 'the glow under a candy', glow(40))
    for c in range(1, 9):
        out[j + 'candies/c%d.svg' % c] = svg(20, 20, 'a small candy of colour %d' % c, candy(c, 20, False))
        out[j + 'candies/cc%d.svg' % c] = svg(40, 40, 'a big candy of colour %d' % c, candy(c, 40, True))
    for name, getter, title, fn in (
            ('sprite_black_cat/cat_cat', 'getBlackCatSheetData', 'the black cat looking down, then up', cat_frame),
            ('sprite_black_bird/brd_1', 'getBlackBirdSheetData', 'the black crow flapping', crow_frame),
            ('sprite_balloons/fly_balloons', 'getFlyBalloonsSheetData', 'three balloons bobbing', fly_frame),
            ('sprite_balloons/pop_balloons', 'getPopBalloonsSheetData', 'three balloons bursting', pop_frame),
            ('sprite_candy_shine/candy_shine_shine', 'getCandyShineSheetData', 'a glint over a big candy', shine_frame)):
        sw, sh, body = sheet(getter, fn)
        out[j + name + '.svg'] = svg(sw, sh, title, body)
    sw, sh, body = sheet('getSparkleParticlesData', sparkle_frame)
    out['assets/art/images/particles/sparkle_sparkle.svg'] = svg(sw, sh, 'a sparkle flashing', body)
    out['assets/art/images/minigames/minigame_crossy/train_smoke.svg'] = svg(41, 41, 'a puff of smoke', smoke())
    return out


def main():
    a = arguments()
    faults = write_or_check(a.root, drawings(), a.check, 'jumper_art.py')
    if a.check:
        print('jumper art: %d faults' % faults)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
