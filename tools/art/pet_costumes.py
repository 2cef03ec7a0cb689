"""The costumes: each its own coat (the "top" slot, over the body) and headwear (the "hat" slot).

Painters draw on a Canvas (pet_canvas.py) in world coordinates (skeleton units, y up, the pet facing
right): the coat's picture spans x -160..140, y 125..385, the hat's x -120..180, y 520..700; the
head's crown is near (25, 582). Every mass has the house outline and one lighter patch towards
its top left.
"""
import math

from svg import fixed, rgb_dark as dark, rgb_light as light

INK_RGB = (50, 32, 24)
INK = fixed(*INK_RGB)
OW = 5  # the outline, in skeleton units
WHITE = (250, 250, 250)
GOLD = (230, 176, 64)
SILVER = (200, 206, 214)
RED = (224, 69, 58)
BLACK = (58, 52, 56)


def f(rgb):
    return fixed(*rgb)


def ell(cx, cy, rx, ry, ymin=None, n=48):
    pts = [(cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n)]
    if ymin is None:
        return pts
    out = []
    for a, b in zip(pts, pts[1:] + pts[:1]):
        if a[1] >= ymin:
            out.append(a)
        if (a[1] - ymin) * (b[1] - ymin) < 0:
            t = (ymin - a[1]) / (b[1] - a[1])
            out.append((a[0] + t * (b[0] - a[0]), ymin))
    return out


# ---- the coat ----
BODY = ell(-15, 235, 126, 86, 175)
CHEST = ell(45, 300, 66, 76)
SLEEVE = (80, 238, 80, 200, 27)


def coat(c, col, sleeve=True, sleeve_col=None, hem=175):
    """The coat's silhouette: the body and the chest in one outline, and a sleeve over the arm."""
    c.polygon(ell(-15, 235, 126 + OW, 86 + OW, hem - OW), INK)
    c.ellipse(45, 300, 66 + OW, 76 + OW, INK)
    c.polygon(ell(-15, 235, 126, 86, hem), f(col))
    c.ellipse(45, 300, 66, 76, f(col))
    c.ellipse(20, 318, 30, 26, f(light(col)))


def sleeve(c, col):
    ax, ay, bx, by, r = SLEEVE
    c.capsule(ax, ay, bx, by, r, f(col), INK, OW)
    c.ellipse(72, 244, 9, 10, f(light(col)))


def within_coat(c):
    return c.inside(BODY, CHEST)


def stripes(c, col, step=26, width=9, vertical=False, slope=0.0):
    with within_coat(c):
        for k in range(-12, 14):
            if vertical:
                x = k * step
                c.line([(x, 120), (x + slope * 270, 390)], width / 2, f(col))
            else:
                y = 140 + k * step
                c.line([(-170, y), (150, y + slope * 320)], width / 2, f(col))


def dots(c, cols, r=11):
    spots = [(-100, 230), (-60, 270), (-20, 215), (10, 290), (50, 250), (80, 330), (30, 350), (-80, 195), (-110, 275),
             (-35, 305), (95, 270), (60, 205)]
    with within_coat(c):
        for i, (x, y) in enumerate(spots):
            c.ellipse(x, y, r, r, f(cols[i % len(cols)]), INK, 3)


def belt(c, col, y=200, buckle=None, width=13):
    with within_coat(c):
        c.capsule(-150, y, 130, y, width + 3, INK)
        c.capsule(-150, y, 130, y, width, f(col))
    if buckle:
        c.polygon([(52, y - 14), (78, y - 14), (78, y + 14), (52, y + 14)], f(buckle), INK, 4)
        c.polygon([(59, y - 6), (71, y - 6), (71, y + 6), (59, y + 6)], f(col))


def buttons(c, col, xs=(88,), ys=(325, 292, 259, 226)):
    for x in xs:
        for y in ys:
            c.ellipse(x, y, 6, 6, f(col), INK, 2.5)


def star(cx, cy, r, inner=0.45, n=5, turn=90):
    pts = []
    for k in range(2 * n):
        a = math.radians(turn + 180 * k / n)
        rr = r if k % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def emblem_star(c, col, x=55, y=290, r=26):
    c.polygon(star(x, y, r), f(col), INK, 4)


def cross(c, col, x=55, y=295, r=16, w=6):
    c.polygon([(x - w, y - r), (x + w, y - r), (x + w, y - w), (x + r, y - w), (x + r, y + w), (x + w, y + w), (x + w, y + r),
               (x - w, y + r), (x - w, y + w), (x - r, y + w), (x - r, y - w), (x - w, y - w)], f(col), INK, 3)


