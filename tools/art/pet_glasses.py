"""The glasses: each its own frame and lenses, drawn round the pet's two eyes.

Painters draw on a Canvas (pet_canvas.py) in world coordinates (skeleton units, y up): the picture spans
x -16..184, y 457..567; the far eye is centred at (40, 512), the near one at (128, 512).
"""
import math

from svg import fixed

INK_RGB = (50, 32, 24)
INK = fixed(*INK_RGB)
EYES = [(40, 512, 24, 31), (128, 512, 31, 36)]  # far eye, near eye: centre and radii


def f(rgb):
    return fixed(*rgb)


def outline(shape, cx, cy, rx, ry):
    """The lens outline of a shape round one eye, as world points."""
    pts = []
    n = 48
    for i in range(n):
        a = 2 * math.pi * i / n
        ca, sa = math.cos(a), math.sin(a)
        if shape == 'round':
            r = 1.0
        elif shape == 'oval':
            ca, sa = ca * 1.15, sa * 0.8
            r = 1.0
        elif shape == 'square':
            r = 1 / max(abs(ca), abs(sa)) ** 0.85 * 0.92
        elif shape == 'hex':
            seg = math.pi / 3
            r = math.cos(seg / 2) / math.cos((a % seg) - seg / 2)
        elif shape == 'diamond':
            r = 1 / (abs(ca) + abs(sa)) * 1.08
        elif shape == 'cat':  # rounded, with the outer top corner swept up
            r = 1.0 + 0.35 * max(0.0, math.cos(a - math.radians(40))) ** 6
        elif shape == 'aviator':  # wide at the top, dropping to a rounded point below
            r = 1.0 + 0.1 * max(0.0, -sa) ** 2 - 0.08 * max(0.0, sa)
        elif shape == 'heart':
            t = a
            x = 16 * math.sin(t) ** 3
            y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
            pts.append((cx + rx * x / 16, cy + ry * (y + 2) / 15))
            continue
        elif shape == 'star':  # five points, upright
            if i == 0:
                for k in range(10):
                    b = math.radians(90 + 36 * k)
                    rr = 1.08 if k % 2 == 0 else 0.6
                    pts.append((cx + rx * rr * math.cos(b), cy + ry * rr * math.sin(b)))
            continue
        elif shape == 'flower':
            r = 1.0 + 0.16 * math.cos(6 * a)
        else:
            r = 1.0
        pts.append((cx + rx * r * ca, cy + ry * r * sa))
    return pts


def frame(c, shape, col, lens=None, lens_alpha=0.6, width=4.5, grow=(8, 6), eyes=(0, 1), bridge=True, arm=True, half=False):
    lens_pts = []
    for i in eyes:
        x, y, rx, ry = EYES[i]
        pts = outline(shape, x, y, rx + grow[0], ry + grow[1])
        lens_pts.append(pts)
        if lens:
            c.polygon(pts, f(lens), alpha=lens_alpha)
            # a glint towards the top left
            c.ellipse(x - rx * 0.35, y + ry * 0.45, rx * 0.22, ry * 0.14, f((255, 255, 255)), alpha=0.8)
        ring = [p for p in pts if p[1] <= y + 2] if half else pts + pts[:1]
        if half:
            ring = sorted(ring, key=lambda p: p[0])
        c.line(ring, width + 2.2, INK)
        c.line(ring, width, f(col))
    if bridge and len(eyes) == 2:
        a = max(lens_pts[0], key=lambda p: p[0] - abs(p[1] - 518))
        b = min(lens_pts[1], key=lambda p: p[0] + abs(p[1] - 518))
        pts = [a, ((a[0] + b[0]) / 2, 522), b]
        c.line(pts, width * 0.7 + 2.2, INK)
        c.line(pts, width * 0.7, f(col))
    if arm:
        x, y, rx, ry = EYES[eyes[0]]
        pts = [(x - rx - grow[0] + 2, y + 10), (-12, y + 14)]
        c.line(pts, width * 0.7 + 2.2, INK)
        c.line(pts, width * 0.7, f(col))


def goggles(c, strap, rim, lens, alpha=0.6):
    """One wide lens over both eyes, on a strap."""
    c.capsule(-14, 520, 40, 520, 9, f(strap), INK, 2.5)
    pts = [(6, 548), (90, 552), (170, 548), (176, 500), (150, 470), (100, 476), (84, 486), (66, 476), (20, 470), (4, 500)]
    c.polygon(pts, f(rim), INK, 5)
    inner = [(16, 540), (90, 544), (162, 540), (166, 504), (146, 480), (102, 486), (84, 496), (66, 486), (24, 480), (14, 504)]
    c.polygon(inner, f(lens), alpha=alpha)
    c.polygon([(24, 534), (60, 536), (40, 512)], f((255, 255, 255)), alpha=0.55)


