#!/usr/bin/env python3
"""The wardrobe's hats, shoes, necklaces and earrings: a few shapes each, in the palette's
colours, enough rows for every look the game's characters wear, plus the eye colour and the
glasses those looks name.

    python3 tools/art/pet_accessories.py [--check]   the shop pictures (images/shop/wardrobe/); with
                                                      --check also the rows and names below
    python3 tools/art/pet_accessories.py --rows       also rewrite the hats, shoes, necklace,
                                                      earings, glasses and eyes rows of
                                                      assets/data/items_def_wardrobe.json and their
                                                      names in the seven language tables

The pet's pieces are painters for pet_art.py (`pieces`), which writes them with the skeleton.
The first rows of each list keep the shapes, colours, names and prices they always had; the
rows after them are every shape in every colour, in an order that mixes both.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import svg  # noqa: E402
from svg import fixed  # noqa: E402
from pet_canvas import Canvas  # noqa: E402
import pet_glasses as glasses  # noqa: E402
import pet_wardrobe  # noqa: E402

LANGS = ['eng', 'deu', 'fra', 'spa', 'ita', 'por', 'ptb']

PALETTE = [(220, 70, 70), (70, 130, 220), (80, 180, 90), (240, 190, 60), (160, 90, 200), (250, 140, 60),
           (60, 190, 190), (240, 120, 180), (120, 120, 130), (250, 250, 250), (40, 60, 120), (150, 100, 60)]


def colour(i):
    return PALETTE[i % len(PALETTE)]


def edge_of(col):
    return fixed(*(v * 0.6 for v in col))


WHITE = fixed(250, 250, 250)


# ---- colour words: eng; deu (m, f, n, plural); fra, spa, ita, por, ptb (m, f, m plural, f plural) ----
def _r(m, f=None, mp=None, fp=None):
    f = f or m
    return (m, f, mp or m + 's', fp or f + 's')


COLOUR_WORDS = [
    ('Red', ('Roter', 'Rote', 'Rotes', 'Rote'), _r('rouge'), _r('rojo', 'roja'), ('rosso', 'rossa', 'rossi', 'rosse'),
     _r('vermelho', 'vermelha'), _r('vermelho', 'vermelha')),
    ('Blue', ('Blauer', 'Blaue', 'Blaues', 'Blaue'), _r('bleu', 'bleue', 'bleus'), ('azul', 'azul', 'azules', 'azules'),
     ('blu', 'blu', 'blu', 'blu'), ('azul', 'azul', 'azuis', 'azuis'), ('azul', 'azul', 'azuis', 'azuis')),
    ('Green', ('Grüner', 'Grüne', 'Grünes', 'Grüne'), _r('vert', 'verte'), ('verde', 'verde', 'verdes', 'verdes'),
     ('verde', 'verde', 'verdi', 'verdi'), ('verde', 'verde', 'verdes', 'verdes'), ('verde', 'verde', 'verdes', 'verdes')),
    ('Yellow', ('Gelber', 'Gelbe', 'Gelbes', 'Gelbe'), _r('jaune'), _r('amarillo', 'amarilla'),
     ('giallo', 'gialla', 'gialli', 'gialle'), _r('amarelo', 'amarela'), _r('amarelo', 'amarela')),
    ('Purple', ('Lila', 'Lila', 'Lila', 'Lila'), _r('violet', 'violette'), _r('morado', 'morada'),
     ('viola', 'viola', 'viola', 'viola'), _r('roxo', 'roxa'), _r('roxo', 'roxa')),
    ('Orange', ('Oranger', 'Orange', 'Oranges', 'Orange'), _r('orange'), ('naranja', 'naranja', 'naranjas', 'naranjas'),
     ('arancione', 'arancione', 'arancioni', 'arancioni'), _r('laranja'), _r('laranja')),
    ('Teal', ('Türkiser', 'Türkise', 'Türkises', 'Türkise'), _r('turquoise'), _r('turquesa'),
     ('turchese', 'turchese', 'turchesi', 'turchesi'), _r('turquesa'), _r('turquesa')),
    ('Pink', ('Rosa', 'Rosa', 'Rosa', 'Rosa'), _r('rose'), ('rosa', 'rosa', 'rosas', 'rosas'),
     ('rosa', 'rosa', 'rosa', 'rosa'), ('cor-de-rosa',) * 4, _r('rosa')),
    ('Grey', ('Grauer', 'Graue', 'Graues', 'Graue'), ('gris', 'grise', 'gris', 'grises'), ('gris', 'gris', 'grises', 'grises'),
     ('grigio', 'grigia', 'grigi', 'grigie'), _r('cinzento', 'cinzenta'), ('cinza', 'cinza', 'cinza', 'cinza')),
    ('White', ('Weißer', 'Weiße', 'Weißes', 'Weiße'), ('blanc', 'blanche', 'blancs', 'blanches'), _r('blanco', 'blanca'),
     ('bianco', 'bianca', 'bianchi', 'bianche'), _r('branco', 'branca'), _r('branco', 'branca')),
    ('Navy', ('Marineblauer', 'Marineblaue', 'Marineblaues', 'Marineblaue'), ('bleu marine',) * 4, ('azul marino',) * 4,
     ('blu navy',) * 4, ('azul-marinho',) * 4, ('azul-marinho',) * 4),
    ('Brown', ('Brauner', 'Braune', 'Braunes', 'Braune'), ('marron',) * 4, ('marrón', 'marrón', 'marrones', 'marrones'),
     ('marrone', 'marrone', 'marroni', 'marroni'), _r('castanho', 'castanha'), ('marrom', 'marrom', 'marrons', 'marrons')),
]

# A noun: eng; then per language (word, gender). deu genders m, f, n, pl; the others m, f, mp, fp.
GENDER = {'m': 0, 'f': 1, 'n': 2, 'pl': 3, 'mp': 2, 'fp': 3}


def name(col, noun):
    """The item's name in the seven languages: the colour word before the noun in English and
    German, after it (agreeing with it) in the others."""
    words = COLOUR_WORDS[col]
    out = ['%s %s' % (words[0], noun[0])]
    word, g = noun[1]
    out.append('%s %s' % (words[1][GENDER[g]], word))
    for k in range(2, 7):
        word, g = noun[k]
        out.append('%s %s' % (word, words[k][GENDER[g]]))
    return out


# ---- hats: painters in world units (y up), the picture 300 by 180 round (30, 610) ----
def draw_hat(c, col, kind):
    main, edge = fixed(*col), edge_of(col)
    if kind == 0:  # cap with a peak
        c.ellipse_cut(20, 560, 105, 55, main, 0, 560)
        c.capsule(60, 562, 175, 560, 9, main, edge, 3)
    elif kind == 1:  # pointed hat
        c.polygon([(-40, 565), (85, 565), (30, 690)], main, edge, 4)
        c.ellipse(30, 692, 12, 12, fixed(250, 250, 250))
    elif kind == 2:  # top hat
        c.capsule(-50, 575, 110, 575, 8, main, edge, 3)
        c.polygon([(-15, 575), (75, 575), (70, 670), (-10, 670)], main, edge, 4)
    elif kind == 3:  # beanie
        c.ellipse(25, 580, 100, 50, main, edge, 4)
        c.capsule(-70, 560, 120, 560, 12, fixed(250, 250, 250), edge, 3)
    elif kind == 4:  # bowler
        c.ellipse_cut(28, 572, 76, 66, main, 0, 572)
        c.capsule(-62, 574, 118, 574, 9, main, edge, 3)
        c.capsule(-44, 586, 100, 586, 6, edge)
    elif kind == 5:  # cowboy hat
        c.ellipse(30, 574, 118, 20, main, edge, 4)
        c.polygon([(-20, 580), (80, 580), (74, 652), (48, 638), (30, 650), (12, 638), (-14, 652)], main, edge, 4)
        c.capsule(-16, 592, 76, 592, 6, edge)
    elif kind == 6:  # crown
        c.polygon([(-38, 565), (98, 565), (106, 650), (76, 612), (30, 664), (-16, 612), (-46, 650)], main, edge, 4)
        for x, y in ((-46, 650), (30, 664), (106, 650)):
            c.ellipse(x, y, 9, 9, WHITE, edge, 2)
    elif kind == 7:  # beret
        c.ellipse(16, 592, 100, 36, main, edge, 4)
        c.ellipse(22, 632, 9, 9, edge)
    elif kind == 8:  # sun hat with a ribbon
        c.ellipse(30, 566, 138, 22, main, edge, 4)
        c.ellipse_cut(30, 572, 68, 60, main, 0, 572)
        c.capsule(-34, 584, 94, 584, 7, fixed(*(min(255, v + 70) for v in col)))
    elif kind == 9:  # helmet with a visor
        c.ellipse_cut(30, 566, 96, 86, main, 0, 566)
        c.line([(30, 578), (30, 648)], 5, WHITE)
        c.capsule(60, 568, 150, 564, 8, edge)
    else:  # bucket hat
        c.polygon([(-44, 568), (104, 568), (86, 640), (-26, 640)], main, edge, 4)
        c.capsule(-76, 564, 136, 564, 11, main, edge, 3)


HAT_NOUNS = [  # eng; deu; fra; spa; ita; por; ptb
    ('Cap', ('Kappe', 'f'), ('Casquette', 'f'), ('Gorra', 'f'), ('Berretto', 'm'), ('Boné', 'm'), ('Boné', 'm')),
    ('Party Hat', ('Partyhut', 'm'), ('Chapeau de fête', 'm'), ('Gorro de fiesta', 'm'), ('Cappellino da festa', 'm'),
     ('Chapéu de festa', 'm'), ('Chapéu de festa', 'm')),
    ('Top Hat', ('Zylinder', 'm'), ('Haut-de-forme', 'm'), ('Sombrero de copa', 'm'), ('Cilindro', 'm'),
     ('Cartola', 'f'), ('Cartola', 'f')),
    ('Beanie', ('Mütze', 'f'), ('Bonnet', 'm'), ('Gorro', 'm'), ('Berretto di lana', 'm'), ('Gorro', 'm'), ('Gorro', 'm')),
    ('Bowler Hat', ('Melone', 'f'), ('Chapeau melon', 'm'), ('Bombín', 'm'), ('Bombetta', 'f'), ('Chapéu de coco', 'm'),
     ('Chapéu-coco', 'm')),
    ('Cowboy Hat', ('Cowboyhut', 'm'), ('Chapeau de cow-boy', 'm'), ('Sombrero vaquero', 'm'), ('Cappello da cowboy', 'm'),
     ('Chapéu de cowboy', 'm'), ('Chapéu de caubói', 'm')),
    ('Crown', ('Krone', 'f'), ('Couronne', 'f'), ('Corona', 'f'), ('Corona', 'f'), ('Coroa', 'f'), ('Coroa', 'f')),
    ('Beret', ('Baskenmütze', 'f'), ('Béret', 'm'), ('Boina', 'f'), ('Basco', 'm'), ('Boina', 'f'), ('Boina', 'f')),
    ('Sun Hat', ('Sonnenhut', 'm'), ('Chapeau de soleil', 'm'), ('Pamela', 'f'), ('Cappello da sole', 'm'),
     ('Chapéu de sol', 'm'), ('Chapéu de sol', 'm')),
    ('Helmet', ('Helm', 'm'), ('Casque', 'm'), ('Casco', 'm'), ('Casco', 'm'), ('Capacete', 'm'), ('Capacete', 'm')),
    ('Bucket Hat', ('Fischerhut', 'm'), ('Bob', 'm'), ('Gorro de pescador', 'm'), ('Cappello da pescatore', 'm'),
     ('Chapéu de pescador', 'm'), ('Chapéu bucket', 'm')),
]


# ---- shoes: the shoe round (-65, 24), 96 by 60, and its shaft round (-80, 52), 64 by 60 ----
def draw_shoe(c, col, style):
    main, edge = fixed(*col), edge_of(col)
    c.ellipse(-65, 24, 40, 24, main, edge, 4)
    if style == 1:  # trainers: a white sole and laces
        c.capsule(-98, 8, -32, 8, 5, WHITE)
        c.line([(-70, 34), (-52, 38)], 2.5, WHITE)
    elif style == 2:  # loafers: a lighter toe cap
        c.ellipse(-42, 22, 15, 14, fixed(*(min(255, v + 60) for v in col)))
    elif style == 3:  # dotted
        for x, y in ((-80, 28), (-62, 34), (-48, 22), (-70, 14)):
            c.ellipse(x, y, 4, 4, WHITE)


def draw_shaft(c, col, style):
    main, edge = fixed(*col), edge_of(col)
    c.capsule(-80, 62, -80, 42, 23, main, edge, 3)
    if style == 1:
        c.capsule(-98, 52, -62, 52, 3, WHITE)
    elif style == 3:
        c.ellipse(-80, 56, 4, 4, WHITE)


SHOE_NOUNS = [
    ('Shoes', ('Schuhe', 'pl'), ('Chaussures', 'fp'), ('Zapatos', 'mp'), ('Scarpe', 'fp'), ('Sapatos', 'mp'), ('Sapatos', 'mp')),
    ('Trainers', ('Turnschuhe', 'pl'), ('Baskets', 'fp'), ('Zapatillas', 'fp'), ('Scarpe da ginnastica', 'fp'),
     ('Ténis', 'mp'), ('Tênis', 'mp')),
    ('Loafers', ('Slipper', 'pl'), ('Mocassins', 'mp'), ('Mocasines', 'mp'), ('Mocassini', 'mp'), ('Mocassins', 'mp'),
     ('Mocassins', 'mp')),
    ('Spotty Shoes', ('Punkteschuhe', 'pl'), ('Chaussures à pois', 'fp'), ('Zapatos de lunares', 'mp'),
     ('Scarpe a pois', 'fp'), ('Sapatos às bolinhas', 'mp'), ('Sapatos de bolinhas', 'mp')),
]


# ---- necklaces round (50, 335), 120 by 60; earrings round (-35, 425), 30 by 30 ----
def draw_necklace(c, col, style):
    main = fixed(*col)
    if style == 1:  # beads
        c.arc(50, 345, 50, 30, 200, 340, 1.5, main)
        for k in range(9):
            a = math.radians(200 + 140 * k / 8)
            c.ellipse(50 + 50 * math.cos(a), 345 + 30 * math.sin(a), 5, 5, main, edge_of(col), 1.5)
        return
    c.arc(50, 345, 50, 30, 200, 340, 2.5, main)
    if style == 0:
        c.ellipse(50, 316, 9, 9, main)
    elif style == 2:  # a heart
        c.polygon([(50, 304), (38, 318), (42, 326), (50, 321), (58, 326), (62, 318)], main, edge_of(col), 2)
    else:  # a star
        c.polygon([(50, 328), (54, 319), (63, 318), (56, 312), (58, 303), (50, 308), (42, 303), (44, 312), (37, 318),
                   (46, 319)], main, edge_of(col), 2)


def draw_earring(c, col, style):
    c.ellipse(-35, 425, 9, 9, fixed(*col), fixed(60, 60, 60), 2)
    if style == 1:  # a drop under the stud
        c.ellipse(-35, 410, 5, 6, fixed(*col), fixed(60, 60, 60), 1.5)


NECKLACE_NOUNS = [
    ('Necklace', ('Kette', 'f'), ('Collier', 'm'), ('Collar', 'm'), ('Collana', 'f'), ('Colar', 'm'), ('Colar', 'm')),
    ('Bead Necklace', ('Perlenkette', 'f'), ('Collier de perles', 'm'), ('Collar de cuentas', 'm'),
     ('Collana di perline', 'f'), ('Colar de contas', 'm'), ('Colar de miçangas', 'm')),
    ('Heart Pendant', ('Herzanhänger', 'm'), ('Pendentif cœur', 'm'), ('Colgante de corazón', 'm'),
     ('Ciondolo a cuore', 'm'), ('Pendente de coração', 'm'), ('Pingente de coração', 'm')),
    ('Star Pendant', ('Sternanhänger', 'm'), ('Pendentif étoile', 'm'), ('Colgante de estrella', 'm'),
     ('Ciondolo a stella', 'm'), ('Pendente de estrela', 'm'), ('Pingente de estrela', 'm')),
]
EARRING_NOUNS = [
    ('Studs', ('Ohrstecker', 'pl'), ('Puces', 'fp'), ('Pendientes', 'mp'), ('Orecchini', 'mp'), ('Brincos', 'mp'),
     ('Brincos', 'mp')),
    ('Drop Earrings', ('Ohrhänger', 'pl'), ("Pendants d'oreilles", 'mp'), ('Pendientes largos', 'mp'),
     ('Orecchini pendenti', 'mp'), ('Brincos compridos', 'mp'), ('Brincos compridos', 'mp')),
]

# The glasses after the 26 of pet_glasses.py, and the ninth eye colour.
MORE_GLASSES = {
    27: (lambda c: glasses.frame(c, 'round', (224, 69, 58), (240, 220, 220), 0.3, width=5),
         ['Red Round Glasses', 'Rote runde Brille', 'Lunettes rondes rouges', 'Gafas redondas rojas',
          'Occhiali tondi rossi', 'Óculos redondos vermelhos', 'Óculos redondos vermelhos']),
    28: (lambda c: glasses.frame(c, 'cat', glasses.GOLD, (255, 240, 200), 0.35, width=4),
         ['Golden Cat-Eye Glasses', 'Goldene Katzenaugenbrille', 'Lunettes papillon dorées', 'Gafas de gato doradas',
          'Occhiali a gatto dorati', 'Óculos gatinho dourados', 'Óculos gatinho dourados']),
    29: (lambda c: glasses.frame(c, 'hex', (40, 60, 120), (200, 215, 240), 0.3, width=4.5),
         ['Navy Hexagon Glasses', 'Blaue Sechseckbrille', 'Lunettes hexagonales marine', 'Gafas hexagonales azules',
          'Occhiali esagonali blu', 'Óculos hexagonais azuis', 'Óculos hexagonais azuis']),
    30: (lambda c: glasses.frame(c, 'aviator', (60, 160, 80), (40, 90, 50), 0.8, width=3),
         ['Green Aviators', 'Grüne Pilotenbrille', 'Lunettes aviateur vertes', 'Gafas de aviador verdes',
          'Occhiali da aviatore verdi', 'Óculos de aviador verdes', 'Óculos de aviador verdes']),
}
MORE_EYES = {9: ((40, 150, 150), ['Teal', 'Türkis', 'Turquoise', 'Turquesa', 'Turchese', 'Turquesa', 'Turquesa'])}


def mixed(shapes, keep, count):
    """The designs (shape, colour index) after the kept ones: every shape in every colour, each
    round giving each shape another colour, without the kept pairs; `count` of them."""
    out, used = [], set(keep)
    for r in range(len(PALETTE)):
        for s in range(shapes):
            pair = (s, (r + 7 * s) % len(PALETTE))
            if pair not in used:
                used.add(pair)
                out.append(pair)
    assert len(out) >= count, 'too few designs'
    return out[:count]


# Every list's designs, by position from 1; the first ones are the rows the game always had.
HAT_COUNT, SHOE_COUNT, NECKLACE_COUNT, EARRING_COUNT = 130, 32, 13, 8
KEPT_HATS = [(i % 4, (i + 2) % 12) for i in range(1, 9)]
HATS = KEPT_HATS + mixed(len(HAT_NOUNS), KEPT_HATS, HAT_COUNT - 8)
KEPT_SHOES = [(0, (i + 6) % 12) for i in range(1, 5)]
# Shoes 11 are the golf outfit's plain white shoes, whose skin the golf game puts on by name.
GOLF_SHOES = (0, 9)
SHOES = KEPT_SHOES + mixed(len(SHOE_NOUNS), KEPT_SHOES + [GOLF_SHOES], SHOE_COUNT - 5)
SHOES.insert(10, GOLF_SHOES)
KEPT_SMALL = [(0, (i + 6) % 12) for i in range(1, 5)]
NECKLACES = KEPT_SMALL + mixed(len(NECKLACE_NOUNS), KEPT_SMALL, NECKLACE_COUNT - 4)
EARRINGS = KEPT_SMALL + mixed(len(EARRING_NOUNS), KEPT_SMALL, EARRING_COUNT - 4)


# ---- what pet_art.py writes with the skeleton ----
def pieces():
    """(skin, slot, attachment, image, painter, centre x, centre y, width, height) for every piece."""
    out = []
    for i, (kind, col) in enumerate(HATS, 1):
        out.append(('hats_%02d' % i, 'hat', 'hat', 'wardrobe/hats_%02d' % i,
                    lambda c, col=colour(col), k=kind: draw_hat(c, col, k), 30, 610, 300, 180))
    for i, (style, col) in enumerate(SHOES, 1):
        skin = 'shoes_%02d' % i
        out.append((skin, 'shoe_r_up', 'shoe_r_up', 'wardrobe/%s_up' % skin,
                    lambda c, col=colour(col), s=style: draw_shaft(c, col, s), -80, 52, 64, 60))
        out.append((skin, 'shoe_r', 'shoe_r', 'wardrobe/' + skin,
                    lambda c, col=colour(col), s=style: draw_shoe(c, col, s), -65, 24, 96, 60))
    for i, (style, col) in enumerate(NECKLACES, 1):
        out.append(('necklace_%02d' % i, 'necklace', 'necklace', 'wardrobe/necklace_%02d' % i,
                    lambda c, col=colour(col), s=style: draw_necklace(c, col, s), 50, 335, 120, 60))
    for i, (style, col) in enumerate(EARRINGS, 1):
        out.append(('earings_%02d' % i, 'earing', 'earing', 'wardrobe/earings_%02d' % i,
                    lambda c, col=colour(col), s=style: draw_earring(c, col, s), -35, 425, 30, 30))
    for i, (fn, _) in MORE_GLASSES.items():
        out.append(('glasses_%02d' % i, 'glasses', 'glasses', 'wardrobe/glasses_%02d' % i, fn, 84, 512, 200, 110))
    return out


# ---- the shop's pictures: the pet's drawing cropped to what it draws ----
class Box(Canvas):
    """A canvas that keeps the picture-space bounds of what is painted on it."""

    def __init__(self, *a):
        super().__init__(*a)
        self.box = None

    def _grow(self, x0, y0, x1, y1):
        (ax, ay), (bx, by) = self.p(x0, y1), self.p(x1, y0)
        b = self.box or (ax, ay, bx, by)
        self.box = (min(b[0], ax), min(b[1], ay), max(b[2], bx), max(b[3], by))

    def ellipse(self, x, y, rx, ry, paint, outline=None, width=4.0, alpha=1.0):
        w = width / 2 if outline else 0
        self._grow(x - rx - w, y - ry - w, x + rx + w, y + ry + w)
        super().ellipse(x, y, rx, ry, paint, outline, width, alpha)

    def capsule(self, ax, ay, bx, by, r, paint, outline=None, width=4.0, alpha=1.0):
        w = r + (width / 2 if outline else 0)
        self._grow(min(ax, bx) - w, min(ay, by) - w, max(ax, bx) + w, max(ay, by) + w)
        super().capsule(ax, ay, bx, by, r, paint, outline, width, alpha)

    def line(self, pts, r, paint, alpha=1.0):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self._grow(min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r)
        super().line(pts, r, paint, alpha)

    def polygon(self, pts, paint, outline=None, width=4.0, alpha=1.0):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self._grow(min(xs), min(ys), max(xs), max(ys))
        super().polygon(pts, paint, outline, width, alpha)

    def ellipse_cut(self, x, y, rx, ry, paint, x0, y0, slope=0.0, keep='above'):
        lo, hi = (y0, y + ry) if keep == 'above' else (y - ry, y0)
        self._grow(x - rx, lo, x + rx, hi)
        super().ellipse_cut(x, y, rx, ry, paint, x0, y0, slope, keep)


SCALE = 0.4  # the shop's pictures are drawn at 0.4 of the pet's units


def crop(fn, cx, cy, w, h, title, view=None):
    """The picture of one piece as the shop shows it, and its size."""
    c = Box(cx, cy, w, h)
    fn(c)
    body = c.t.svg((0, 0, 0), '')
    if view is None:
        x0, y0, x1, y1 = c.box
        x0, y0 = max(0, int(x0) - 4), max(-4, int(y0) - 4)
        view = (x0, y0, int(x1 + 5) - x0, int(y1 + 5) - y0)
    vw, vh = round(view[2] * SCALE, 1), round(view[3] * SCALE, 1)
    lines = [ln for ln in body.split('\n') if not ln.startswith('<?xml') and not ln.startswith('<svg') and ln != '</svg>'
             and '<title>' not in ln]
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="%d %d %d %d" '
            'preserveAspectRatio="xMidYMid meet">\n<title>%s</title>\n%s\n</svg>\n'
            % (svg.num(vw), svg.num(vh), view[0], view[1], view[2], view[3], title, '\n'.join(lines)))
    return text, vw, vh


def eye_picture(col, index):
    """A pair of eyes of one colour, as the shop's other eye pictures are drawn."""
    c = '#%02x%02x%02x' % col
    eye = ('<ellipse cx="{x}" cy="11" rx="9" ry="9.5" fill="#ffffff" stroke="#322018" stroke-width="1.25"/>'
           '<circle cx="{p}" cy="12" r="5.5" fill="%s"/><circle cx="{p}" cy="12" r="2.6" fill="#322018"/>'
           '<circle cx="{h}" cy="9.5" r="1.4" fill="#ffffff"/>' % c)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="22" viewBox="0 0 40 22">\n'
            '<title>eye colour %d: a pair of eyes</title>\n%s%s\n</svg>\n'
            % (index, eye.format(x=11, p=12, h=10), eye.format(x=29, p=30, h=28)))


