#!/usr/bin/env python3
"""Draws the moto racer's pictures and the outdoor scenery it rides past, in the house style.

    moto_racer_art.py [--root DIR] [--check]

Writes into assets/art/images/minigames/minigame_moto_racer/ and assets/art/images/outside/. Sizes are the ones the ride's
tables give (data/minigames/minigame_moto_racer*.json); the scooter bodies come from
`scooter_body_def`. With --check nothing is written: the drawings on disk must be the ones this
script makes.
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import document as svg, INK, light, LINE, num as f, Pen, run  # noqa: E402


GAME = 'assets/art/images/minigames/minigame_moto_racer'
OUTSIDE = 'assets/art/images/outside'

C = {
    'red': '#e0453a', 'green': '#5ac26e', 'amber': '#f49a3a', 'yellow': '#ffd75a', 'beam': '#fff2a8',
    'chrome': '#c9ced6', 'tyre': '#3a3640', 'cream': '#f7f1e4', 'road': '#8a7a6a', 'earth': '#a0683c',
    'grass': '#74b84e', 'grass_dark': '#5aa845', 'water': '#5ab4e6', 'stone': '#9a9aa0', 'wood': '#c29a6b',
    'wood_dark': '#a97f52', 'hay': '#e8c25a', 'sky': '#8fd0f2', 'hill_far': '#a9d886', 'hill': '#8cc866',
    'mountain': '#9bb0c8', 'snow': '#ffffff', 'leaf': '#3ca050', 'trunk': '#a0683c', 'blue': '#3c8fe0',
    'purple': '#8c50be', 'shadow': '#5a4636', 'white': '#ffffff', 'land': '#8fcc66', 'reed': '#6aa84a',
    'chicken': '#ffffff', 'comb': '#e0453a',
}


PEN = Pen(width=LINE)
rect, circle, ellipse, poly, path = PEN.rect, PEN.circle, PEN.ellipse, PEN.poly, PEN.path


def mound(w, h, fill, inset=1, bumps=1, seed=0):
    """A rounded mound standing on the bottom edge: hills, bushes, mountains' feet."""
    rnd = random.Random(seed)
    pts = []
    n = 24
    for i in range(n + 1):
        t = i / n
        x = inset + t * (w - 2 * inset)
        y = h - inset - (h - 2 * inset) * math.sin(math.pi * t) ** 0.8 * (1 - 0.12 * bumps * math.sin(bumps * 2 * math.pi * t + rnd.random()) ** 2)
        pts.append((x, y))
    return poly(pts, fill)


# ---- the ride's own pictures ----

def wheel(s):
    c = s / 2
    return svg(s, s, 'a scooter wheel: tyre, rim and hub', circle(c, c, c - 0.8, C['tyre']) + circle(c, c, c * 0.55, C['chrome']) +
               circle(c - c * 0.2, c - c * 0.2, c * 0.15, light(C['chrome']), False) + circle(c, c, c * 0.18, C['tyre'], False))


def lamp(w, h, colour, title):
    return svg(w, h, title, ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, colour, extra=' fill-opacity="0.85"') +
               ellipse(w * 0.38, h * 0.35, w * 0.14, h * 0.12, light(colour), False))


def scooter_body(w, h, colour):
    body = path('M %s %s Q %s %s %s %s L %s %s Q %s %s %s %s L %s %s Q %s %s %s %s Z' % (
        f(w * 0.08), f(h * 0.62), f(w * 0.06), f(h * 0.35), f(w * 0.3), f(h * 0.38), f(w * 0.62), f(h * 0.5), f(w * 0.8), f(h * 0.52),
        f(w * 0.9), f(h * 0.72), f(w * 0.86), f(h * 0.86), f(w * 0.5), f(h * 0.92), f(w * 0.12), f(h * 0.88)), colour)
    seat = rect(w * 0.2, h * 0.3, w * 0.3, h * 0.1, C['tyre'], 4)
    hl = path('M %s %s Q %s %s %s %s' % (f(w * 0.14), f(h * 0.5), f(w * 0.2), f(h * 0.44), f(w * 0.36), f(h * 0.46)), 'none', False,
              ' stroke="%s" stroke-width="4" stroke-linecap="round"' % light(colour))
    stripe = rect(w * 0.3, h * 0.68, w * 0.4, h * 0.05, C['cream'], 2, False)
    return svg(w, h, 'the scooter body with its seat', body + seat + hl + stripe)


