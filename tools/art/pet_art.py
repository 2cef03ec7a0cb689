#!/usr/bin/env python3
"""Writes the pet's skeleton document and its part images as drawings.

    python3 tools/art/pet_art.py [--out assets/images/tolvy_spine] [--art assets/art/images/tolvy_spine]
                                     [--only NAME]

The skeleton is a cartoon dog standing in profile, facing right, in skeleton units with y up
and the ground at y = 0 (the game reads it at a quarter of that size). Parts are authored in
the setup pose's world frame: each image is centred on a world point and drawn upright, and
the attachment gets the offset and rotation that place it there on its bone. Fur parts are
drawn once and written once per fur colour; pupils once per eye colour. Each part image is
an SVG file under assets/art (the build renders them to PNG like every other drawing). The
output is committed, so the build never runs this.
"""
import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import fixed, fur, Paint, ROOT  # noqa: E402
import pet_accessories as accessories  # noqa: E402
import pet_costumes as costumes  # noqa: E402
import pet_glasses as glasses  # noqa: E402
import pet_wardrobe  # noqa: E402
from pet_canvas import Canvas  # noqa: E402


# ---- bones: name, parent, local x, y, rotation, length ----
BONES = [
    ('root', None, 0, 0, 0, 0),
    ('swing', 'root', 0, 0, 0, 40),
    ('hip', 'root', 0, 180, 0, 40),
    ('body', 'hip', 0, 0, 90, 130),
    ('instrumenst', 'body', 40, -90, -90, 20),
    ('head', 'body', 140, -20, -90, 120),
    ('mouth', 'head', 150, 85, 0, 30),
    ('tongue', 'mouth', 0, -5, 0, 20),
    ('eyebrow_l', 'head', 20, 245, 0, 20),
    ('eyebrow_r', 'head', 108, 248, 0, 20),
    ('l_pupil', 'head', 20, 192, 0, 0),
    ('r_pupil', 'head', 108, 192, 0, 0),
    ('ear_l', 'head', 0, 255, 0, 40),
    ('ear_r', 'head', -35, 245, -100, 120),
    ('l_arm_upper', 'body', 58, -45, 180, 100),
    ('l_arm', 'l_arm_upper', 100, 0, 0, 95),
    ('l_arm_extra', 'l_arm', 95, 0, 0, 20),
    ('r_arm_upper', 'body', 52, -80, 180, 100),
    ('r_arm', 'r_arm_upper', 100, 0, 0, 95),
    ('r_arm_extra', 'r_arm', 95, 0, 0, 20),
    ('l_leg_upper', 'hip', -50, 0, -90, 70),
    ('l_leg_mid', 'l_leg_upper', 70, 0, 0, 65),
    ('l_leg', 'l_leg_mid', 65, 0, 0, 40),
    ('r_leg_upper', 'hip', -80, -5, -90, 70),
    ('r_leg_mid', 'r_leg_upper', 70, 0, 0, 65),
    ('r_leg', 'r_leg_mid', 65, 0, 0, 40),
    ('tail', 'hip', -115, 45, 120, 100),
]


def world_transforms():
    w = {}
    for name, parent, x, y, rot, _ in BONES:
        if parent is None:
            w[name] = (x, y, rot)
            continue
        px, py, pr = w[parent]
        c, s = math.cos(math.radians(pr)), math.sin(math.radians(pr))
        w[name] = (px + c * x - s * y, py + s * x + c * y, pr + rot)
    return w


WORLD = world_transforms()

# ---- slots, bottom first: name, bone, setup attachment ----
SLOTS = [
    ('wings', 'body', 'wings'),
    ('tail', 'tail', 'tail'),
    ('l_leg_up', 'l_leg_upper', 'l_leg_up'),
    ('l_leg_middle', 'l_leg_mid', 'l_leg_middle'),
    ('l_leg_foot', 'l_leg', 'l_leg_foot'),
    ('l_arm_up', 'l_arm_upper', 'l_arm_up'),
    ('l_arm_down', 'l_arm', 'l_arm_down_1'),
    ('l_dirt2_arm_paw', 'l_arm', 'l_disrt_arm_paw_1'),
    ('l_extra', 'l_arm_extra', '0'),
    ('ear_l', 'ear_l', 'ear_l'),
    ('body', 'body', 'body'),
    ('dirt2_body', 'body', 'dirt2_body'),
    ('doctor_body', 'body', 'doctor_belly'),
    ('burn_body', 'body', 'burn_body'),
    ('r_leg_up', 'r_leg_upper', 'r_leg_up'),
    ('r_leg_middle', 'r_leg_mid', 'r_leg_middle'),
    ('r_dirt2_leg_middle', 'r_leg_mid', 'r_dirt2_leg_middle'),
    ('r_doctor_leg', 'r_leg_mid', 'doctor_leg_f'),
    ('shoe_r_up', 'r_leg_mid', 'shoe_r_up'),
    ('r_leg_foot', 'r_leg', 'r_leg_foot'),
    ('shoe_r', 'r_leg', 'shoe_r'),
    ('top', 'body', 'top'),
    ('neck', 'body', 'neck'),
    ('necklace', 'body', 'necklace'),
    ('r_arm_up', 'r_arm_upper', 'r_arm_up'),
    ('r_doctor_arm_upper', 'r_arm_upper', 'doctor_wound'),
    ('plaster', 'r_arm_upper', 'plaster'),
    ('r_arm_down', 'r_arm', 'r_arm_down'),
    ('r_extra', 'r_arm_extra', '0'),
    ('head_base', 'head', 'head_base'),
    ('doctor_head', 'head', 'doctor_virus'),
    ('burn_head', 'head', 'burn_head'),
    ('snout', 'head', 'snout'),
    ('doctor_nose', 'head', 'doctor_nose'),
    ('eye_white', 'head', 'eye_white'),
    ('l_pupil', 'l_pupil', 'pupil'),
    ('r_pupil', 'r_pupil', 'pupil'),
    ('head', 'head', 'e1'),
    ('head_eyelashes', 'head', 'e1'),
    ('eyebrow1', 'eyebrow_r', 'eyebrow_r_1'),
    ('eyebrow_1', 'eyebrow_l', 'eyebrow_l_1'),
    ('mouth', 'mouth', 'mm_1'),
    ('explosion0/tongue', 'tongue', '0'),
    ('ear_r', 'ear_r', 'ear_r'),
    ('earing', 'ear_r', 'earing'),
    ('glasses', 'head', 'glasses'),
    ('hat', 'head', 'hat'),
]
SLOT_BONE = {s: b for s, b, _ in SLOTS}