BASE = 'assets/art/images/shop/wardrobe/'
GLASSES_VIEW = (4, 0, 199, 110)


def new_rows():
    """The shop pictures of the rows after the kept ones, and those rows' drawing fields."""
    made, fields = {}, {}
    for i, (kind, col) in enumerate(HATS[8:], 9):
        img = 'hats_%02d' % i
        text, w, h = crop(lambda c, col=colour(col), k=kind: draw_hat(c, col, k), 30, 610, 300, 180,
                          'the hat %s as the shop shows it' % img)
        made[BASE + img + '.svg'] = text
        # A hat's off_y is its middle's height over the head: its lower edge sits at one height.
        fields[('hats', i)] = dict(img=img, w=w, h=h, off_x=2, off_y=round(h / 2 + 11.5, 1))
    for i, (style, col) in enumerate(SHOES[4:], 5):
        img = 'shoes_%02d' % i
        made[BASE + img + '.svg'] = crop(lambda c, col=colour(col), s=style: draw_shoe(c, col, s), -65, 24, 96, 60,
                                         'one shoe of %s' % img, (6, 4, 84, 52))[0]
        made[BASE + img + '_up.svg'] = crop(lambda c, col=colour(col), s=style: draw_shaft(c, col, s), -80, 52, 64, 60,
                                            'the boot shaft of %s' % img, (7, -2, 50, 64))[0]
        fields[('shoes', i)] = dict(img=img, w=23.5, h=14.6, off_x=0, off_y=0, boot=img + '_up')
    for i, (style, col) in enumerate(NECKLACES[4:], 5):
        img = 'necklace_%02d' % i
        made[BASE + img + '.svg'] = crop(lambda c, col=colour(col), s=style: draw_necklace(c, col, s), 50, 335, 120, 60,
                                         'the necklace %s' % img, (8, 25, 104, 35))[0]
        fields[('necklace', i)] = dict(img=img, w=41.6, h=14.0, off_x=0, off_y=18)
    for i, (style, col) in enumerate(EARRINGS[4:], 5):
        img = 'earings_%02d' % i
        made[BASE + img + '.svg'] = crop(lambda c, col=colour(col), s=style: draw_earring(c, col, s), -35, 425, 30, 30,
                                         'one earring of %s' % img, (4, 4, 22, 22))[0]
        fields[('earings', i)] = dict(always_on=True, img=img, w=11.0, h=11.0, off_x=-44, off_y=-6, img2=img, w2=11.0,
                                      h2=11.0, off_x2=44)
    for i, (fn, _) in MORE_GLASSES.items():
        img = 'glasses_%02d' % i
        made[BASE + img + '.svg'] = crop(fn, 84, 512, 200, 110, 'the glasses %s' % img, GLASSES_VIEW)[0]
        fields[('glasses', i)] = dict(img=img, w=79.6, h=44, off_x=0, off_y=2)
    for i, (col, _) in MORE_EYES.items():
        made[BASE + 'eyes_%02d.svg' % i] = eye_picture(col, i)
        fields[('eyes', i)] = dict(img='eyes_%02d' % i, w=40, h=22, off_x=0, off_y=0)
    return made, fields