def scooter_front(w, h, colour):
    fork = poly([(w * 0.45, h * 0.25), (w * 0.55, h * 0.25), (w * 0.62, h * 0.95), (w * 0.52, h * 0.95)], C['chrome'])
    shield = path('M %s %s Q %s %s %s %s L %s %s Q %s %s %s %s Z' % (
        f(w * 0.3), f(h * 0.3), f(w * 0.5), f(h * 0.12), f(w * 0.72), f(h * 0.32), f(w * 0.62), f(h * 0.8), f(w * 0.45), f(h * 0.85),
        f(w * 0.32), f(h * 0.7)), colour)
    bar = rect(w * 0.42, h * 0.08, w * 0.3, h * 0.07, C['tyre'], 3)
    hl = ellipse(w * 0.42, h * 0.4, w * 0.06, h * 0.1, light(colour), False)
    return svg(w, h, 'the scooter front cover with the handlebar stem', fork + shield + bar + hl)


def lever(w, h, colour, title):
    return svg(w, h, title, rect(1, h * 0.2, w - 2, h * 0.6, colour, 4) + rect(3, h * 0.28, w * 0.5, h * 0.15, light(colour), 2, False))


def handlebar(w, h):
    bar = path('M 1 %s Q %s %s %s %s L %s %s L %s %s Q %s %s 1 %s Z' % (
        f(h * 0.35), f(w * 0.5), f(h * 0.3), f(w - 1), f(h * 0.1), f(w - 1), f(h * 0.25), f(w * 0.6), f(h * 0.5), f(w * 0.3), f(h * 0.58), f(h * 0.55)), C['chrome'])
    grip = rect(w * 0.72, h * 0.04, w * 0.27, h * 0.28, C['tyre'], 4)
    hl = rect(4, h * 0.36, w * 0.4, h * 0.05, light(C['chrome']), 2, False)
    return svg(w, h, 'one half of the handlebar with its grip', bar + grip + hl)


def knob(w, h, colour, title):
    return svg(w, h, title, rect(1, 1, w - 2, h - 2, colour, 3) + rect(2.5, 3, 2, h * 0.35, light(colour), 1, False))


def tacho_back(w, h):
    face = path('M 2 %s A %s %s 0 0 1 %s %s Z' % (f(h - 2), f(w / 2 - 2), f(h - 4), f(w - 2), f(h - 2)), C['cream'])
    ticks = ''.join('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % (
        f(w / 2 + math.cos(a) * (w / 2 - 8)), f(h - 2 - math.sin(a) * (h - 10)), f(w / 2 + math.cos(a) * (w / 2 - 16)),
        f(h - 2 - math.sin(a) * (h - 18)), C['red'] if i > 7 else INK) for i, a in enumerate([math.pi * k / 10 for k in range(11)][::-1]))
    return svg(w, h, 'the tachometer face with its marks', face + ticks)


def tacho_front(w, h):
    rim = path('M 2 %s A %s %s 0 0 1 %s %s L %s %s A %s %s 0 0 0 %s %s Z' % (
        f(h - 2), f(w / 2 - 2), f(h - 4), f(w - 2), f(h - 2), f(w - 8), f(h - 2), f(w / 2 - 8), f(h - 10), f(8), f(h - 2)), C['chrome'])
    hub = circle(w / 2, h - 8, 6, C['tyre'])
    return svg(w, h, 'the tachometer rim and the needle hub', rim + hub)


def tacho_hand(w, h):
    return svg(w, h, 'the tachometer needle', poly([(1, h / 2), (w * 0.85, h * 0.2), (w - 1, h / 2), (w * 0.85, h * 0.8)], C['red']))


def jump_back(s):
    return svg(s, s, 'the jump button ring', circle(s / 2, s / 2, s / 2 - 1, C['tyre']))


def jump_front(s):
    arrow = poly([(s / 2, s * 0.2), (s * 0.75, s * 0.5), (s * 0.6, s * 0.5), (s * 0.6, s * 0.75), (s * 0.4, s * 0.75), (s * 0.4, s * 0.5), (s * 0.25, s * 0.5)], C['white'], False)
    return svg(s, s, 'the jump button with its arrow', circle(s / 2, s / 2, s / 2 - 3, C['amber']) +
               circle(s * 0.38, s * 0.36, s * 0.1, light(C['amber']), False) + arrow)


def road(w, h):
    return svg(w, h, 'a strip of the road surface', rect(0, 0, w, h, C['road'], 0, False) + rect(0, 0, w, 1.4, INK, 0, False) +
               rect(0, 1.4, w, 1.2, light(C['road']), 0, False))