FUR = [  # c1 .. c11
    (222, 164, 92), (240, 220, 180), (160, 104, 60), (104, 66, 42), (150, 150, 156), (246, 244, 240),
    (64, 58, 58), (224, 120, 50), (206, 186, 150), (120, 140, 170), (236, 160, 190),
]
EYES = [  # pupil_01 ..
    (120, 70, 30), (70, 40, 20), (60, 130, 220), (60, 160, 80), (150, 120, 50), (120, 130, 140),
    (140, 80, 190), (230, 160, 40),
] + [rgb for _, (rgb, _names) in sorted(accessories.MORE_EYES.items())]
DIRT_COLOUR = {1: (110, 80, 40), 2: (90, 64, 36), 3: (190, 160, 110), 4: (70, 50, 30), 5: (120, 90, 70)}
INK = fixed(50, 32, 24)
DARK_RED = fixed(150, 40, 50)
PINK = fixed(240, 130, 150)
WHITE = fixed(255, 255, 255)
OUT = fur(0.42)
LIGHT = Paint(fur=0.45, rgb=(0.55, 0.53, 0.5))


# ---- part drawings: name -> (world centre, size, painter, kind) ----
# kind: 'fur' (one image per fur colour), 'eyes' (per eye colour), 'fixed' (one image)
PARTS = {}


def part(slot, name, cx, cy, w, h, kind='fur', image=None):
    def deco(fn):
        PARTS[(slot, name, image or name)] = dict(cx=cx, cy=cy, w=w, h=h, fn=fn, kind=kind, image=image or name)
        return fn
    return deco


@part('body', 'body', -10, 255, 300, 260)
def draw_body(c):
    c.ellipse(45, 300, 68, 78, fur(), OUT, 5)
    c.ellipse(-15, 235, 122, 82, fur(), OUT, 5)
    c.ellipse(45, 300, 63, 73, fur())
    c.ellipse(30, 212, 72, 36, LIGHT)
    c.ellipse(62, 290, 38, 50, LIGHT)


@part('head_base', 'head_base', 25, 470, 280, 250)
def draw_head(c):
    c.ellipse(25, 470, 128, 112, fur(), OUT, 5)
    c.ellipse(110, 425, 72, 52, LIGHT)
    c.ellipse(-40, 520, 40, 30, fur(1.08))


@part('snout', 'snout', 168, 435, 150, 110)
def draw_snout(c):
    c.ellipse(165, 432, 58, 40, LIGHT, fur(0.55), 3)
    c.ellipse(211, 450, 19, 14, INK)
    c.ellipse(216, 455, 6, 4, WHITE, alpha=0.8)


def rounded(pts, rounds=3):
    """A closed outline with its corners cut again and again, so it reads as soft."""
    for _ in range(rounds):
        out = []
        for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
            out += [(0.75 * ax + 0.25 * bx, 0.75 * ay + 0.25 * by), (0.25 * ax + 0.75 * bx, 0.25 * ay + 0.75 * by)]
        pts = out
    return pts


@part('ear_r', 'ear_r', -25, 490, 130, 200)
def draw_ear_r(c):
    pts = [(-5, 578), (25, 560), (20, 500), (0, 440), (-35, 405), (-70, 420), (-78, 475), (-58, 540), (-32, 575)]
    c.polygon(rounded(pts), fur(0.72), OUT, 5)


@part('ear_l', 'ear_l', 0, 580, 110, 100)
def draw_ear_l(c):
    # the far ear: only its rounded tip shows, above and behind the near one
    pts = [(-45, 572), (-38, 596), (-16, 608), (8, 600), (12, 578), (-10, 562)]
    c.polygon(rounded(pts), fur(0.6), OUT, 5)


@part('tail', 'tail', -150, 292, 110, 196)
def draw_tail(c):
    pts = [(-108, 228), (-140, 255), (-162, 290), (-172, 330), (-168, 365)]
    for (ax, ay), (bx, by), r in zip(pts, pts[1:], (20, 18, 15, 12)):
        c.capsule(ax, ay, bx, by, r + 4, OUT)
    for (ax, ay), (bx, by), r in zip(pts, pts[1:], (20, 18, 15, 12)):
        c.capsule(ax, ay, bx, by, r, fur())
    c.ellipse(-168, 362, 12, 12, LIGHT)