def level_and_price(i, first, count):
    """Rows after the kept ones climb from level 2 to 30, as the tops and bottoms do; every
    seventh costs diamonds."""
    level = 2 + (i - first) * 28 // max(1, count - first)
    if (i - first) % 7 == 6:
        return dict(locked=level, price=level, currency='diamonds')
    return dict(locked=level, price=25 * level + 25)


LISTS = {  # list: (its last position, its first new position, the names of the new rows)
    'hats': (HAT_COUNT, 9, lambda i: name(HATS[i - 1][1], HAT_NOUNS[HATS[i - 1][0]])),
    'shoes': (SHOE_COUNT, 5, lambda i: name(SHOES[i - 1][1], SHOE_NOUNS[SHOES[i - 1][0]])),
    'necklace': (NECKLACE_COUNT, 5, lambda i: name(NECKLACES[i - 1][1], NECKLACE_NOUNS[NECKLACES[i - 1][0]])),
    'earings': (EARRING_COUNT, 5, lambda i: name(EARRINGS[i - 1][1], EARRING_NOUNS[EARRINGS[i - 1][0]])),
    'glasses': (max(MORE_GLASSES), min(MORE_GLASSES), lambda i: MORE_GLASSES[i][1]),
    'eyes': (max(MORE_EYES), min(MORE_EYES), lambda i: MORE_EYES[i][1]),
}