def bank(w, h, left):
    x_edge = w * (0.55 if left else 0.45)
    pts = [(0, 0), (w, 0), (w, h), (0, h)]
    if left:
        earth = [(0, 2), (x_edge, 2), (w - 2, h * 0.55), (w * 0.7, h - 1), (0, h - 1)]
    else:
        earth = [(w, 2), (x_edge, 2), (2, h * 0.55), (w * 0.3, h - 1), (w, h - 1)]
    grass = [(p[0], p[1]) for p in earth[:2]]
    del pts
    return svg(w, h, 'the %s river bank' % ('left' if left else 'right'), poly(earth, C['earth']) +
               rect(min(grass[0][0], grass[1][0]), 1, abs(grass[1][0] - grass[0][0]), 6, C['grass'], 3))


def water(w, h):
    waves = ''.join('<path d="M %s %s q 4 -3 8 0" fill="none" stroke="%s" stroke-width="1.2"/>' % (f(x), f(y), light(C['water']))
                    for x, y in ((w * 0.2, h * 0.35), (w * 0.6, h * 0.5), (w * 0.35, h * 0.7)))
    return svg(w, h, 'the river water under the bridge', rect(0, h * 0.2, w, h * 0.8, C['water'], 0, False) + waves)


def river_rocks(w, h, title):
    return svg(w, h, title, ellipse(w * 0.4, h * 0.65, w * 0.38, h * 0.32, C['stone']) + ellipse(w * 0.7, h * 0.45, w * 0.25, h * 0.25, C['stone']) +
               ellipse(w * 0.32, h * 0.55, w * 0.1, h * 0.08, light(C['stone']), False))


def board(w, h):
    return svg(w, h, 'one bridge board', rect(0.6, 0.6, w - 1.2, h - 1.2, C['wood'], 1.5) + rect(2, 1.3, w * 0.5, 1, light(C['wood']), 0.5, False))


def swing_rock(w, h):
    return svg(w, h, 'the see-saw pivot stone', path('M 2 %s Q %s 1 %s %s Z' % (f(h - 1), f(w / 2), f(w - 2), f(h - 1)), C['stone']) +
               ellipse(w * 0.38, h * 0.45, w * 0.1, h * 0.1, light(C['stone']), False))


def swing_log(w, h):
    return svg(w, h, 'the see-saw log', rect(1, 1, w - 2, h - 2, C['wood'], 4) + rect(6, 3, w * 0.5, 2, light(C['wood']), 1, False) +
               circle(w - 7, h / 2, 3, C['wood_dark'], False))


def obstacle_rock(w, h):
    return svg(w, h, 'a rock on the road', poly([(1.5, h * 0.55), (4, 1.5), (w * 0.7, 1.8), (w - 1, h * 0.45), (w - 2, h - 1), (2, h - 1)], C['stone']) +
               ellipse(w * 0.35, h * 0.35, w * 0.12, h * 0.12, light(C['stone']), False))


def obstacle_wood(w, h):
    return svg(w, h, 'a log lying on the road', rect(1, 1, w - 2, h - 2, C['wood'], 4) + circle(w - 5, h / 2, 2.5, C['wood_dark'], False) +
               rect(4, 2.5, w * 0.45, 1.5, light(C['wood']), 1, False))


def gas_can(w, h):
    can = rect(1.5, h * 0.2, w - 3, h * 0.78, C['red'], 4)
    cap = rect(w * 0.55, 1.5, w * 0.3, h * 0.14, C['tyre'], 2)
    handle = rect(w * 0.15, h * 0.06, w * 0.35, h * 0.12, 'none', 3)
    hl = rect(4, h * 0.26, w * 0.22, h * 0.45, light(C['red']), 3, False)
    mark = rect(w * 0.35, h * 0.5, w * 0.4, h * 0.08, C['yellow'], 1, False)
    return svg(w, h, 'a red gas can', handle + can + cap + hl + mark)


def hay_pile(w, h):
    pile = path('M 2 %s Q %s %s %s 3 Q %s %s %s %s Z' % (f(h - 2), f(w * 0.05), f(h * 0.3), f(w / 2), f(w * 0.95), f(h * 0.3), f(w - 2), f(h - 2)), C['hay'])
    straws = ''.join('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="1.2" stroke-linecap="round"/>' % (
        f(w * a), f(h * b), f(w * a + 5), f(h * b - 6), '#c9a040') for a, b in ((0.3, 0.6), (0.5, 0.4), (0.65, 0.7), (0.4, 0.85), (0.7, 0.45)))
    return svg(w, h, 'a pile of hay', pile + ellipse(w * 0.36, h * 0.3, w * 0.1, h * 0.08, light(C['hay']), False) + straws)