def leg_parts(side, x, shade):
    paint = fur(shade)

    @part(side + '_leg_up', side + '_leg_up', x + 5, 165, 116, 136)
    def thigh(c):
        c.ellipse(x + 5, 165, 50, 60, paint, OUT, 5)

    @part(side + '_leg_middle', side + '_leg_middle', x, 77, 60, 112)
    def shin(c):
        c.capsule(x, 115, x, 42, 21, paint, OUT, 5)

    @part(side + '_leg_foot', side + '_leg_foot', x + 15, 24, 92, 60)
    def foot(c):
        c.ellipse(x + 15, 23, 37, 21, paint, OUT, 5)
        for dx in (8, 22):
            c.line([(x + 15 + dx, 10), (x + 15 + dx, 18)], 1.6, OUT)


def arm_parts(side, x, shade):
    paint = fur(shade)

    @part(side + '_arm_up', side + '_arm_up', x, 196, 64, 150)
    def upper(c):
        c.capsule(x, 240, x, 136, 24, paint, OUT, 5)

    name = 'r_arm_down' if side == 'r' else 'l_arm_down_1'

    @part(side + '_arm_down', name, x + 8, 82, 100, 150)
    def lower(c):
        c.capsule(x, 136, x, 42, 21, paint, OUT, 5)
        c.ellipse(x + 15, 23, 37, 21, paint, OUT, 5)
        for dx in (8, 22):
            c.line([(x + 15 + dx, 10), (x + 15 + dx, 18)], 1.6, OUT)

    if side == 'l':
        @part('l_arm_down', 'l_arm_down_2', x + 30, 105, 120, 110)
        def raised(c):
            c.capsule(x, 138, x + 40, 92, 21, paint, OUT, 5)
            c.ellipse(x + 55, 86, 26, 31, paint, OUT, 5)
            c.ellipse(x + 58, 80, 12, 10, PINK)
            for a in (-40, 0, 40):
                c.ellipse(x + 58 + 16 * math.cos(math.radians(a + 90)) * 1.1, 80 + 16 * math.sin(math.radians(a + 90)), 5, 5, PINK)


leg_parts('l', -50, 0.82)
leg_parts('r', -80, 1.0)
arm_parts('l', 45, 0.82)
arm_parts('r', 80, 1.0)

# ---- eyes: whites, pupils and the eye frames e1..e10 ----
EYE = [(40, 512, 24, 31), (128, 512, 31, 36)]  # far eye, near eye: centre and radii


@part('eye_white', 'eye_white', 84, 512, 190, 100, kind='fixed')
def draw_whites(c):
    for x, y, rx, ry in EYE:
        c.ellipse(x, y, rx, ry, WHITE)


@part('l_pupil', 'pupil', 0, 0, 44, 44, kind='eyes', image='pupil')
def draw_pupil(c):
    c.ellipse(0, 0, 17, 19, Paint(fur=1.0), fixed(40, 30, 25), 2.5)
    c.ellipse(0, -1, 9, 10, INK)
    c.ellipse(5, 7, 4.5, 4.5, WHITE)
    c.ellipse(-5, -6, 2, 2, WHITE, alpha=0.7)


def in_eye(e, grow=1.5):
    x, y, rx, ry = e
    m = min(rx, ry) + grow
    return lambda px, py: (math.hypot((px - x) / (rx + grow), (py - y) / (ry + grow)) - 1) * m


def lid(c, e, level, tilt, below=False):
    """Fur lid over the eye above (or below) the line through (x, y + level) with slope tilt."""
    x, y, rx, ry = e
    inside = in_eye(e)
    c.ellipse_cut(x, y, rx + 1.5, ry + 1.5, fur(), x, y + level, tilt, 'below' if below else 'above')
    # the lid's rim where it crosses the eye
    pts = []
    for i in range(13):
        px = x - rx + 2 * rx * i / 12
        py = y + level + tilt * (px - x)
        if inside(px, py) < 0:
            pts.append((px, py))
    if len(pts) > 1:
        c.line(pts, 2.6, INK)


def ring(c, e, r=2.6):
    x, y, rx, ry = e
    c.arc(x, y, rx + 1, ry + 1, 0, 360, r, INK)


def closed(c, e, shape):
    x, y, rx, ry = e
    c.ellipse(x, y, rx + 1.5, ry + 1.5, fur())
    if shape == 'down':
        c.arc(x, y + 4, rx * 0.8, ry * 0.35, 200, 340, 3, INK)
    elif shape == 'up':
        c.arc(x, y - 8, rx * 0.8, ry * 0.45, 20, 160, 3.2, INK)
    else:  # squeeze: a chevron pointing toward the other eye
        d = 1 if x < 84 else -1
        c.line([(x - d * rx * 0.6, y + 10), (x + d * rx * 0.5, y), (x - d * rx * 0.6, y - 10)], 3, INK)


FRAMES = {
    'e1': lambda c, e, i: ring(c, e),
    'e2': lambda c, e, i: (lid(c, e, -2, 0), ring(c, e)),
    'e3': lambda c, e, i: (lid(c, e, 8, 0.35 if i == 0 else -0.35), ring(c, e)),
    'e4': lambda c, e, i: (lid(c, e, 10, -0.45 if i == 0 else 0.45), ring(c, e)),
    'e5': lambda c, e, i: (lid(c, e, 16 if i == 0 else -6, 0.15), ring(c, e)),
    'e6': lambda c, e, i: (closed(c, e, 'down'), ring(c, e)),
    'e7': lambda c, e, i: (closed(c, e, 'up'), ring(c, e)),
    'e8': lambda c, e, i: (closed(c, e, 'squeeze'), ring(c, e)),
    'e9': lambda c, e, i: ring(c, e, 2.0),
    'e10': lambda c, e, i: (lid(c, e, -14, 0, below=True), ring(c, e)),
}
LASH_LEVEL = {'e1': 1, 'e2': 0.1, 'e3': 0.6, 'e4': 0.5, 'e5': 0.6, 'e6': -0.1, 'e7': 0.2, 'e8': 0.0, 'e9': 1.1, 'e10': 1}