# Lists whose kept rows take their names from the list's words too: the position to start at.
NAMED_FROM = {'hats': 1}


def rows_and_names(doc, tables):
    """The lists with their new rows (the kept rows as they are), and the name lists."""
    _, fields = new_rows()
    lists, names = {}, {}
    for key, (last, first, words) in LISTS.items():
        rows = doc[key][:first - 1]
        table_key = 'wardrobe_' + key
        # The kept hats are named by what they are drawn as, as the new ones are.
        named = NAMED_FROM.get(key, first)
        name_lists = {lang: tables[lang][table_key][:named - 1] for lang in LANGS}
        for i in range(named, first):
            for k, lang in enumerate(LANGS):
                name_lists[lang].append({'text': words(i)[k]})
        for i in range(first, last + 1):
            r = {} if key == 'eyes' else {'skin': '%s_%02d' % (key, i)}
            r.update(level_and_price(i, first, last))
            r.update(name_array=table_key, name_index=i, sort_index=i)
            if key == 'hats':
                r['shower_hair'] = 'shower_cap'
            r.update(fields[(key, i)])
            rows.append(r)
            for k, lang in enumerate(LANGS):
                name_lists[lang].append({'text': words(i)[k]})
        lists[key] = rows
        names[table_key] = name_lists
    return lists, names