def monocle(c, col):
    x, y, rx, ry = EYES[1]
    pts = outline('round', x, y, rx + 8, ry + 6)
    c.polygon(pts, f((210, 230, 240)), alpha=0.5)
    c.line(pts + pts[:1], 6.7, INK)
    c.line(pts + pts[:1], 4.5, f(col))
    chain = [(x - 10, y - ry - 6), (x - 30, y - ry - 12), (x - 60, y - ry - 9), (x - 90, y - ry - 2)]
    c.line(chain, 2, f(col))


def threed(c):
    for i, lens in ((0, (60, 120, 230)), (1, (230, 60, 60))):
        x, y, rx, ry = EYES[i]
        pts = outline('square', x, y, rx + 8, ry + 6)
        c.polygon(pts, f(lens), alpha=0.7)
    frame(c, 'square', (250, 250, 250), None, width=6)


def party(c):
    frame(c, 'star', (240, 110, 170), (255, 220, 90), 0.5, width=4.5)
    for x, y, r, col in ((10, 556, 5, (90, 170, 230)), (160, 560, 5, (120, 200, 90)), (72, 556, 4, (255, 200, 60))):
        c.ellipse(x, y, r, r, f(col), INK, 2)


def tortoiseshell(c):
    frame(c, 'square', (120, 70, 40), (220, 230, 235), 0.25, width=6)
    for i in (0, 1):
        x, y, rx, ry = EYES[i]
        pts = outline('square', x, y, rx + 8, ry + 6)
        for p in pts[::5]:
            c.ellipse(p[0], p[1], 3, 2, f((200, 140, 70)))


GOLD = (230, 176, 64)
BLACK = (58, 52, 56)
SILVER = (190, 196, 204)
DARK_LENS = (40, 40, 60)

GLASSES = {
    1: lambda c: frame(c, 'aviator', BLACK, DARK_LENS, 0.85),                       # sunglasses
    2: lambda c: frame(c, 'round', (150, 100, 60), (210, 230, 240), 0.35),         # round glasses
    3: lambda c: frame(c, 'star', (255, 200, 60), (255, 230, 140), 0.45),          # star glasses
    4: lambda c: goggles(c, (60, 120, 220), (240, 240, 240), (255, 170, 60), 0.7),  # ski goggles
    5: lambda c: frame(c, 'heart', (224, 69, 58), (240, 130, 150), 0.55),
    6: lambda c: frame(c, 'cat', (140, 80, 190), (220, 200, 240), 0.3),
    7: lambda c: frame(c, 'square', BLACK, (210, 230, 240), 0.3, width=5),
    8: lambda c: frame(c, 'aviator', GOLD, (90, 150, 110), 0.7, width=3),
    9: lambda c: frame(c, 'round', (150, 110, 80), (210, 230, 240), 0.3, width=3.5, half=True),  # half-moon readers
    10: lambda c: frame(c, 'square', (30, 28, 30), (210, 230, 240), 0.25, width=8),  # thick black frames
    11: lambda c: frame(c, 'round', GOLD, (215, 232, 240), 0.3, width=3),           # gold rims
    12: lambda c: frame(c, 'oval', (236, 120, 170), (240, 220, 230), 0.3),
    13: lambda c: frame(c, 'square', SILVER, (120, 190, 230), 0.8, width=3),       # mirrored shades
    14: lambda c: frame(c, 'oval', (60, 110, 160), (210, 230, 240), 0.3, width=3.5),
    15: threed,
    16: lambda c: frame(c, 'square', (80, 80, 90), (210, 230, 240), 0.25, width=4, half=True),  # half rims
    17: lambda c: frame(c, 'cat', (224, 69, 58), (240, 220, 220), 0.25, width=4.5),
    18: lambda c: frame(c, 'oval', (60, 170, 200), (160, 220, 240), 0.55, width=6, grow=(4, 2)),  # swim goggles
    19: lambda c: frame(c, 'flower', (255, 150, 190), (255, 230, 120), 0.5, width=5),
    20: party,
    21: lambda c: monocle(c, GOLD),
    22: lambda c: frame(c, 'hex', (90, 160, 90), (210, 235, 210), 0.3, width=4),
    23: lambda c: goggles(c, BLACK, (224, 69, 58), DARK_LENS, 0.85),               # sport wrap shades
    24: lambda c: goggles(c, (150, 150, 160), (200, 225, 235), (230, 245, 250), 0.4),  # lab goggles
    25: lambda c: frame(c, 'diamond', (80, 200, 220), (200, 240, 250), 0.4),
    26: lambda c: tortoiseshell(c),
}