def rack(w, h, front):
    # The roof lies over the image centre's upper half; the posts stand on the road.
    cx, cy = w / 2, h / 2
    roof = [(cx - 80, cy - 78), (cx + 50, cy - 78), (cx + 55, cy - 68), (cx - 20, cy - 27), (cx - 40, cy - 29)]
    if front:
        body = poly(roof, C['red']) + rect(cx - 78, cy - 30, 8, h - (cy - 30) - 1, C['wood'], 2) + rect(cx + 40, cy - 66, 8, h - (cy - 66) - 1, C['wood'], 2) + \
            poly([(cx - 70, cy - 74), (cx + 30, cy - 74), (cx - 30, cy - 40)], light(C['red']), False)
        return svg(w, h, 'the hay rack: its roof and front posts', body)
    back = rect(cx - 60, cy - 40, 100, h - (cy - 40) - 1, C['wood_dark'], 4) + rect(cx - 55, cy, 90, h - cy - 1, C['hay'], 4)
    return svg(w, h, 'the hay rack: its back wall and the hay inside', back)


def chicken(w, h):
    return svg(w, h, 'a chicken sitting on the hay rack', ellipse(w * 0.45, h * 0.62, w * 0.35, h * 0.33, C['chicken']) +
               circle(w * 0.78, h * 0.35, h * 0.2, C['chicken']) + poly([(w * 0.9, h * 0.32), (w - 1, h * 0.38), (w * 0.9, h * 0.44)], C['amber'], False) +
               circle(w * 0.76, h * 0.13, h * 0.08, C['comb'], False) + circle(w * 0.8, h * 0.32, 1, INK, False))


def sky(w, h):
    return svg(w, h, 'the day sky behind the ride', rect(0, 0, w, h, C['sky'], 0, False) + rect(0, h * 0.55, w, h * 0.45, light(C['sky'], 0.2), 0, False))


def mist(w, h):
    return svg(w, h, 'a thin band of mist over the horizon', rect(0, h * 0.5, w, h * 0.2, C['white'], 0, False, ' fill-opacity="0.35"'))


def band(w, h):
    return svg(w, h, 'the ground band behind the road', rect(0, 0, w, h, C['hill_far'], 0, False) + rect(0, 0, w, 3, light(C['hill_far']), 0, False))


# ---- the outdoor scenery ----

def land(w, h, seed):
    return svg(w, h, 'a far strip of land', mound(w, h, C['land'], 0.8, 2, seed))


def far_hill(w, h, seed):
    return svg(w, h, 'a far green hill', mound(w, h, C['hill'], 0.8, 1, seed) + ellipse(w * 0.35, h * 0.35, w * 0.12, h * 0.08, light(C['hill']), False))


def mountain(w, h, seed):
    rnd = random.Random(seed)
    px = w * (0.4 + 0.2 * rnd.random())
    body = poly([(1, h - 1), (px, 2), (w - 1, h - 1)], C['mountain'])
    snow = poly([(px - w * 0.12, h * 0.2), (px, 2), (px + w * 0.12, h * 0.2), (px + w * 0.04, h * 0.26), (px - w * 0.04, h * 0.22)], C['snow'])
    return svg(w, h, 'a far mountain with snow on top', body + snow)


def tree(w, h, seed, small=False):
    rnd = random.Random(seed)
    trunk_w = max(2.5, w * 0.12)
    trunk_top = h * 0.55
    if seed % 3 == 0 and w < h * 0.5:
        crown = poly([(w / 2, 1), (w - 1.5, h * 0.72), (1.5, h * 0.72)], C['leaf'])  # a fir
        hl = poly([(w / 2, h * 0.12), (w * 0.42, h * 0.4), (w * 0.3, h * 0.5)], light(C['leaf']), False)
    else:
        r = min(w / 2 - 1, h * 0.32)
        cy = r + 1 + (h * 0.05 if not small else 0)
        ry = min(cy, h * 0.62) - 0.5
        crown = ellipse(w / 2, cy, w / 2 - 1, ry, C['leaf'])
        hl = ellipse(w * 0.36, cy * 0.6, w * 0.12, cy * 0.2, light(C['leaf']), False)
        # The trunk goes up into the crown, so a round crown never floats above it.
        trunk_top = min(trunk_top, cy + ry * 0.7)
    trunk = rect(w / 2 - trunk_w / 2, trunk_top, trunk_w, h - trunk_top - 0.8, C['trunk'], 1)
    del rnd
    return svg(w, h, 'a %stree, kind %d' % ('small far ' if small else '', seed), trunk + crown + hl)