def cape(c, col):
    pts = [(-30, 360), (-70, 350), (-150, 260), (-172, 150), (-120, 160), (-60, 175), (-10, 300)]
    c.polygon(pts, f(col), INK, OW)
    c.polygon([(-40, 345), (-80, 330), (-130, 250), (-110, 240)], f(light(col)))


def collar(c, col, kind='v'):
    if kind == 'v':  # two lapels meeting low on the chest
        c.polygon([(20, 372), (55, 300), (70, 372)], f(col), INK, 4)
        c.polygon([(70, 372), (58, 300), (105, 350)], f(col), INK, 4)
    elif kind == 'sailor':  # a square sailor's collar with a white band
        c.polygon([(-40, 378), (-60, 300), (10, 290), (60, 330), (95, 370)], f(col), INK, 4)
        c.line([(-48, 360), (-54, 310), (8, 302), (52, 336)], 3, f(WHITE))
    elif kind == 'high':  # a tall collar standing up behind the neck
        c.polygon([(-40, 330), (-70, 395), (10, 392), (30, 350)], f(col), INK, 4)
    elif kind == 'ruff':  # a round frill
        for k in range(7):
            x = -10 + 17 * k
            c.ellipse(x, 366 - abs(k - 3) * 3, 12, 12, f(col), INK, 3)
    elif kind == 'fur':
        c.capsule(-20, 368, 100, 360, 14, f(col), INK, 4)


def hem_trim(c, col, width=13):
    with within_coat(c):
        c.capsule(-150, 182, 130, 182, width + 3, INK)
        c.capsule(-150, 182, 130, 182, width, f(col))


def sleeve_cuff(c, col):
    c.capsule(62, 203, 98, 203, 9, f(col), INK, 3)


def badge(c, col, x=78, y=318):
    c.polygon(star(x, y, 13, 0.5, 6), f(col), INK, 3)


def pocket(c, col, x=60, y=250):
    c.polygon([(x - 16, y + 14), (x + 16, y + 14), (x + 14, y - 12), (x - 14, y - 12)], f(col), INK, 3)


def plaid(c, col, col2):
    with within_coat(c):
        for k in range(-8, 9):
            c.line([(k * 34, 120), (k * 34, 390)], 5, f(col))
            c.line([(-170, 140 + k * 34), (150, 140 + k * 34)], 5, f(col))
        for k in range(-8, 9):
            c.line([(k * 34 + 17, 120), (k * 34 + 17, 390)], 1.5, f(col2))


def bandages(c, col):
    with within_coat(c):
        for k in range(-10, 12):
            y = 130 + 24 * k
            c.line([(-170, y), (150, y + 60)], 2.2, f(col))


def scales(c, col):
    with c.inside(ell(50, 290, 44, 70)):
        for row in range(7):
            for k in range(4):
                x = 10 + 28 * k + (14 if row % 2 else 0)
                y = 220 + 24 * row
                c.arc(x, y, 14, 12, 180, 360, 2.5, f(col))
    c.arc(50, 290, 44, 70, 0, 360, 2.5, f(dark(col, 0.4)))


def belly_patch(c, col):
    c.ellipse(55, 285, 40, 60, f(col), INK, 3)


def spikes(c, col):
    for k in range(6):
        x = -130 + 26 * k
        y = 262 + 12 * k
        c.polygon([(x - 12, y - 6), (x - 2, y + 30), (x + 14, y + 4)], f(col), INK, 3)


def tutu(c, col):
    for k in range(9):
        x = -130 + 30 * k
        c.ellipse(x, 180, 24, 16, f(col), INK, 3)
    c.capsule(-140, 186, 120, 186, 8, f(light(col)))


def vest(c, col):
    with within_coat(c):
        c.polygon([(-170, 120), (30, 120), (40, 250), (20, 390), (-170, 390)], f(col))
        c.polygon([(95, 120), (150, 120), (150, 390), (105, 390), (85, 260)], f(col))
    c.line([(30, 180), (40, 250), (20, 372)], 2.5, INK)
    c.line([(92, 180), (85, 260), (104, 360)], 2.5, INK)


def apron(c, col):
    c.polygon([(30, 180), (100, 180), (104, 310), (34, 300)], f(col), INK, 3)
    c.capsule(34, 300, 90, 370, 3, f(col))