def frame_parts(name):
    @part('head', name, 84, 515, 200, 120)
    def frame(c):
        for i, e in enumerate(EYE):
            FRAMES[name](c, e, i)

    @part('head_eyelashes', name, 84, 515, 200, 120, kind='fixed', image='eyelashes/' + name)
    def lashes(c):
        for i, (x, y, rx, ry) in enumerate(EYE):
            d = -1 if i == 0 else 1  # outer side
            ly = y + ry * LASH_LEVEL[name] * 0.8
            lx = x + d * rx * (0.75 if LASH_LEVEL[name] > 0.5 else 0.95)
            for k in range(3):
                a = math.radians(90 - d * (25 + 22 * k))
                c.line([(lx, ly), (lx + 13 * math.cos(a), ly + 13 * math.sin(a))], 2.2, INK)


for n in FRAMES:
    frame_parts(n)

# ---- brows ----
BROWS = {  # number -> (inner lift, outer lift, arch)
    1: (0, 0, 6), 2: (-10, 8, 2), 3: (-16, 14, 0),
}


def brow_parts(side, bone_x, bone_y):
    inner = 1 if side == 'l' else -1  # direction of the inner end (toward the other eye)
    slot = 'eyebrow_1' if side == 'l' else 'eyebrow1'
    for n, (il, ol, arch) in BROWS.items():
        name = 'eyebrow_%s_%d' % (side, n)

        def draw(c, il=il, ol=ol, arch=arch):
            half = 26 if side == 'r' else 21
            pts = []
            for i in range(9):
                t = i / 8
                px = bone_x - inner * half + 2 * inner * half * t
                py = bone_y + ol + (il - ol) * t + arch * math.sin(math.pi * t)
                pts.append((px, py))
            c.line(pts, 5, INK)

        part(slot, name, bone_x, bone_y, 80, 56, kind='fixed')(draw)


brow_parts('l', WORLD['eyebrow_l'][0], WORLD['eyebrow_l'][1])
brow_parts('r', WORLD['eyebrow_r'][0], WORLD['eyebrow_r'][1])

# ---- mouths ----
MX, MY = WORLD['mouth'][0], WORLD['mouth'][1]  # under the nose


def smile(c, width, depth, up=True, r=3.2):
    pts = []
    for i in range(13):
        t = i / 12
        px = MX - width / 2 + width * t
        py = MY + 8 - (depth if up else -depth) * math.sin(math.pi * t)
        pts.append((px, py))
    c.line(pts, r, INK)


def open_mouth(c, w, h, tongue=True, teeth=False):
    top = MY + 10
    pts = []
    for i in range(17):
        a = math.pi * i / 16
        px = MX - w / 2 + w * i / 16
        dip = h * math.sin(a)
        pts.append((px, top - dip))
    c.polygon([(MX - w / 2, top), (MX + w / 2, top)] + pts[::-1], DARK_RED, INK, 5)
    if tongue:
        c.ellipse(MX + 2, top - h * 0.72, w * 0.3, h * 0.3, PINK)
    if teeth:
        c.capsule(MX - w * 0.38, top - 4, MX + w * 0.38, top - 4, 3.5, WHITE)


def talk(c, w, h):
    c.ellipse(MX, MY + 2, w / 2, h / 2, DARK_RED, INK, 3)
    if h > 10:
        c.ellipse(MX, MY + 2 - h * 0.25, w * 0.3, h * 0.2, PINK)


MOUTHS = {
    'mm_1': lambda c: smile(c, 62, 14),
    'mm_2': lambda c: open_mouth(c, 56, 26),
    'mm_3': lambda c: talk(c, 16, 14),
    'mm_4': lambda c: smile(c, 40, 4),
    'mm_5': lambda c: smile(c, 50, 10, up=False),
    'mm_6': lambda c: c.line([(MX - 24, MY + 6), (MX + 24, MY + 2)], 3, INK),
    'mm_7': lambda c: open_mouth(c, 76, 32),
    'mm_8': lambda c: (smile(c, 62, 14), c.capsule(MX + 4, MY, MX + 6, MY - 22, 9, PINK, INK, 2)),
    'mm_9': lambda c: c.line([(MX - 26, MY + 4), (MX - 12, MY + 9), (MX, MY + 3), (MX + 12, MY + 9), (MX + 26, MY + 4)], 3, INK),
    'mm_10': lambda c: talk(c, 26, 30),
    'mm_11': lambda c: open_mouth(c, 70, 40),
    'mm_12': lambda c: (c.capsule(MX - 26, MY + 4, MX + 26, MY + 4, 9, WHITE, INK, 3), c.line([(MX - 26, MY + 4), (MX + 26, MY + 4)], 1.5, INK)),
    'mm_13': lambda c: open_mouth(c, 58, 22, tongue=False, teeth=True),
    'ms_1': lambda c: talk(c, 24, 6),
    'ms_2': lambda c: talk(c, 26, 12),
    'ms_3': lambda c: talk(c, 28, 18),
    'ms_4': lambda c: talk(c, 30, 24),
    'ms_5': lambda c: talk(c, 34, 14),
    'ms_6': lambda c: talk(c, 20, 10),
    'ms_7': lambda c: talk(c, 28, 30),
    'ml_1': lambda c: open_mouth(c, 60, 30),
    'ml_2': lambda c: open_mouth(c, 68, 36),
    'ml_3': lambda c: open_mouth(c, 76, 42),
    'ml_4': lambda c: open_mouth(c, 84, 48, teeth=True),
}