def bush(w, h, seed, mini=False):
    rnd = random.Random(seed)
    blobs = []
    n = 3 if mini else 4
    for i in range(n):
        cx = w * (0.2 + 0.6 * i / (n - 1))
        r = min(h * (0.42 + 0.12 * rnd.random()), w / n * 0.9)
        blobs.append(circle(cx, h - r, r - 0.8, C['grass_dark']))
    return svg(w, h, 'a %sbush, kind %d' % ('small ' if mini else '', seed), ''.join(blobs) +
               ellipse(w * 0.3, h * 0.35, w * 0.08, h * 0.1, light(C['grass_dark']), False))


def shadow(w, h):
    return svg(w, h, 'a soft shadow on the ground', ellipse(w / 2, h / 2, w / 2, h / 2, C['shadow'], False, ' fill-opacity="0.3"'))


def sedge(w, h, seed):
    rnd = random.Random(seed)
    blades = ''.join('<path d="M %s %s Q %s %s %s %s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % (
        f(w / 2 + (i - 3) * 4), f(h - 1), f(w / 2 + (i - 3) * 8), f(h * 0.5), f(w / 2 + (i - 3) * 12 + rnd.uniform(-4, 4)), f(4 + rnd.uniform(0, h * 0.2)), C['reed'])
        for i in range(7))
    heads = ''.join(rect(w / 2 + (i - 1) * 14 - 2.5, h * 0.15 + i * 4, 5, 14, C['earth'], 2.5) for i in range(3))
    return svg(w, h, 'river reeds, kind %d' % seed, blades + heads)


def mushroom(w, h, cap, kind):
    stem = rect(w * 0.38, h * 0.45, w * 0.24, h * 0.55 - 0.8, C['cream'], 2)
    if kind == 'spiral':
        top = path('M 1 %s Q %s 1 %s %s Z' % (f(h * 0.55), f(w / 2), f(w - 1), f(h * 0.55)), cap)
        spots = '<path d="M %s %s q 3 -4 6 0 q -3 3 -5 0" fill="none" stroke="%s" stroke-width="1.2"/>' % (f(w * 0.35), f(h * 0.35), light(cap))
    else:
        top = path('M 1 %s Q %s 1 %s %s Z' % (f(h * 0.55), f(w / 2), f(w - 1), f(h * 0.55)), cap)
        spots = circle(w * 0.35, h * 0.3, w * 0.07, C['white'], False) + circle(w * 0.62, h * 0.38, w * 0.05, C['white'], False)
    return svg(w, h, 'a %s mushroom' % kind, stem + top + spots)