def panel(c, col, lights):
    c.polygon([(25, 230), (95, 230), (95, 310), (25, 310)], f(col), INK, 3)
    for i, l in enumerate(lights):
        c.ellipse(42 + 18 * i, 290, 6, 6, f(l), INK, 2)
    c.capsule(40, 250, 80, 250, 4, f(dark(col, 0.4)))


def stethoscope(c):
    c.line([(8, 372), (20, 320), (55, 300), (82, 330), (90, 372)], 4, f((110, 116, 126)))
    c.line([(55, 300), (60, 255)], 3.5, f((110, 116, 126)))
    c.ellipse(60, 250, 12, 12, f(SILVER), INK, 3)


def lotus_badge(c, col, x=72, y=322):
    for a in (-35, 0, 35):
        c.ellipse(x + 9 * math.sin(math.radians(a)), y + 6, 6, 13, f(col), INK, 2)


def number_patch(c, col):
    c.polygon([(35, 262), (45, 300), (60, 300), (60, 250), (50, 250)], f(col), INK, 3)


def quiver_strap(c, col):
    with within_coat(c):
        c.line([(-110, 345), (100, 200)], 9, INK)
        c.line([(-110, 345), (100, 200)], 7, f(col))


def tie(c, col):
    c.polygon([(58, 372), (72, 372), (78, 300), (65, 282), (52, 300)], f(col), INK, 3)


# ---- the headwear ----
HEAD = (25, 470, 128, 112)


def dome(c, col, y=555, rx=112, ry=70, cx=25):
    """A round crown sitting on the head, cut flat at y."""
    c.ellipse_cut(cx, y, rx + OW, ry + OW, INK, 0, y - OW)
    c.ellipse_cut(cx, y, rx, ry, f(col), 0, y)
    c.ellipse(cx - rx * 0.35, y + ry * 0.55, rx * 0.28, ry * 0.2, f(light(col)))


def brim(c, col, x0=-85, x1=140, y=560, r=9):
    c.capsule(x0, y, x1, y, r, f(col), INK, OW)


def peak(c, col, y=560):
    c.polygon([(100, y + 8), (178, y + 2), (172, y - 12), (100, y - 8)], f(col), INK, OW)


def cone(c, col, base=(-60, 565, 110, 565), tip=(30, 695), floppy=0):
    (ax, ay, bx, by), (tx, ty) = base, tip
    mid = ((ax + tx) / 2 - floppy * 0.2, (ay + ty) / 2)
    pts = [(ax, ay), mid, (tx, ty), (tx + floppy, ty - abs(floppy) * 0.6), ((bx + tx) / 2 + floppy * 0.3, (by + ty) / 2), (bx, by)]
    c.polygon(pts, f(col), INK, OW)
    c.polygon([(ax + 20, ay + 10), (mid[0] + 8, mid[1]), (ax + 45, ay + 10)], f(light(col)))


def pompom(c, col, x, y, r=15):
    c.ellipse(x, y, r, r, f(col), INK, 4)


def band(c, col, y=570, r=11, x0=-95, x1=145):
    """A band round the head, following its curve, its top y at the front of the crown."""
    cx, cy, rx, ry = HEAD
    lo = math.degrees(math.acos(max(-1, min(1, (x1 - cx) / rx))))
    hi = math.degrees(math.acos(max(-1, min(1, (x0 - cx) / rx))))
    lo, hi = max(lo, 28), min(hi, 152)
    pts = [(cx + (rx + 2) * math.cos(math.radians(a)), cy + (y - 582) + (ry + 2) * math.sin(math.radians(a)))
           for a in [lo + (hi - lo) * i / 16 for i in range(17)]]
    c.line(pts, r + OW / 2, INK)
    c.line(pts, r - OW / 2, f(col))


def tails(c, col, y=570):
    c.polygon([(-90, y + 6), (-118, y - 20), (-104, y - 28), (-80, y - 6)], f(col), INK, 4)
    c.polygon([(-90, y), (-120, y + 8), (-114, y + 22), (-84, y + 10)], f(col), INK, 4)


def horns(c, col, curl=1):
    for x, d in ((-60, -1), (110, 1)):
        pts = [(x, 590), (x + d * 30, 620), (x + d * 40, 660), (x + d * 25 * curl, 690)]
        c.line(pts, 14, INK)
        c.line(pts, 10, f(col))


def antlers(c, col):
    for x, d in ((-30, -1), (80, 1)):
        main = [(x, 575), (x + d * 18, 625), (x + d * 45, 668), (x + d * 70, 690)]
        c.line(main, 9, INK)
        c.line(main, 6, f(col))
        for bx, by in ((x + d * 18, 625), (x + d * 45, 668)):
            c.line([(bx, by), (bx - d * 18, by + 30)], 8, INK)
            c.line([(bx, by), (bx - d * 18, by + 30)], 5, f(col))