def load(root):
    doc = json.load(open(os.path.join(root, 'assets/data/items_def_wardrobe.json')))
    tables = {lang: json.load(open(os.path.join(root, 'assets/languages/language_%s.json' % lang))) for lang in LANGS}
    return doc, tables


def write_rows(root):
    """Writes the lists' rows into the catalogue and the names into the language tables."""
    doc, tables = load(root)
    lists, names = rows_and_names(doc, tables)
    pet_wardrobe.splice_lists(root, lists)
    for lang in LANGS:
        p = os.path.join(root, 'assets/languages/language_%s.json' % lang)
        table = json.load(open(p))
        for key, by_lang in names.items():
            table[key] = by_lang[lang]
        with open(p, 'w') as f:
            f.write(json.dumps(table, indent=1, ensure_ascii=False) + '\n')


def stale_rows(root):
    doc, tables = load(root)
    lists, names = rows_and_names(doc, tables)
    out = []
    for key, rows in lists.items():
        if doc.get(key) != rows:
            out.append('items_def_wardrobe.json: the %s rows are not the ones pet_accessories.py makes' % key)
    for key, by_lang in names.items():
        for lang in LANGS:
            if tables[lang].get(key) != by_lang[lang]:
                out.append('language_%s.json: %s is not the list pet_accessories.py makes' % (lang, key))
    return out


def main():
    return pet_wardrobe.run(lambda: new_rows()[0], write_rows, stale_rows, 'pet_accessories.py')


if __name__ == '__main__':
    sys.exit(main())