def pictures(root):
    """(relative path, svg text) of every drawing."""
    ride = json.load(open(os.path.join(root, 'assets/data/minigames/minigame_moto_racer.json')))
    rd = json.load(open(os.path.join(root, 'assets/data/minigames/minigame_moto_racer_road.json')))
    inv = json.load(open(os.path.join(root, 'assets/data/home_lib_inventory_def.json')))
    out = []
    g = lambda name, text: out.append((GAME + '/' + name.replace('.png', '.svg'), text))
    o = lambda name, text: out.append((OUTSIDE + '/' + name.replace('.png', '.svg'), text))
    car = ride['car']
    g(car['wheel']['image'], wheel(car['wheel']['size']))
    colours = {'direction_light': C['amber'], 'back_light': C['red'], 'front_light': C['beam']}
    for l in car['lights']:
        g(l['image'], lamp(l['width'], l['height'], colours[l['name']], 'the scooter\'s %s, lit' % l['name'].replace('_', ' ')))
    for i, row in enumerate(inv['scooter_body_def']):
        colour = [C['red'], C['blue'], C['green'], C['purple']][i % 4]
        g(row['image'], scooter_body(row['width'], row['height'], colour))
        g(row['front_image'], scooter_front(car['body_front']['width'], car['body_front']['height'], colour))
    parts = {p['name']: p for p in ride['pedal_ui']['parts']}
    g(parts['lever_left']['image'], lever(71, 14, C['red'], 'the brake lever'))
    g(parts['lever_right']['image'], lever(71, 14, C['green'], 'the gas lever'))
    g(parts['handle_right']['image'], handlebar(211, 62))
    g(parts['knob_left']['image'], knob(9, 18, C['red'], 'the brake side knob'))
    g(parts['knob_right']['image'], knob(9, 18, C['green'], 'the gas side knob'))
    g(parts['speed_meter_back']['image'], tacho_back(131, 71))
    g(parts['speed_meter_top']['image'], tacho_front(131, 71))
    g(parts['speed_indicator']['image'], tacho_hand(54, 14))
    g(parts['jump_back']['image'], jump_back(38))
    g(parts['jump_front']['image'], jump_front(38))
    g('road.png', road(40, rd['geometry']['road_height']))
    rv = rd['river']
    g(rv['left']['image'], bank(rv['left']['width'], rv['left']['height'], True))
    g(rv['right']['image'], bank(rv['right']['width'], rv['right']['height'], False))
    g(rv['water']['image'], water(40, rv['water']['height']))
    g(rv['rocks_left']['image'], river_rocks(rv['rocks_left']['width'], rv['rocks_left']['height'], 'stones at the left bank'))
    g(rv['rocks_right']['image'], river_rocks(rv['rocks_right']['width'], rv['rocks_right']['height'], 'stones at the right bank'))
    g(rv['board']['image'], board(rv['board']['width'], rv['board']['height']))
    sw = rd['swing']
    g(sw['rock']['image'], swing_rock(sw['rock']['width'], sw['rock']['height']))
    g(sw['log']['image'], swing_log(sw['log']['width'], sw['log']['height']))
    obs = rd['obstacles_def']
    g(obs[0]['image'], obstacle_rock(obs[0]['width'], obs[0]['height']))
    g(obs[1]['image'], obstacle_wood(obs[1]['width'], obs[1]['height']))
    pk = rd['pickups']
    g(pk['gas']['image'], gas_can(pk['gas']['width'], pk['gas']['height']))
    g(pk['hay_pile']['image'], hay_pile(pk['hay_pile']['width'], pk['hay_pile']['height']))
    hr = rd['hay_rack']
    g(hr['back']['image'], rack(hr['back']['width'], hr['back']['height'], False))
    g(hr['front_image'], rack(hr['back']['width'], hr['back']['height'], True))
    g(hr['chicken']['image'], chicken(hr['chicken']['width'], hr['chicken']['height']))
    bg = rd['background']
    g(bg['sky']['image'], sky(570, bg['sky']['height']))
    g(bg['mist']['image'], mist(570, bg['mist']['height']))
    g(bg['band']['image'], band(570, bg['band']['height']))

    sc = rd['scenery_def']
    for i, l in enumerate(sc['land']):
        o(l['image'], land(l['width'], l['height'], i + 1))
    for i, p in enumerate(sc['hills']):
        o(p['image'], far_hill(p['width'], p['height'], i + 1))
    for i, p in enumerate(sc['mountains']):
        o(p['image'], mountain(p['width'], p['height'], i + 1))
    for i, p in enumerate(sc['trees']):
        o(p['image'], tree(p['width'], p['height'], i + 1))
    for i, p in enumerate(sc['land_trees']):
        o(p['image'], tree(p['width'], p['height'], i + 1, True))
    for i, p in enumerate(sc['big_bushes']['images']):
        o(p['image'], bush(p['width'], p['height'], i + 1))
    for i, p in enumerate(sc['small_bushes']['images']):
        o(p['image'], bush(p['width'], p['height'], i + 1, True))
    o(sc['big_bushes']['shadow']['image'], shadow(190, 10))
    o(sc['mushrooms']['shadow']['image'], shadow(35, 5))
    caps = {'blue': C['blue'], 'purple': C['purple'], 'red': C['red']}
    for p in sc['mushrooms']['images']:
        name = p['image'].split('/')[-1]
        if 'spiral' in name:
            o(p['image'], mushroom(p['width'], p['height'], C['amber'], 'spiral'))
        elif 'penny' in name:
            o(p['image'], mushroom(p['width'], p['height'], C['earth'], 'penny bun'))
        else:
            colour = name.split('_')[-1].replace('.png', '')
            o(p['image'], mushroom(p['width'], p['height'], caps[colour], colour))
    for i, p in enumerate(sc['reeds']):
        o(p['image'], sedge(p['width'], p['height'], i + 1))
    return out


def main():
    return run(lambda root: dict(pictures(root)), 'moto_racer_art.py')


if __name__ == '__main__':
    sys.exit(main())