for _n, _fn in MOUTHS.items():
    part('mouth', _n, MX, MY - 12, 110, 80, kind='fixed')(lambda c, fn=_fn: fn(c))

TX, TY = WORLD['tongue'][0], WORLD['tongue'][1]


@part('explosion0/tongue', 'tongue', TX, TY - 20, 40, 50, kind='fixed')
def draw_tongue(c):
    c.capsule(TX, TY - 2, TX, TY - 28, 11, PINK, fixed(190, 80, 100), 2.5)


# ---- props and empty frames ----
for _slot in ('explosion0/tongue', 'l_extra', 'r_extra'):
    part(_slot, '0', 0, 0, 2, 2, kind='fixed')(lambda c: None)

RX, RY = WORLD['r_arm_extra'][0], WORLD['r_arm_extra'][1]
LX, LY = WORLD['l_arm_extra'][0], WORLD['l_arm_extra'][1]


@part('r_extra', 'things/twig', RX + 20, RY + 40, 80, 120, kind='fixed')
def draw_twig(c):
    c.line([(RX + 5, RY - 5), (RX + 22, RY + 45), (RX + 40, RY + 95)], 4, fixed(120, 80, 40))
    c.line([(RX + 22, RY + 45), (RX + 40, RY + 58)], 2.5, fixed(120, 80, 40))
    c.ellipse(RX + 42, RY + 62, 9, 6, fixed(80, 170, 70))


@part('l_extra', 'things/book', LX + 30, LY + 60, 110, 90, kind='fixed')
def draw_book(c):
    c.polygon([(LX - 15, LY + 30), (LX + 30, LY + 40), (LX + 30, LY + 100), (LX - 15, LY + 90)], fixed(70, 110, 190), INK, 3)
    c.polygon([(LX + 30, LY + 40), (LX + 75, LY + 30), (LX + 75, LY + 90), (LX + 30, LY + 100)], fixed(90, 130, 210), INK, 3)
    for k in range(3):
        c.line([(LX - 5, LY + 75 - 12 * k), (LX + 20, LY + 80 - 12 * k)], 1.3, WHITE)


# ---- marks: dirt, doctor, burns (fixed colours, one image set per skin) ----
def spots(c, pts, paint, alpha=0.85):
    for x, y, r in pts:
        c.ellipse(x, y, r, r * 0.8, paint, alpha=alpha)


def dirt_parts(n):
    col = fixed(*DIRT_COLOUR[n])
    d = 'dirt_%02d/' % n
    part('dirt2_body', 'dirt2_body', -10, 240, 240, 160, kind='fixed', image=d + 'dirt2_body')(
        lambda c: spots(c, [(-70, 230, 18), (-20, 200, 12), (30, 260, 15), (60, 215, 10), (-100, 270, 9)], col))
    part('r_dirt2_leg_middle', 'r_dirt2_leg_middle', -80, 77, 60, 112, kind='fixed', image=d + 'r_dirt2_leg_middle')(
        lambda c: spots(c, [(-84, 90, 9), (-74, 60, 7)], col))
    part('l_dirt2_arm_paw', 'l_disrt_arm_paw_1', 53, 40, 100, 80, kind='fixed', image=d + 'l_disrt_arm_paw_1')(
        lambda c: spots(c, [(55, 25, 11), (40, 60, 8)], col))
    part('l_dirt2_arm_paw', 'l_disrt_arm_paw_2', 75, 100, 120, 110, kind='fixed', image=d + 'l_disrt_arm_paw_2')(
        lambda c: spots(c, [(100, 90, 10), (70, 112, 8)], col))


for _n in DIRT_COLOUR:
    dirt_parts(_n)

part('doctor_body', 'doctor_belly', -10, 230, 250, 120, kind='fixed', image='doctor/belly')(
    lambda c: (c.capsule(-100, 225, 80, 225, 26, WHITE, fixed(190, 190, 200), 3), c.line([(-5, 205), (-5, 245)], 2, fixed(220, 60, 60))))
part('doctor_head', 'doctor_virus', 60, 460, 200, 160, kind='fixed', image='doctor/virus')(
    lambda c: spots(c, [(20, 430, 9), (60, 400, 7), (-20, 470, 8), (100, 390, 6), (-50, 420, 7)], fixed(120, 190, 60)))
part('r_doctor_arm_upper', 'doctor_wound', 80, 190, 60, 80, kind='fixed', image='doctor/wound')(
    lambda c: (c.line([(70, 205), (90, 180)], 3, fixed(200, 40, 40)), c.line([(74, 185), (88, 200)], 2, fixed(200, 40, 40))))
part('doctor_nose', 'doctor_nose', 211, 450, 50, 40, kind='fixed', image='doctor/nose')(
    lambda c: c.ellipse(211, 450, 20, 15, fixed(230, 60, 60)))
part('r_doctor_leg', 'doctor_leg_f', -80, 80, 64, 116, kind='fixed', image='doctor/leg_cast')(
    lambda c: c.capsule(-80, 112, -80, 45, 25, WHITE, fixed(190, 190, 200), 3))