def ears(c, col, inner, tips=False):
    for x in (-55, 90):
        pts = [(x - 28, 570), (x, 640 if tips else 625), (x + 28, 570)]
        c.polygon(pts, f(col), INK, OW)
        c.polygon([(x - 14, 575), (x, 615 if tips else 605), (x + 14, 575)], f(inner))


def gems(c, pts, cols):
    for (x, y), col in zip(pts, cols):
        c.ellipse(x, y, 7, 7, f(col), INK, 2.5)


def crown(c, col, tall=50, n=5, x0=-50, x1=100, y=568):
    pts = [(x0, y)]
    w = (x1 - x0) / (n - 1)
    for k in range(n):
        pts.append((x0 + w * k, y + tall))
        if k < n - 1:
            pts.append((x0 + w * k + w / 2, y + tall * 0.45))
    pts.append((x1, y))
    c.polygon(pts, f(col), INK, OW)
    c.capsule(x0, y + 6, x1, y + 6, 6, f(light(col)))


def chef_hat(c):
    band(c, WHITE, 575, 14, -55, 110)
    for x, y, r in ((-40, 625, 38), (30, 645, 44), (95, 625, 36)):
        c.ellipse(x, y, r + OW, r + OW, INK)
    for x, y, r in ((-40, 625, 38), (30, 645, 44), (95, 625, 36)):
        c.ellipse(x, y, r, r, f(WHITE))
    c.polygon([(-55, 590), (110, 590), (110, 620), (-55, 620)], f(WHITE))
    c.ellipse(10, 660, 18, 10, f((255, 255, 255)))
    band(c, WHITE, 578, 14, -55, 110)


def top_hat(c, col, band_col, tall=95):
    brim(c, col, -70, 125, 572, 10)
    c.polygon([(-35, 572), (90, 572), (85, 572 + tall), (-30, 572 + tall)], f(col), INK, OW)
    c.capsule(-32, 590, 88, 590, 9, f(band_col))
    c.polygon([(-22, 610), (-5, 610), (-8, 560 + tall), (-22, 560 + tall)], f(light(col)))


def wide_hat(c, col, crown_h=50, brim_w=150, dent=True):
    c.ellipse(25, 568, brim_w, 16, f(col), INK, OW)
    c.polygon([(-40, 570), (90, 570), (80, 568 + crown_h), (45, 568 + crown_h - (12 if dent else 0)),
               (25, 568 + crown_h), (-30, 568 + crown_h)], f(col), INK, OW)
    c.ellipse(-10, 595, 18, 10, f(light(col)))


def goggles(c, strap, lens, y=585):
    band(c, strap, y, 8)
    for x in (40, 100):
        c.ellipse(x, y + 4, 24, 20, f(SILVER), INK, 4)
        c.ellipse(x, y + 4, 16, 13, f(lens))
        c.ellipse(x - 6, y + 9, 5, 4, f((255, 255, 255)))


def costume_top(n):
    """The coat of costume n."""
    return COATS[n]


def costume_hat(n):
    return HATS[n]


def _coat(col, *decor, sleeve_col=None, sleeveless=False):
    def paint(c):
        coat(c, col)
        for d in decor:
            d(c)
        if not sleeveless:
            sleeve(c, sleeve_col or col)
    return paint


BLUE = (60, 120, 220)
GREEN = (80, 170, 90)
PURPLE = (140, 80, 190)
PINK = (236, 140, 180)
ORANGE = (244, 154, 58)
BROWN = (150, 100, 60)
TEAL = (79, 169, 160)
NAVY = (40, 60, 120)
GREY = (150, 150, 160)
CREAM = (247, 241, 228)
YELLOW = (255, 215, 90)
LILAC = (185, 167, 224)