# Plasters over the arm's wound, each in its row's colour of the wound room's plaster table.
with open(os.path.join(ROOT, 'assets', 'data', 'hospital', 'treatment_rooms.json')) as _f:
    PLASTERS = [tuple(c) for c in json.load(_f)['wound']['plaster_colors']]
for _i, _col in enumerate(PLASTERS, 1):
    part('plaster', 'plaster', 80, 192, 70, 60, kind='fixed', image='doctor/plaster_%d' % _i)(
        lambda c, col=_col: (c.capsule(62, 178, 98, 206, 11, fixed(*col), fixed(*(v * 0.6 for v in col)), 2),
                             c.ellipse(80, 192, 7, 6, fixed(255, 255, 255), alpha=0.6)))
part('burn_body', 'burn_body', -10, 240, 240, 160, kind='fixed', image='explosion/burn_body')(
    lambda c: spots(c, [(-60, 250, 26), (10, 220, 20), (50, 270, 16)], fixed(40, 36, 34), 0.7))
part('burn_head', 'burn_head', 30, 470, 240, 200, kind='fixed', image='explosion/burn_head')(
    lambda c: spots(c, [(-40, 500, 24), (40, 570, 18), (-70, 440, 14)], fixed(40, 36, 34), 0.7))

# ---- wardrobe: simple shapes in colours of their own ----
PALETTE, colour, draw_hat = accessories.PALETTE, accessories.colour, accessories.draw_hat


def draw_top(c, col, sleeveless=False):
    main = fixed(*col)
    edge = fixed(*(v * 0.6 for v in col))
    c.ellipse_cut(-15, 235, 126, 86, main, 0, 175)
    c.ellipse(45, 300, 66, 76, main, edge, 4)
    c.capsule(-20, 188, 90, 188, 5, edge)
    if not sleeveless:
        c.capsule(80, 238, 80, 200, 27, main, edge, 4)


WARDROBE = {}  # skin -> [(slot, attachment, image, painter, centre, size)]


def draw_wings(c, col):
    """A butterfly's pair of wings on the back: the large upper wing rises behind the head,
    the small lower one reaches back over the rump; both show past the body from the side."""
    main, edge = fixed(*col), fixed(*(v * 0.6 for v in col))
    light = fixed(*(v + (255 - v) * 0.35 for v in col))
    lower = [(-25, 335), (-120, 370), (-185, 350), (-195, 305), (-160, 282), (-90, 300)]
    upper = [(-15, 350), (-45, 450), (-110, 515), (-180, 518), (-200, 470), (-160, 400), (-80, 352)]
    c.polygon(rounded(lower), main, edge, 5)
    c.polygon(rounded(upper), main, edge, 5)
    c.ellipse(-135, 470, 28, 20, light)
    for x, y, r in ((-105, 425, 16), (-160, 318, 11)):
        c.ellipse(x, y, r, r, edge)


def ward(skin, slot, att, image, fn, cx, cy, w, h):
    WARDROBE.setdefault(skin, []).append((slot, att, image, fn, cx, cy, w, h))


# Each costume is its own coat and headwear (costumes.py).
for _i in range(1, 37):
    ward('costume_%02d' % _i, 'top', 'top', 'wardrobe/costume_%02d_top' % _i, costumes.COATS[_i], -10, 255, 300, 260)
    ward('costume_%02d' % _i, 'hat', 'hat', 'wardrobe/costume_%02d_hat' % _i, costumes.HATS[_i], 30, 610, 300, 180)
# The tops and bottoms, with their sleeves and trouser legs (pet_wardrobe.py).
for _piece in pet_wardrobe.pieces():
    ward(*_piece)
# The hats, shoes, necklaces, earrings and the later glasses (pet_accessories.py).
for _piece in accessories.pieces():
    ward(*_piece)
ward('shower_cap', 'hat', 'hat', 'wardrobe/shower_cap', lambda c: draw_hat(c, (200, 230, 250), 3), 30, 610, 300, 180)
# Each pair of glasses is its own frame (glasses.py).
for _i in sorted(glasses.GLASSES):
    ward('glasses_%02d' % _i, 'glasses', 'glasses', 'wardrobe/glasses_%02d' % _i, glasses.GLASSES[_i], 84, 512, 200, 110)
for _i in range(1, 5):
    _col = colour(_i + 6)
    ward('neck_%02d' % _i, 'neck', 'neck', 'wardrobe/neck_%02d' % _i,
         lambda c, col=_col: c.capsule(0, 345, 95, 335, 12, fixed(*col), fixed(*(v * 0.6 for v in col)), 3), 48, 340, 130, 40)
    ward('wings_%02d' % _i, 'wings', 'wings', 'wardrobe/wings_%02d' % _i,
         lambda c, col=_col: draw_wings(c, col), -95, 400, 220, 260)

# The golf outfit: a polo dress, a peaked cap and white shoes.
ward('dress_14', 'top', 'top', 'wardrobe/dress_14', lambda c: draw_top(c, (250, 250, 250)), -10, 255, 300, 260)
ward('hat_7', 'hat', 'hat', 'wardrobe/hat_7', lambda c: draw_hat(c, (80, 180, 90), 0), 30, 610, 300, 180)
# Its white shoes are the wardrobe's shoes 11 (pet_accessories.py).

# The runner and physics games' costumes: a scooter rider, a pirate and an island explorer.
for _name, _r in (('hat_57', 57), ('hat_58', 58), ('hat_61', 61)):
    ward(_name, 'hat', 'hat', 'wardrobe/' + _name, lambda c, col=colour(_r), k=_r % 4: draw_hat(c, col, k), 30, 610, 300, 180)
for _name, _r in (('dress_36', 36), ('dress_37', 37), ('dress_65', 65)):
    ward(_name, 'top', 'top', 'wardrobe/' + _name, lambda c, col=colour(_r), sleeveless=_r % 2 == 0: draw_top(c, col, sleeveless), -10, 255, 300, 260)
# Trousers sit over the belly, in the belly's slot, so that a dress above them stays on.
for _name, _r in (('bottom_3', 3), ('bottom_4', 4), ('bottom_20', 20)):
    ward(_name, 'doctor_body', 'doctor_belly', 'wardrobe/' + _name,
         lambda c, col=colour(_r + 11): c.ellipse_cut(-15, 235, 124, 84, fixed(*col), 0, 215, keep='below'), -10, 190, 280, 100)
for _name, _r in (('boots_10', 10), ('boots_11', 11)):
    _col = colour(_r + 3)
    ward(_name, 'shoe_r_up', 'shoe_r_up', 'wardrobe/%s_up' % _name,
         lambda c, col=_col: c.capsule(-80, 62, -80, 42, 23, fixed(*col), fixed(*(v * 0.6 for v in col)), 3), -80, 52, 64, 60)
    ward(_name, 'shoe_r', 'shoe_r', 'wardrobe/' + _name,
         lambda c, col=_col: c.ellipse(-65, 24, 40, 24, fixed(*col), fixed(*(v * 0.6 for v in col)), 4), -65, 24, 96, 60)
ward('glasses_33', 'glasses', 'glasses', 'wardrobe/glasses_33',
     lambda c, col=colour(33): [c.arc(x, y, rx + 6, ry + 4, 0, 360, 4, fixed(*col)) for x, y, rx, ry in EYE] and c.line([(66, 515), (94, 515)], 3, fixed(*col)), 84, 512, 200, 110)

# ---- events every clip of the library may key ----
EVENTS_FILE = os.path.join(ROOT, 'tools', 'clip', 'clip_check', 'skeleton_names.json')


def placement(slot, info):
    """Attachment fields that centre the image on its world point, upright in the setup pose."""
    bx, by, br = WORLD[SLOT_BONE[slot]]
    dx, dy = info['cx'] - bx, info['cy'] - by
    c, s = math.cos(math.radians(-br)), math.sin(math.radians(-br))
    return dict(x=round(c * dx - s * dy, 2), y=round(s * dx + c * dy, 2), rotation=round(-br, 2) % 360,
                width=info['w'], height=info['h'])


def att(slot, info, image):
    a = placement(slot, info)
    if image != info.get('name'):
        a = {'name': image, **a}
    return a


def drawing(key):
    info = PARTS[key]
    cv = Canvas(info['cx'], info['cy'], info['w'], info['h'])
    info['fn'](cv)
    return cv.t


def build(only=None, with_images=True):
    """The skeleton document and the drawings, {image path: SVG text}."""
    made = {}
    drawings = {}

    def image(path, key, rgb=(0, 0, 0)):
        if not with_images or (only and only not in path):
            return
        if key not in drawings:
            drawings[key] = drawing(key)
        made[path] = drawings[key].svg(rgb, 'the pet: ' + path)


    skins = {'default': {}}

    def put(skin, slot, name, fields):
        skins.setdefault(skin, {}).setdefault(slot, {})[name] = fields

    for (slot, name, _), info in list(PARTS.items()):
        t = (slot, name, _)
        if info['kind'] == 'fur':
            for i, rgb in enumerate(FUR, 1):
                path = 'c%d/%s' % (i, info['image'])
                put('c%d' % i, slot, name, att(slot, info, path))
                if t:
                    image(path, t, rgb)
            put('default', slot, name, att(slot, info, 'c1/' + info['image']))
        elif info['kind'] == 'eyes':
            for i, rgb in enumerate(EYES, 1):
                path = 'pupil_%02d/%s' % (i, info['image'])
                for s in ('l_pupil', 'r_pupil'):
                    put('pupil_%02d' % i, s, name, att(s, dict(info, cx=WORLD[s][0], cy=WORLD[s][1]), path))
                if t:
                    image(path, t, rgb)
            for s in ('l_pupil', 'r_pupil'):
                put('default', s, name, att(s, dict(info, cx=WORLD[s][0], cy=WORLD[s][1]), 'pupil_01/' + info['image']))
        else:
            path = info['image']
            if slot == 'head_eyelashes':
                skin = 'eyelashes'
            elif path.startswith('dirt_'):
                skin = path.split('/')[0]
            elif path.startswith('doctor/plaster_'):
                skin = 'doctor_w_plaster_' + path.rsplit('_', 1)[1]
            elif path.startswith('doctor/'):
                skin = {'doctor/belly': 'doctor_belly', 'doctor/virus': 'doctor_virus', 'doctor/wound': 'doctor_wound',
                        'doctor/nose': 'doctor_nose', 'doctor/leg_cast': 'doctor_leg_f'}[path]
            elif path.startswith('explosion/'):
                skin = 'explosion'
            else:
                skin = 'default'
            put(skin, slot, name, att(slot, info, path))
            if t:
                image(path, t)
    for skin, entries in WARDROBE.items():
        for slot, name, path, fn, cx, cy, w, h in entries:
            info = dict(cx=cx, cy=cy, w=w, h=h, name=name)
            put(skin, slot, name, att(slot, info, path))
            PARTS[('ward', path, path)] = dict(cx=cx, cy=cy, w=w, h=h, fn=fn)
            image(path, ('ward', path, path))

    names = json.load(open(EVENTS_FILE))
    events = {e: {} for e in names['events']}
    manifest = os.path.join(ROOT, 'tools', 'clip', 'manifest.json')
    if os.path.exists(manifest):
        for clip in json.load(open(manifest))['clips']:
            for ev in clip.get('events', []):
                events.setdefault(ev[1], {})

    doc = {
        'skeleton': {'hash': 'tolvy', 'spine': '2.1.27', 'width': 460, 'height': 700, 'images': './'},
        'bones': [],
        'slots': [],
        'skins': skins,
        'events': dict(sorted(events.items())),
        'animations': {},
    }
    for name, parent, x, y, rot, length in BONES:
        b = {'name': name}
        if parent:
            b['parent'] = parent
        for k, v in (('length', length), ('x', x), ('y', y), ('rotation', rot)):
            if v:
                b[k] = v
        doc['bones'].append(b)
    for name, bone, setup in SLOTS:
        s = {'name': name, 'bone': bone}
        if setup:
            s['attachment'] = setup
        doc['slots'].append(s)
    return doc, made