COATS = {
    2: _coat(WHITE, lambda c: panel(c, (120, 140, 170), [RED, YELLOW, GREEN]), lambda c: belt(c, GREY, 200), lambda c: hem_trim(c, ORANGE, 9),
             sleeve_col=WHITE),
    3: _coat(WHITE, lambda c: stripes(c, RED, 30, 14), lambda c: belt(c, BROWN, 205, GOLD), lambda c: vest(c, BLACK)),
    4: _coat((110, 190, 170), lambda c: collar(c, (90, 170, 150)), lambda c: pocket(c, (90, 170, 150), 70, 260)),
    5: _coat(WHITE, lambda c: buttons(c, (200, 200, 205), (70, 96), (330, 295, 260)), lambda c: collar(c, WHITE, 'fur'),
             lambda c: c.capsule(60, 360, 95, 340, 8, f(RED), INK, 3)),
    6: _coat(YELLOW, lambda c: dots(c, [RED, BLUE, GREEN, PURPLE]), lambda c: collar(c, WHITE, 'ruff'),
             lambda c: buttons(c, RED, (90,), (300, 250)), sleeve_col=RED),
    7: _coat(GREY, lambda c: stripes(c, (120, 120, 130), 34, 4), lambda c: belt(c, BROWN, 200, GOLD),
             lambda c: cross(c, RED, 55, 290, 22, 7), sleeve_col=SILVER),
    8: _coat(PINK, lambda c: tutu(c, light(PINK, 0.2)), lambda c: belt(c, GOLD, 205), lambda c: collar(c, WHITE, 'ruff'),
             lambda c: gems(c, [(70, 300)], [PURPLE]), sleeveless=True),
    9: _coat((220, 200, 160), lambda c: vest(c, BROWN), lambda c: badge(c, GOLD, 12, 300), lambda c: belt(c, dark(BROWN), 195, SILVER),
             sleeve_col=(220, 200, 160)),
    10: _coat(BLACK, lambda c: belt(c, RED, 205, None, 15), lambda c: collar(c, dark(BLACK, 0.2)),
              lambda c: c.line([(-150, 300), (-60, 190)], 5, f((90, 90, 100)))),
    11: _coat((200, 60, 50), lambda c: stripes(c, YELLOW, 70, 12), lambda c: collar(c, dark(RED, 0.3)),
              lambda c: buttons(c, BLACK, (58,), (320, 270, 220))),
    12: _coat(NAVY, lambda c: badge(c, GOLD), lambda c: belt(c, BLACK, 200, SILVER), lambda c: tie(c, BLACK),
              lambda c: pocket(c, dark(NAVY, 0.2), 40, 320)),
    13: _coat(PURPLE, lambda c: [c.polygon(star(x, y, 12), f(YELLOW), INK, 3) for x, y in ((-80, 260), (-20, 220), (40, 330), (80, 250), (-110, 210))],
              lambda c: hem_trim(c, GOLD, 9)),
    14: _coat(BLACK, lambda c: collar(c, RED, 'high'), lambda c: collar(c, WHITE), lambda c: cross(c, GOLD, 62, 318, 9, 3),
              sleeve_col=BLACK),
    # the climber's outfit: a lumberjack's plaid shirt with braces
    15: _coat((200, 50, 45), lambda c: plaid(c, (80, 30, 30), YELLOW),
              lambda c: [c.line([(x, 176), (x + 8, 372)], 5, f(NAVY)) for x in (30, 90)],
              lambda c: buttons(c, YELLOW, (62,), (330, 290, 250))),
    # the archer's green tunic with the quiver's strap and a belt
    16: _coat((70, 140, 60), lambda c: quiver_strap(c, BROWN), lambda c: belt(c, dark(BROWN, 0.3), 198, GOLD),
              lambda c: collar(c, (110, 170, 80))),
    # the bubbles game's diver: a wetsuit with a bright stripe
    17: _coat((40, 70, 110), lambda c: stripes(c, YELLOW, 300, 14, True, 0.2),
              lambda c: [c.line([(-130, 220 + 40 * k), (100, 250 + 40 * k)], 3, f((60, 140, 200))) for k in range(3)],
              sleeve_col=YELLOW),
    18: _coat(BROWN, lambda c: belly_patch(c, CREAM), lambda c: collar(c, RED, 'fur'),
              lambda c: gems(c, [(60, 352)], [GOLD])),
    19: _coat(WHITE, lambda c: buttons(c, BLACK, (70,), (320, 280, 240)), lambda c: collar(c, ORANGE, 'fur'),
              lambda c: c.polygon([(80, 355), (105, 355), (112, 290), (92, 285)], f(ORANGE), INK, 3), sleeve_col=(180, 120, 80)),
    20: _coat(GREEN, lambda c: collar(c, RED, 'ruff'), lambda c: belt(c, BLACK, 200, GOLD),
              lambda c: buttons(c, RED, (75,), (300, 260))),
    21: _coat(RED, lambda c: hem_trim(c, WHITE, 16), lambda c: belt(c, BLACK, 210, GOLD),
              lambda c: collar(c, WHITE, 'fur'), lambda c: stripes(c, WHITE, 400, 16, True), sleeve_col=RED),
    22: _coat(ORANGE, lambda c: stripes(c, dark(ORANGE, 0.2), 42, 5, True), lambda c: collar(c, GREEN, 'ruff'),
              lambda c: c.polygon([(40, 290), (56, 310), (70, 290), (56, 270)], f(BLACK)), sleeveless=True),
    23: _coat(CREAM, lambda c: bandages(c, (200, 190, 170)), sleeve_col=CREAM),
    24: _coat(SILVER, lambda c: panel(c, (90, 100, 120), [RED, GREEN, BLUE]),
              lambda c: [c.ellipse(x, y, 5, 5, f(GREY), INK, 2) for x, y in ((-110, 220), (-60, 300), (-20, 200), (-100, 290))],
              sleeve_col=GREY),
    25: _coat(WHITE, lambda c: stripes(c, PINK, 60, 8, False, 0.15), lambda c: emblem_star(c, LILAC, 60, 290, 20),
              lambda c: collar(c, LILAC, 'ruff')),
    26: _coat(GREEN, lambda c: scales(c, YELLOW), lambda c: spikes(c, (200, 60, 50))),
    # the brick breaker's builder: a high-visibility vest with bright stripes
    27: _coat(ORANGE, lambda c: stripes(c, (230, 230, 60), 90, 12), lambda c: [c.line([(x, 176), (x, 372)], 6, f((230, 230, 60)))
                                                                              for x in (30, 95)],
              lambda c: pocket(c, dark(ORANGE, 0.2), 60, 230), sleeve_col=BLUE),
    # the bush's beekeeper: a white suit with a zip, gloves and pockets
    28: _coat(WHITE, lambda c: c.line([(65, 178), (60, 370)], 3, f(GREY)), lambda c: pocket(c, (230, 230, 225), -80, 230),
              lambda c: pocket(c, (230, 230, 225), 40, 230), lambda c: belt(c, (230, 230, 225), 198), sleeve_col=WHITE),
    29: _coat((230, 60, 60), lambda c: stripes(c, WHITE, 200, 18, True), lambda c: collar(c, WHITE, 'v'),
              lambda c: number_patch(c, WHITE), sleeve_col=WHITE),
    # the doctor: a long white coat, lapels and a stethoscope
    30: _coat(WHITE, lambda c: collar(c, (225, 228, 232)), lambda c: pocket(c, (225, 228, 232), 70, 235),
              lambda c: stethoscope(c), lambda c: hem_trim(c, (225, 228, 232), 6)),
    # the nurse: a light dress with a red cross and a white apron
    31: _coat((150, 200, 235), lambda c: apron(c, WHITE), lambda c: cross(c, RED, 68, 250, 13, 5),
              lambda c: collar(c, WHITE, 'v'), sleeve_col=(150, 200, 235)),
    32: _coat(BROWN, lambda c: collar(c, (220, 200, 160), 'fur'), lambda c: belt(c, dark(BROWN, 0.4), 200, SILVER),
              lambda c: stripes(c, dark(BROWN, 0.2), 30, 4, True, 0.1), sleeve_col=(220, 200, 160)),
    # the spa's receptionist: a teal tunic with a lotus badge
    33: _coat(TEAL, lambda c: collar(c, light(TEAL)), lambda c: lotus_badge(c, PINK), lambda c: buttons(c, WHITE, (92,), (280, 240))),
    # the spa robes: a wrapped robe with a shawl collar and a tie belt
    34: _coat(WHITE, lambda c: collar(c, (230, 228, 224)), lambda c: belt(c, (230, 228, 224), 205),
              lambda c: c.line([(70, 205), (84, 170)], 5, f((230, 228, 224)))),
    35: _coat(PINK, lambda c: collar(c, light(PINK)), lambda c: belt(c, light(PINK), 205),
              lambda c: c.line([(70, 205), (84, 170)], 5, f(light(PINK)))),
    36: _coat((120, 180, 230), lambda c: collar(c, light((120, 180, 230))), lambda c: belt(c, light((120, 180, 230)), 205),
              lambda c: c.line([(70, 205), (84, 170)], 5, f(light((120, 180, 230))))),
}
# The superhero's cape hangs behind the coat, so it is drawn first.
COATS[1] = (lambda base: (lambda c: (cape(c, RED), base(c))))(_coat(BLUE, lambda c: emblem_star(c, YELLOW), lambda c: belt(c, RED, 200, GOLD)))