def preview(path, fur_index=1, eyes_index=1, extra_skins=()):
    """Composes the setup pose (every image upright at its world centre) into one SVG file."""
    doc, _ = build(with_images=False)
    W, H, ox, oy = 460, 720, 230, 20  # canvas, and where the world origin lands
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (W, H, W, H),
           '  <rect width="%d" height="%d" fill="#d9edd9"/>' % (W, H)]
    skins = [doc['skins'].get(s, {}) for s in ('c%d' % fur_index, 'pupil_%02d' % eyes_index) + tuple(extra_skins)]
    for n, slot in enumerate(doc['slots']):
        name = slot.get('attachment')
        fields = None
        for sk in [doc['skins']['default']] + skins:
            fields = sk.get(slot['name'], {}).get(name, fields)
        if not name or not fields:
            continue
        image = fields.get('name', name)
        key = (slot['name'], name, image.split('/', 1)[1] if image[:1] == 'c' and image[1:2].isdigit() else image)
        info = PARTS.get(key)
        if not info and ('ward', image, image) in PARTS:
            key = ('ward', image, image)
            info = PARTS[key]
        if slot['name'] in ('l_pupil', 'r_pupil'):
            key = ('l_pupil', 'pupil', 'pupil')
            info = dict(PARTS[key], cx=WORLD[slot['name']][0], cy=WORLD[slot['name']][1])
        if not info:
            continue
        cv = Canvas(0 if slot['name'] in ('l_pupil', 'r_pupil') else info['cx'],
                    info['cy'] if slot['name'] not in ('l_pupil', 'r_pupil') else 0, info['w'], info['h'])
        PARTS[key]['fn'](cv)
        rgb = FUR[fur_index - 1] if image.startswith('c') and image[1].isdigit() else EYES[eyes_index - 1]
        x0 = info['cx'] - info['w'] / 2 + ox
        y0 = H - (info['cy'] + info['h'] / 2 + oy)
        part_svg = cv.t.svg(rgb, id_prefix='s%d_' % n).split('\n', 1)[1]  # without the XML declaration
        out.append(part_svg.replace('<svg ', '<svg x="%s" y="%s" ' % (x0, y0), 1).rstrip('\n'))
    out.append('</svg>')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', default=os.path.join(ROOT, 'assets', 'images', 'tolvy_spine'),
                    help='the folder of the skeleton document')
    ap.add_argument('--art', default=os.path.join(ROOT, 'assets', 'art', 'images', 'tolvy_spine'),
                    help='the folder of the part drawings')
    ap.add_argument('--only', help='write only drawings whose path holds this text')
    ap.add_argument('--no-images', action='store_true', help='write the skeleton document only')
    ap.add_argument('--preview', help='compose the setup pose into this SVG file and stop')
    ap.add_argument('--check', action='store_true',
                    help='write nothing; exit 1 when the skeleton document or a drawing is stale')
    ap.add_argument('--fur', type=int, default=1)
    ap.add_argument('--skins', default='', help='further skins for the preview, comma separated')
    args = ap.parse_args()
    if args.preview:
        preview(args.preview, args.fur, 1, [s for s in args.skins.split(',') if s])
        return
    doc, made = build(args.only, not args.no_images)
    text = json.dumps(doc, indent=1) + '\n'
    path = os.path.join(args.out, 'tolvy_skeleton.json')
    if args.check:
        stale = [] if os.path.exists(path) and open(path).read() == text else [path]
        for image, svg in sorted(made.items()):
            full = os.path.join(args.art, image + '.svg')
            if not os.path.exists(full) or open(full).read() != svg:
                stale.append(full)
        for f in stale:
            print('stale: ' + f)
        print('skeleton document and %d drawings: %s' % (len(made), 'stale (run tools/art/pet_art.py)' if stale
                                                          else 'up to date'))
        sys.exit(1 if stale else 0)
    os.makedirs(args.out, exist_ok=True)
    with open(path, 'w') as f:
        f.write(text)
    for image, svg in made.items():
        full = os.path.join(args.art, image + '.svg')
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(svg)
    print('skeleton written; %d drawings' % len(made))


if __name__ == '__main__':
    main()