def towel(c, col):
    dome(c, col, 560, 110, 62)
    for k in range(3):
        c.arc(25 + 20 * k, 560, 90 - 25 * k, 55 - 14 * k, 20, 160, 2.5, f(dark(col, 0.12)))
    c.ellipse(120, 585, 20, 16, f(col), INK, 4)


HATS = {
    1: lambda c: (band(c, RED, 575, 12), tails(c, RED, 575), c.polygon(star(30, 578, 10), f(YELLOW), INK, 2)),
    2: lambda c: (dome(c, WHITE, 555, 120, 95), c.polygon([(60, 600), (150, 600), (140, 560), (70, 560)], f((90, 120, 170)), INK, 4),
                  c.line([(-30, 640), (-50, 690)], 3, f(GREY)), c.ellipse(-50, 690, 8, 8, f(RED), INK, 2)),
    3: lambda c: (c.polygon([(-90, 575), (25, 560), (150, 578), (100, 640), (25, 665), (-50, 640)], f(BLACK), INK, OW),
                  c.ellipse(25, 615, 14, 12, f(WHITE), INK, 2), c.line([(-60, 590), (110, 590)], 3, f(GOLD))),
    4: lambda c: (dome(c, (110, 190, 170), 558, 112, 55), c.line([(-60, 575), (110, 575)], 2, f((90, 170, 150)))),
    5: chef_hat,
    6: lambda c: (cone(c, BLUE, (-55, 565, 105, 565), (25, 690)), pompom(c, RED, 25, 690),
                  [c.ellipse(x, y, 8, 8, f(YELLOW), INK, 2) for x, y in ((0, 590), (45, 600), (20, 640))]),
    7: lambda c: (dome(c, SILVER, 555, 118, 88), c.line([(60, 590), (150, 590)], 4, INK), c.line([(60, 605), (150, 605)], 4, INK),
                  c.polygon([(0, 640), (-40, 690), (-10, 695), (20, 645)], f(RED), INK, 4)),
    8: lambda c: (crown(c, GOLD, 55, 5), gems(c, [(-12, 585), (62, 585)], [RED, BLUE])),
    9: lambda c: wide_hat(c, BROWN, 60, 150),
    10: lambda c: (band(c, BLACK, 578, 22), tails(c, BLACK, 578), c.line([(60, 578), (140, 578)], 3, f(RED))),
    11: lambda c: (c.ellipse(25, 562, 135, 14, f(RED), INK, OW), dome(c, RED, 562, 105, 70),
                   c.polygon(star(95, 600, 16, 0.5, 6), f(GOLD), INK, 3)),
    12: lambda c: (band(c, NAVY, 570, 14, -60, 110), c.polygon([(-75, 585), (125, 585), (140, 625), (-90, 625)], f(NAVY), INK, OW),
                   peak(c, BLACK, 566), c.polygon(star(40, 602, 12, 0.5, 6), f(GOLD), INK, 2)),
    13: lambda c: (c.ellipse(25, 565, 140, 16, f(PURPLE), INK, OW), cone(c, PURPLE, (-50, 568, 100, 568), (10, 698), -30),
                   c.polygon(star(20, 610, 12), f(YELLOW), INK, 2)),
    14: lambda c: (dome(c, BLACK, 560, 120, 60), c.polygon([(40, 560), (60, 600), (80, 560)], f(BLACK))),
    # the climber's knitted cap with ear flaps
    15: lambda c: (dome(c, (200, 50, 45), 560, 112, 62), c.capsule(-90, 562, 140, 562, 12, f((80, 30, 30)), INK, 4),
                   c.polygon([(-95, 565), (-70, 565), (-78, 525), (-95, 528)], f((200, 50, 45)), INK, 4),
                   pompom(c, (80, 30, 30), 25, 628, 17)),
    # the archer's pointed cap with a feather
    16: lambda c: (c.polygon([(-90, 565), (140, 565), (175, 545), (60, 640), (0, 625)], f((70, 140, 60)), INK, OW),
                   c.line([(-10, 600), (-60, 680)], 6, INK), c.line([(-10, 600), (-60, 680)], 4, f(RED)),
                   c.ellipse(-50, 662, 10, 22, f(RED), INK, 3)),
    # the diver's mask and snorkel
    17: lambda c: (goggles(c, BLACK, (120, 200, 230), 575), c.line([(-80, 570), (-90, 650), (-70, 670)], 8, INK),
                   c.line([(-80, 570), (-90, 650), (-70, 670)], 5, f(YELLOW))),
    18: lambda c: (antlers(c, (150, 110, 70)), ears(c, BROWN, PINK)),
    19: lambda c: top_hat(c, BLACK, RED),
    20: lambda c: (cone(c, GREEN, (-60, 565, 110, 565), (150, 660), 20), c.ellipse(160, 650, 12, 12, f(GOLD), INK, 3),
                   band(c, RED, 568, 11, -60, 110)),
    21: lambda c: (cone(c, RED, (-60, 568, 110, 568), (-90, 640), -20), pompom(c, WHITE, -95, 632, 18),
                   band(c, WHITE, 568, 15, -70, 120)),
    22: lambda c: (c.line([(25, 565), (30, 610)], 11, INK), c.line([(25, 565), (30, 610)], 8, f(BROWN)),
                   c.polygon([(30, 600), (80, 630), (95, 600), (55, 585)], f(GREEN), INK, 4)),
    23: lambda c: (dome(c, CREAM, 560, 112, 58), [c.line([(-90, 565 + 16 * k), (140, 575 + 16 * k - (k * k) * 3)], 2.2, f((200, 190, 170)))
                                                  for k in range(4)]),
    24: lambda c: (c.polygon([(-20, 570), (70, 570), (70, 600), (-20, 600)], f(SILVER), INK, 4), c.line([(25, 600), (25, 650)], 4, INK),
                   c.ellipse(25, 660, 13, 13, f(RED), INK, 3), c.ellipse(-20, 585, 8, 8, f(GREEN), INK, 2)),
    25: lambda c: (ears(c, WHITE, PINK, True), c.polygon([(0, 575), (25, 695), (50, 575)], f(GOLD), INK, OW),
                   [c.line([(8 + 4 * k, 600 + 25 * k), (42 - 4 * k, 612 + 25 * k)], 2, f(dark(GOLD))) for k in range(3)]),
    26: lambda c: (horns(c, (240, 220, 170), 0), [c.polygon([(x - 14, 565), (x, 600 + (20 if k % 2 else 0)), (x + 14, 565)], f(GREEN), INK, 3)
                                                  for k, x in enumerate((-30, 0, 30, 60, 90))]),
    # the builder's hard hat
    27: lambda c: (c.ellipse(25, 562, 130, 12, f(YELLOW), INK, OW), dome(c, YELLOW, 562, 105, 75), c.line([(25, 565), (25, 636)], 5, f(dark(YELLOW)))),
    # the beekeeper's hat with its veil hanging down
    28: lambda c: (c.polygon([(-120, 562), (-105, 522), (155, 522), (170, 562)], f((240, 240, 230)), alpha=0.55),
                   c.line([(-105, 522), (-120, 562)], 2, INK), c.line([(155, 522), (170, 562)], 2, INK),
                   wide_hat(c, (235, 225, 190), 48, 145, False)),
    29: lambda c: (dome(c, WHITE, 555, 120, 90), c.capsule(-20, 640, 70, 560, 6, f(RED)),
                   c.line([(130, 560), (165, 520)], 4, INK), c.line([(110, 540), (170, 535)], 4, INK)),
    # the doctor's head mirror
    30: lambda c: (band(c, (90, 90, 100), 575, 7), c.ellipse(110, 600, 26, 26, f(SILVER), INK, OW), c.ellipse(110, 600, 9, 9, f(GREY)),
                   c.ellipse(102, 608, 6, 5, f((255, 255, 255)))),
    # the nurse's cap with a red cross
    31: lambda c: (c.polygon([(-50, 568), (100, 568), (80, 620), (-30, 620)], f(WHITE), INK, OW),
                   c.polygon([(20, 582), (30, 582), (30, 592), (40, 592), (40, 602), (30, 602), (30, 612), (20, 612), (20, 602),
                              (10, 602), (10, 592), (20, 592)], f(RED))),
    32: lambda c: (dome(c, SILVER, 558, 115, 70), horns(c, CREAM, 1), c.line([(25, 560), (25, 625)], 4, f(GREY)),
                   band(c, (160, 160, 170), 563, 10)),
    # the receptionist's flower in her hair
    33: lambda c: ([c.ellipse(-30 + 18 * math.cos(math.radians(a)), 600 + 18 * math.sin(math.radians(a)), 12, 12, f(PINK), INK, 3)
                    for a in range(0, 360, 72)], c.ellipse(-30, 600, 9, 9, f(YELLOW), INK, 2),
                   c.polygon([(-10, 590), (30, 575), (10, 600)], f(GREEN), INK, 3)),
    34: lambda c: towel(c, WHITE),
    35: lambda c: towel(c, PINK),
    36: lambda c: towel(c, (120, 180, 230)),
}
