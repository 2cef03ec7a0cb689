#!/usr/bin/env python3
"""Draws the furniture variants a player buys, each in its own shape.

    furniture_art.py [--root DIR] [--only KIND,...] [--table]

Writes the drawings under assets/art/images/home/ for the variants listed in KINDS below and,
with --table, points the catalogue rows (assets/data/home_lib_inventory_def.json) at them: the
row keeps its sizes, positions and anchors and loses its tints, since each drawing has its own
colours. Variant 1 of each item and the hand-drawn sets are left as they are.

A kitchen "line" is one shape language worn by the oven, sink, drawer unit, fridge and wall
cupboard of the same variant: its top, its base, its panels and its handles, so that a set
bought together matches and reads apart from the other sets.
"""
import argparse
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INK = '#322018'
OW = 1.25


def mix_white(c, t=0.35):
    r, g, b = int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)
    return '#%02x%02x%02x' % tuple(round(v + (255 - v) * t) for v in (r, g, b))


def shade(c, t=0.18):
    r, g, b = int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)
    return '#%02x%02x%02x' % tuple(round(v * (1 - t)) for v in (r, g, b))


def n(v):
    return ('%.2f' % v).rstrip('0').rstrip('.')


def rect(x, y, w, h, fill, r=0, line=True, extra=''):
    s = '<rect x="%s" y="%s" width="%s" height="%s"' % (n(x), n(y), n(w), n(h))
    if r:
        s += ' rx="%s"' % n(r)
    s += ' fill="%s"' % fill
    if line:
        s += ' stroke="%s" stroke-width="%s"' % (INK, n(OW if line is True else line))
    return s + extra + '/>'


def circle(cx, cy, r, fill, line=True):
    s = '<circle cx="%s" cy="%s" r="%s" fill="%s"' % (n(cx), n(cy), n(r), fill)
    if line:
        s += ' stroke="%s" stroke-width="%s"' % (INK, n(OW if line is True else line))
    return s + '/>'


def ellipse(cx, cy, rx, ry, fill, line=True):
    s = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"' % (n(cx), n(cy), n(rx), n(ry), fill)
    if line:
        s += ' stroke="%s" stroke-width="%s"' % (INK, n(OW if line is True else line))
    return s + '/>'


def path(d, fill, line=True, extra=''):
    s = '<path d="%s" fill="%s"' % (d, fill)
    if line:
        s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (INK, n(OW if line is True else line))
    return s + extra + '/>'


def stroke(d, colour, width):
    return '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (d, colour, n(width))


def svg(w, h, title, parts):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n<title>%s</title>\n%s\n</svg>\n'
            % (n(w), n(h), n(w), n(h), title, ''.join(parts)))


# ---- the kitchen lines (variants 2 to 9) ----
# body: the carcass colour; front: doors and drawer fronts; top: the worktop; metal: handles, legs.
# top: 'wood' a thick overhanging worktop, 'round' a rounded carcass with no slab, 'thin' a flush
# thin slab, 'crown' a stepped moulding, 'block' a butcher block with end grain.
# base: 'plinth' a recessed kick strip, 'legs' tall legs, 'feet' bun feet, 'skirt' a scalloped
# apron, 'bracket' bracket feet.
# panel: 'framed', 'flat', 'bead' (vertical grooves), 'arch', 'diamond', 'planks', 'band', 'cross'.
# handle: 'knob', 'bar', 'cup', 'pull' (a finger groove), 'ring', 'long', 'strap', 'tee'.
LINES = {
    2: dict(name='cottage', body='#f3e6cc', front='#f7eedb', top='#c29a6b', metal='#a97f52',
            top_kind='wood', base='plinth', panel='framed', handle='cup'),
    3: dict(name='retro', body='#bfe0f0', front='#d3eaf6', top='#f7f3ea', metal='#c9ced6',
            top_kind='round', base='legs', panel='band', handle='bar'),
    4: dict(name='beadboard', body='#a8dcc0', front='#bde6cf', top='#d4b086', metal='#7a5234',
            top_kind='wood', base='feet', panel='bead', handle='knob'),
    5: dict(name='diner', body='#e0453a', front='#e8675d', top='#dfe2e6', metal='#c9ced6',
            top_kind='thin', base='legs', panel='flat', handle='long'),
    6: dict(name='slate', body='#5a5f6a', front='#6b717d', top='#3a3a44', metal='#96969c',
            top_kind='thin', base='plinth', panel='flat', handle='pull'),
    7: dict(name='sunny', body='#f5c451', front='#f8d67e', top='#f7f3ea', metal='#b8862a',
            top_kind='crown', base='skirt', panel='arch', handle='ring'),
    8: dict(name='lilac', body='#b9a7e0', front='#cbbde8', top='#f7f1e4', metal='#e6b040',
            top_kind='crown', base='bracket', panel='diamond', handle='tee'),
    9: dict(name='rustic', body='#8a5a34', front='#a0683c', top='#d4b086', metal='#403a3a',
            top_kind='block', base='bracket', panel='planks', handle='strap'),
}


def handle(kind, cx, cy, L, vertical=False):
    """A handle centred at cx, cy, about L long."""
    m = L['metal']
    if kind == 'knob':
        return [circle(cx, cy, 3, m, 1)]
    if kind == 'ring':
        return [circle(cx, cy - 2, 1.6, m, 1), '<circle cx="%s" cy="%s" r="3.2" fill="none" stroke="%s" stroke-width="2.2"/>' % (n(cx), n(cy + 2), INK),
                '<circle cx="%s" cy="%s" r="3.2" fill="none" stroke="%s" stroke-width="1"/>' % (n(cx), n(cy + 2), m)]
    if kind == 'cup':
        return [path('M%s %s h12 q0 5 -6 5 q-6 0 -6 -5 z' % (n(cx - 6), n(cy - 2)), m, 1)] if not vertical else \
            [path('M%s %s v12 q5 0 5 -6 q0 -6 -5 -6 z' % (n(cx - 2), n(cy - 6)), m, 1)]
    if kind == 'tee':
        return [rect(cx - 1, cy - 3, 2, 4, m, 0, 1), circle(cx, cy + 2, 2.4, m, 1)]
    if kind == 'pull':
        if vertical:
            return [rect(cx - 1.5, cy - 12, 3, 24, shade(L['front'], 0.35), 1.5, False)]
        return [rect(cx - 14, cy - 1.5, 28, 3, shade(L['front'], 0.35), 1.5, False)]
    if kind == 'strap':
        if vertical:
            return [rect(cx - 2, cy - 10, 4, 20, m, 1, 1), circle(cx, cy - 7, 0.9, '#96969c', False), circle(cx, cy + 7, 0.9, '#96969c', False)]
        return [rect(cx - 11, cy - 2, 22, 4, m, 1, 1), circle(cx - 8, cy, 0.9, '#96969c', False), circle(cx + 8, cy, 0.9, '#96969c', False)]
    if kind == 'long':
        if vertical:
            return [rect(cx - 2, cy - 18, 4, 36, m, 2, 1)]
        return [rect(cx - 18, cy - 2, 36, 4, m, 2, 1)]
    # bar: a bar on two posts
    if vertical:
        return [rect(cx - 1, cy - 9, 3, 2, m, 0, False), rect(cx - 1, cy + 7, 3, 2, m, 0, False), rect(cx + 1, cy - 10, 3, 20, m, 1.5, 1)]
    return [rect(cx - 9, cy - 1, 2, 3, m, 0, False), rect(cx + 7, cy - 1, 2, 3, m, 0, False), rect(cx - 10, cy + 1, 20, 3, m, 1.5, 1)]


def panel(kind, x, y, w, h, L):
    """The face of a door or drawer front inside x, y, w, h (drawn on the front colour)."""
    f = L['front']
    d = shade(f, 0.12)
    out = []
    if kind == 'framed':
        out.append(rect(x + 5, y + 5, w - 10, h - 10, shade(f, 0.04), 2, False, ' stroke="%s" stroke-width="1"' % d))
    elif kind == 'bead':
        step = 6
        xx = x + step
        while xx < x + w - 3:
            out.append(rect(xx, y + 3, 1, h - 6, d, 0, False))
            xx += step
    elif kind == 'arch':
        ix, iw = x + 5, w - 10
        top = y + 5 + min(iw / 2, (h - 10) / 3)
        out.append(path('M%s %s V%s A%s %s 0 0 1 %s %s V%s Z' % (n(ix), n(y + h - 5), n(top), n(iw / 2), n(top - y - 5), n(ix + iw), n(top), n(y + h - 5)),
                        shade(f, 0.05), False, ' stroke="%s" stroke-width="1"' % d))
    elif kind == 'diamond':
        cx, cy = x + w / 2, y + h / 2
        out.append(path('M%s %s L%s %s L%s %s L%s %s Z' % (n(cx), n(y + 4), n(x + w - 4), n(cy), n(cx), n(y + h - 4), n(x + 4), n(cy)),
                        mix_white(f, 0.3), False, ' stroke="%s" stroke-width="1"' % d))
    elif kind == 'planks':
        k = max(2, int(round(h / 10)))
        for i in range(1, k):
            out.append(rect(x + 1, y + i * h / k - 0.5, w - 2, 1, shade(f, 0.3), 0, False))
    elif kind == 'band':
        out.append(rect(x + 1, y + h * 0.2, w - 2, 3, mix_white(f, 0.5), 0, False))
    elif kind == 'cross':
        out.append(stroke('M%s %s L%s %s M%s %s L%s %s' % (n(x + 5), n(y + 5), n(x + w - 5), n(y + h - 5), n(x + w - 5), n(y + 5), n(x + 5), n(y + h - 5)), d, 2))
    return out


def front(x, y, w, h, L, hx=None, hy=None, vertical=False, r=3):
    """A door or drawer front with its panel and handle; hx, hy: the handle's place."""
    out = [rect(x, y, w, h, L['front'], r)]
    out += panel(L['panel'], x, y, w, h, L)
    out.append(rect(x + 3, y + 2, w * 0.55, 2.5, mix_white(L['front']), 1.25, False))
    if hx is not None:
        out += handle(L['handle'], hx, hy, L, vertical)
    return out


def scallops(x, y, w, fill, depth=7):
    """An apron of half rounds hanging from the line y, across x .. x + w."""
    k = max(3, int(w // 12))
    step = w / k
    d = 'M%s %s' % (n(x), n(y))
    for _ in range(k):
        d += ' q%s %s %s 0' % (n(step / 2), n(depth), n(step))
    return path(d + ' Z', fill)


def carcass(w, h, L, box_top=None, inset=2, kind_top=None, slab=True):
    """The unit's body: base, box and worktop. Returns (parts, y of the box's top, y of its bottom)."""
    base = L['base']
    tk = kind_top or L['top_kind']
    out = []
    bottom = h - 2
    # base
    if base == 'legs':
        lh = 9
        for lx in (inset + 4, w - inset - 8):
            out.append(path('M%s %s h4 l-0.8 %s h-2.4 z' % (n(lx), n(h - lh - 2), n(lh + 1)), L['metal'], 1))
        bottom = h - lh
    elif base == 'feet':
        for lx in (inset + 7, w - inset - 7):
            out.append(ellipse(lx, h - 4.5, 5, 3.5, L['metal'], 1))
        bottom = h - 6
    elif base == 'bracket':
        for lx, s in ((inset, 1), (w - inset, -1)):
            out.append(path('M%s %s h%s q%s 0 %s 8 h%s z' % (n(lx), n(h - 9), n(12 * s), n(-4 * s), n(-6 * s), n(-6 * s)), shade(L['body'], 0.2), 1))
        bottom = h - 8
    elif base == 'skirt':
        bottom = h - 4
    elif base == 'plinth':
        out.append(rect(inset + 4, h - 9, w - 2 * inset - 8, 8, shade(L['body'], 0.35), 1.5))
        bottom = h - 8
    # box
    if box_top is None:
        box_top = {'wood': 10, 'round': 2, 'thin': 5, 'crown': 10, 'block': 12}[tk] if slab else 2
    r = 8 if tk == 'round' else 3
    out.append(rect(inset, box_top, w - 2 * inset, bottom - box_top, L['body'], r))
    out.append(rect(inset + 3, box_top + 2, 4, min(40, (bottom - box_top) * 0.6), mix_white(L['body']), 2, False))
    if base == 'skirt':
        out.append(scallops(inset, bottom - 7, w - 2 * inset, shade(L['body'], 0.1)))
    # worktop
    if slab:
        if tk == 'wood':
            out.append(rect(0, 0, w, 12, L['top'], 2))
            out.append(rect(3, 2, w - 6, 3, mix_white(L['top']), 1.5, False))
        elif tk == 'thin':
            out.append(rect(0, 1, w, 6, L['top'], 2))
        elif tk == 'crown':
            out.append(rect(inset + 2, 6, w - 2 * inset - 4, 6, shade(L['body'], 0.08), 1, True))
            out.append(rect(0, 0, w, 7, L['top'], 3))
        elif tk == 'block':
            out.append(rect(0, 0, w, 14, L['top'], 2))
            x = 6
            while x < w - 3:
                out.append(rect(x, 2, 1, 10, shade(L['top'], 0.15), 0, False))
                x += 8
    return out, box_top, bottom


def kit_oven(v, L):
    w, h = 90, 100
    out, top, bottom = carcass(w, h, L, slab=False)
    # the hob on top and the control strip
    tk = L['top_kind']
    if tk == 'round':
        out.append(path('M2 14 Q2 2 14 2 H76 Q88 2 88 14 Z', '#3a3a44'))
    elif tk == 'crown':
        out.append(rect(0, 2, w, 8, '#3a3a44', 2))
        out.append(rect(8, 0, 74, 4, L['metal'], 2))
    elif tk == 'block':
        out.append(rect(0, 0, w, 12, L['top'], 2))
        out.append(rect(10, 3, 70, 5, '#3a3a44', 2, False))
    else:
        out.append(rect(0, 2, w, 9, '#3a3a44' if tk != 'thin' else L['top'], 2))
    cs = 16
    knobs = {'cup': 4, 'bar': 3, 'knob': 5, 'long': 2, 'pull': 6, 'ring': 4, 'tee': 5, 'strap': 3}[L['handle']]
    out.append(rect(6, cs, 78, 10, shade(L['body'], 0.12), 2, False))
    for i in range(knobs):
        cx = 12 + (66 / max(1, knobs - 1)) * i if knobs > 1 else 45
        if L['handle'] in ('pull', 'long'):
            out.append(rect(cx - 3, cs + 2, 6, 6, L['metal'], 1, 1))
        else:
            out.append(circle(cx, cs + 5, 3.2 if knobs < 5 else 2.6, L['metal'], 1))
    return {'kit_oven_%d' % v: svg(w, h, 'kitchen oven, %s' % L['name'], out),
            'kit_oven_%d_door' % v: kit_oven_door(v, L)}


def kit_oven_door(v, L):
    w, h = 76, 50
    out = [rect(1, 1, 74, 48, L['front'], 4)]
    win = {'framed': (10, 12, 56, 28, 3), 'band': (8, 12, 60, 30, 10), 'bead': (12, 13, 52, 26, 2),
           'flat': (6, 10, 64, 34, 2), 'arch': None, 'diamond': None, 'planks': (12, 14, 52, 24, 1)}.get(L['panel'])
    glass = '#4b5560'
    if L['panel'] == 'arch':
        out.append(path('M14 42 V24 A24 14 0 0 1 62 24 V42 Z', glass, 1.2))
    elif L['panel'] == 'diamond':
        out.append(ellipse(38, 28, 26, 13, glass, 1.2))
    else:
        x, y, ww, hh, r = win
        out.append(rect(x, y, ww, hh, glass, r, 1.2))
    out.append(rect(14, 14, 24, 4, '#ffffff', 2, False, ' opacity="0.3"'))
    hk = L['handle']
    if hk in ('pull',):
        out.append(rect(6, 3, 64, 4, shade(L['front'], 0.35), 2, False))
    elif hk in ('knob', 'ring', 'tee', 'cup'):
        out += [rect(18, 3, 4, 5, L['metal'], 1, 1), rect(54, 3, 4, 5, L['metal'], 1, 1), rect(16, 4, 44, 3, L['metal'], 1.5, 1)]
    elif hk == 'strap':
        out += handle('strap', 38, 6, L)
    else:
        out.append(rect(10, 3, 56, 4, L['metal'], 2, 1))
    return svg(w, h, 'kitchen oven door, %s' % L['name'], out)


def tap(x, y, kind, L):
    m = '#c8d2da' if L['metal'] in ('#403a3a', '#7a5234', '#a97f52') else L['metal']
    if kind in ('wood', 'block'):
        d = 'M%s %s V%s Q%s %s %s %s V%s' % (n(x), n(y), n(y - 12), n(x), n(y - 16), n(x + 8), n(y - 16), n(y - 11))
    elif kind == 'round':
        d = 'M%s %s V%s A7 7 0 0 1 %s %s V%s' % (n(x), n(y), n(y - 9), n(x + 14), n(y - 9), n(y - 6))
    elif kind == 'crown':
        d = 'M%s %s V%s H%s' % (n(x), n(y), n(y - 14), n(x + 12))
    else:
        d = 'M%s %s V%s H%s V%s' % (n(x), n(y), n(y - 13), n(x + 12), n(y - 8))
    return [stroke(d, INK, 4), stroke(d, m, 2)]


def kit_sink(v, L):
    w, h = 110, 100
    out = []
    # the box below the worktop; the door covers y 4..60 below the basin row
    base = L['base']
    inner, top, bottom = carcass(w, h, L, box_top=28, inset=4, slab=False)
    out += [p for p in inner]
    tk = L['top_kind']
    ty = 20
    if tk == 'round':
        out.append(rect(2, ty, w - 4, 12, L['top'], 6))
    elif tk == 'crown':
        out.append(rect(4, ty + 6, w - 8, 6, shade(L['body'], 0.08), 1))
        out.append(rect(0, ty, w, 8, L['top'], 3))
    elif tk == 'block':
        out.append(rect(0, ty - 2, w, 14, L['top'], 2))
        for x in range(6, w - 3, 8):
            out.append(rect(x, ty, 1, 10, shade(L['top'], 0.15), 0, False))
    elif tk == 'thin':
        out.append(rect(0, ty + 2, w, 7, L['top'], 2))
    else:
        out.append(rect(0, ty, w, 12, L['top'], 2))
    # the basin sunk into the top, or standing on it
    if tk in ('crown', 'round'):
        out.append(path('M30 %s Q55 %s 80 %s Z' % (n(ty), n(ty - 14), n(ty)), '#dfe2e6'))
    elif tk == 'block':
        out.append(rect(28, ty - 10, 54, 9, '#f7f3ea', 2))
    else:
        out.append(rect(30, ty - 6, 50, 8, '#c9ced6', 3))
    out += tap(50, ty - 5, tk, L)
    if L['handle'] in ('knob', 'cup', 'ring', 'tee'):
        out += [circle(42, ty - 6, 2.4, L['metal'], 1), circle(70, ty - 6, 2.4, L['metal'], 1)]
    del base
    return {'kit_sink_%d' % v: svg(w, h, 'kitchen sink, %s' % L['name'], out),
            'kit_sink_%d_door' % v: svg(100, 56, 'kitchen sink doors, %s' % L['name'],
                                        front(1, 1, 48, 54, L, 42, 28, True) + front(51, 1, 48, 54, L, 58, 28, True))}


def kit_drawer(v, L):
    w, h = 90, 100
    out, top, bottom = carcass(w, h, L)
    # the strip between the two drawers shows the carcass's own detail
    if L['panel'] in ('bead', 'planks'):
        out.append(rect(8, 48, 74, 4, shade(L['body'], 0.2), 1, False))
    return {'kit_drawer_%d' % v: svg(w, h, 'kitchen drawer unit, %s' % L['name'], out),
            'kit_drawer_%d_closed' % v: svg(80, 32, 'kitchen drawer front, %s' % L['name'], front(1, 1, 78, 30, L, 40, 15))}


def kit_fridge(v, L, steel=False):
    w, h = 80, 190
    out = []
    tk = L['top_kind']
    base = L['base']
    bottom = 188
    if base == 'legs':
        out += [path('M10 178 h5 l-1 11 h-3 z', L['metal'], 1), path('M65 178 h5 l-1 11 h-3 z', L['metal'], 1)]
        bottom = 181
    elif base == 'feet':
        out += [ellipse(14, 185, 6, 4, L['metal'], 1), ellipse(66, 185, 6, 4, L['metal'], 1)]
        bottom = 184
    elif base in ('bracket', 'plinth'):
        out.append(rect(6, 180, 68, 9, shade(L['body'], 0.35), 1.5))
        bottom = 183
    elif base == 'skirt':
        out.append(scallops(4, 180, 72, shade(L['body'], 0.1), 8))
    top = 2
    if tk == 'crown':
        out.append(rect(0, 0, w, 8, L['top'], 3))
        top = 6
    elif tk == 'block':
        out.append(rect(4, 0, 72, 6, L['top'], 2))
        for x in range(10, 72, 8):
            out.append(rect(x, 1.5, 1, 3, shade(L['top'], 0.15), 0, False))
        top = 5
    elif tk == 'wood':
        out.append(path('M6 7 Q6 0 14 0 H66 Q74 0 74 7 Z', L['top']))
        top = 5
    r = 14 if tk == 'round' else 6
    out.append(rect(2, top, 76, bottom - top, L['body'], r))
    out.append(rect(6, 94, 68, 3, shade(L['body'], 0.2), 0, False))
    if tk == 'round':
        out.append(rect(20, top + 1, 40, 3, L['metal'], 1.5, False))
    elif tk == 'thin':
        for x in range(12, 68, 8):
            out.append(rect(x, 184, 5, 2, shade(L['body'], 0.6), 1, False))
    if steel:
        # the steel tenth fridge: a vent grille under its doors and a brand strip on top
        out.append(rect(10, 180, 60, 6, '#8e96a2', 2, 1))
        for x in range(14, 68, 6):
            out.append(rect(x, 181.5, 3, 3, '#5c5c68', 0.5, False))
        out.append(rect(28, 3, 24, 3, '#8e96a2', 1.5, False))
    return out


def kit_fridge_set(v, L):
    out = kit_fridge(v, L)
    top_door = front(1, 1, 74, 88, L, 64, 42, True, 7)
    bottom_door = front(1, 1, 74, 94, L, 64, 30, True, 7)
    return {'kit_fridge_%d' % v: svg(80, 190, 'fridge, %s' % L['name'], out),
            'kit_fridge_%d_top' % v: svg(76, 90, 'fridge top door, %s' % L['name'], top_door),
            'kit_fridge_%d_bottom' % v: svg(76, 96, 'fridge bottom door, %s' % L['name'], bottom_door)}


def kit_upper(v, L):
    w, h = 70, 62
    def body(end):
        out = []
        tk = L['top_kind']
        r = 8 if tk == 'round' else 3
        out.append(rect(2, 2, 66, 58, L['body'], r))
        if end == 'left':
            out.append(rect(2, 2, 6, 58, shade(L['body'], 0.08), 2, False))
        elif end == 'right':
            out.append(rect(62, 2, 6, 58, shade(L['body'], 0.08), 2, False))
        # the underside: each line its own trim
        b = L['base']
        if b == 'skirt':
            out.append(scallops(2, 54, 66, shade(L['body'], 0.1), 6))
        elif b == 'bracket':
            out += [path('M2 50 h8 q-2 8 -8 10 z', shade(L['body'], 0.2), 1), path('M68 50 h-8 q2 8 8 10 z', shade(L['body'], 0.2), 1)]
        elif b == 'legs':
            out.append(rect(8, 57, 54, 3, '#fff3c4', 1.5, 1))
        elif b == 'feet':
            out.append(rect(2, 54, 66, 6, L['top'], 2))
        else:
            out.append(rect(2, 55, 66, 5, shade(L['body'], 0.3), 2, False))
        if tk in ('crown', 'block', 'wood'):
            out.append(rect(0, 0, 70, 5, L['top'], 2))
        if tk == 'block':
            for x in range(6, 66, 8):
                out.append(rect(x, 1, 1, 3, shade(L['top'], 0.15), 0, False))
        return out
    door = front(1, 1, 62, 54, L, 52, 40, L['handle'] in ('long', 'pull', 'strap', 'bar'))
    if L['panel'] in ('framed', 'arch'):
        # glass fronted: plates behind the glass
        door = [rect(1, 1, 62, 54, L['front'], 3), rect(7, 7, 50, 42, '#cfe9f2', 2, 1),
                stroke('M7 28 H57', L['front'], 3), circle(20, 22, 5, '#f7f3ea', 1), circle(34, 22, 5, '#f7f3ea', 1),
                rect(44, 36, 9, 10, '#f7f3ea', 1, 1), rect(12, 10, 18, 3, '#ffffff', 1.5, False, ' opacity="0.5"')]
        door += handle(L['handle'], 52, 44, L)
    return {'kit_upper_%d' % v: svg(w, h, 'kitchen wall cupboard, %s' % L['name'], body('')),
            'kit_upper_%d_left' % v: svg(w, h, 'kitchen wall cupboard, left end, %s' % L['name'], body('left')),
            'kit_upper_%d_right' % v: svg(w, h, 'kitchen wall cupboard, right end, %s' % L['name'], body('right')),
            'kit_upper_%d_door' % v: svg(64, 56, 'kitchen wall cupboard door, %s' % L['name'], door)}


K = 'images/home/kitchen/'


def kitchen_jobs():
    jobs = []
    for v, L in LINES.items():
        jobs.append(('kitchen_oven', v, K, kit_oven(v, L), {('image',): 'kit_oven_%d' % v, ('door', 'closed'): 'kit_oven_%d_door' % v}))
        jobs.append(('kitchen_sink', v, K, kit_sink(v, L), {('image',): 'kit_sink_%d' % v, ('door', 'closed'): 'kit_sink_%d_door' % v}))
        jobs.append(('kitchen_drawer', v, K, kit_drawer(v, L), {('image',): 'kit_drawer_%d' % v, ('drawer', 'closed'): 'kit_drawer_%d_closed' % v}))
        jobs.append(('kitchen_fridge', v, K, kit_fridge_set(v, L), {('image',): 'kit_fridge_%d' % v, ('top', 'closed'): 'kit_fridge_%d_top' % v,
                                                                      ('bottom', 'closed'): 'kit_fridge_%d_bottom' % v}))
        jobs.append(('kitchen_upper_drawer', v, K, kit_upper(v, L), {('image',): 'kit_upper_%d' % v, ('door', 'closed'): 'kit_upper_%d_door' % v,
                                                                      ('left', 'image'): 'kit_upper_%d_left' % v, ('right', 'image'): 'kit_upper_%d_right' % v}))
    steel = dict(name='steel', body='#c9ced6', front='#d6dbe2', top='#8e96a2', metal='#8e96a2', top_kind='thin', base='plinth', panel='flat', handle='long')
    jobs.append(('kitchen_fridge', 10, K, {'kit_fridge_10': svg(80, 190, 'fridge, steel', kit_fridge(10, steel, True))}, {}))
    return jobs


# ---- the bathroom washstands (variants 2 to 10) ----
# basin: 'bowl' a round bowl standing on the top, 'trough' a square trough, 'shell' a scalloped
# shell, 'oval' an oval sunk in the top, 'slab' a thin slab with a sunk basin, 'apron' a basin
# with a curved front, 'hex' a six-sided bowl, 'double' two taps on a marble top, 'gold' a round
# bowl with a tiled splashback.
WASHSTANDS = {
    2: dict(name='wooden', body='#c29a6b', front='#d4b086', top='#f7f3ea', metal='#a97f52', basin='bowl', base='legs', panel='framed', handle='cup'),
    3: dict(name='trough', body='#f7f3ea', front='#fbfbfb', top='#dfe2e6', metal='#8e96a2', basin='trough', base='legs', panel='flat', handle='long'),
    4: dict(name='shell', body='#f4bcd0', front='#f8d4e1', top='#fdf8ee', metal='#e6b040', basin='shell', base='feet', panel='arch', handle='knob'),
    5: dict(name='oval', body='#9fd3ea', front='#b6def0', top='#f7f3ea', metal='#c9ced6', basin='oval', base='plinth', panel='bead', handle='bar'),
    6: dict(name='floating', body='#3a3a44', front='#5c5c68', top='#f7f3ea', metal='#c9ced6', basin='slab', base='none', panel='flat', handle='pull'),
    7: dict(name='vintage', body='#8cc866', front='#a9d886', top='#f7f3ea', metal='#e6b040', basin='apron', base='skirt', panel='framed', handle='ring'),
    8: dict(name='hexagon', body='#e9dcc8', front='#f2e9d7', top='#4fa9a0', metal='#7a5234', basin='hex', base='bracket', panel='diamond', handle='tee'),
    9: dict(name='marble', body='#f7f1e4', front='#fdf8ee', top='#d9d2c4', metal='#c9ced6', basin='double', base='plinth', panel='cross', handle='knob'),
    10: dict(name='golden', body='#8c50be', front='#a578cc', top='#f7f1e4', metal='#e6b040', basin='gold', base='feet', panel='arch', handle='ring'),
}


def bth_tap(x, y, kind, m, side=1):
    if kind == 'swan':
        d = 'M%s %s V%s Q%s %s %s %s Q%s %s %s %s' % (n(x), n(y), n(y - 10), n(x), n(y - 18), n(x + 7 * side), n(y - 18), n(x + 13 * side),
                                                      n(y - 18), n(x + 13 * side), n(y - 11))
    elif kind == 'wall':
        d = 'M%s %s H%s V%s' % (n(x), n(y), n(x + 12), n(y + 4))
    elif kind == 'short':
        d = 'M%s %s V%s H%s' % (n(x), n(y), n(y - 7), n(x + 9))
    else:
        d = 'M%s %s V%s H%s V%s' % (n(x), n(y), n(y - 13), n(x + 12), n(y - 8))
    return [stroke(d, INK, 4), stroke(d, m, 2)]


def bth_sink(v, L):
    w, h = 90, 110
    S = dict(L, top_kind='thin')
    out, top, bottom = carcass(w, h, S, box_top=30, inset=6, slab=False)
    m, t, b = L['metal'], L['top'], L['basin']
    water = '#dff2fc'
    if b == 'bowl':
        out.append(rect(2, 26, 86, 6, L['body'], 2))
        out.append(path('M24 26 Q24 12 45 12 Q66 12 66 26 Z', t))
        out.append(ellipse(45, 13, 19, 2.5, water, 1))
        out += bth_tap(74, 26, 'swan', m, -1)
    elif b == 'trough':
        out.append(rect(0, 14, 90, 16, t, 2))
        out.append(rect(6, 17, 78, 6, water, 1, 1))
        out += bth_tap(38, 14, 'plain', m)
    elif b == 'shell':
        d = 'M4 24 Q45 40 86 24 '
        out.append(path('M4 26 Q45 42 86 26 L82 32 H8 Z', t))
        out.append(path('M6 24 q6 -8 13 0 q6 -9 13 0 q6 -10 13 0 q6 -10 13 0 q6 -9 13 0 q6 -8 13 0 Z', t))
        for x in (19, 32, 45, 58, 71):
            out.append(rect(x - 0.5, 18, 1, 6, shade(t, 0.12), 0, False))
        out += bth_tap(40, 18, 'swan', m)
        del d
    elif b == 'oval':
        out.append(rect(0, 20, 90, 10, t, 5))
        out.append(ellipse(45, 22, 26, 3, water, 1))
        out += bth_tap(38, 20, 'swan', m)
    elif b == 'slab':
        out.append(rect(0, 24, 90, 7, t, 1.5))
        out.append(rect(26, 22, 38, 3, water, 1.5, 1))
        out.append(rect(40, 2, 12, 6, m, 2, 1))
        out += bth_tap(46, 8, 'wall', m)
    elif b == 'apron':
        out.append(path('M2 20 H88 V26 Q45 38 2 26 Z', t))
        out.append(ellipse(45, 21, 22, 2.5, water, 1))
        out += bth_tap(38, 20, 'plain', m)
        out += [rect(24, 15, 6, 2, m, 1, 1), rect(60, 15, 6, 2, m, 1, 1)]
    elif b == 'hex':
        out.append(rect(2, 26, 86, 6, t, 2))
        out.append(path('M26 26 L22 18 L30 12 H60 L68 18 L64 26 Z', '#f7f3ea'))
        out.append(path('M30 15 H60 L64 18 H26 Z', water, 1))
        out += bth_tap(66, 12, 'short', m)
    elif b == 'double':
        out.append(rect(0, 4, 90, 22, shade(t, 0.05), 2))
        for x in range(10, 86, 14):
            out.append(stroke('M%s 6 q4 8 -2 18' % n(x), shade(t, 0.18), 1))
        out.append(rect(0, 22, 90, 8, t, 2))
        out.append(ellipse(28, 23, 12, 2, water, 1))
        out.append(ellipse(62, 23, 12, 2, water, 1))
        out += bth_tap(22, 22, 'short', m) + bth_tap(56, 22, 'short', m)
    else:
        # gold: a round bowl before a tiled splashback with a gold edge
        out.append(rect(4, 0, 82, 26, '#fdf8ee', 3))
        for x in range(14, 84, 10):
            out.append(rect(x, 1, 1, 24, '#e8dfcf', 0, False))
        for y in (8, 16):
            out.append(rect(5, y, 80, 1, '#e8dfcf', 0, False))
        out.append(rect(0, 24, 90, 8, L['metal'], 3))
        out.append(path('M26 24 Q26 12 45 12 Q64 12 64 24 Z', t))
        out.append(ellipse(45, 13, 17, 2.5, water, 1))
        out += bth_tap(72, 24, 'swan', m, -1)
    drawer = front(1, 1, 70, 26, L, 36, 13)
    return {'bth_sink_%d' % v: svg(w, h, 'washstand, %s' % L['name'], out),
            'bth_sink_%d_drawer' % v: svg(72, 28, 'washstand drawer, %s' % L['name'], drawer)}


B = 'images/home/bathroom/'


def bathroom_sink_jobs():
    return [('bathroom_sink', v, B, bth_sink(v, L), {('image',): 'bth_sink_%d' % v, ('drawer', 'closed'): 'bth_sink_%d_drawer' % v})
            for v, L in WASHSTANDS.items()]


# ---- the living-room bookshelves (variants 2 to 10) ----
# The ornaments stand on the shelf floors at 46, 90 and 134 from the top; the drawer covers
# 130 .. 162. Each shelf its own frame: 'arch', 'cubes', 'ladder', 'cornice', 'open', 'scallop',
# 'round', 'planks', 'pediment'.
BOOKSHELVES = {
    2: dict(name='arched', body='#a0683c', back='#68422a', front='#b5763f', metal='#e6b040', frame='arch', base='plinth', handle='knob'),
    3: dict(name='cubes', body='#f7f3ea', back='#dfd6c4', front='#fbfbfb', metal='#5ac26e', frame='cubes', base='feet', handle='cup'),
    4: dict(name='ladder', body='#c29a6b', back='#f2c98a', front='#d4b086', metal='#7a5234', frame='ladder', base='none', handle='bar'),
    5: dict(name='cornice', body='#4a5aa8', back='#2f3a70', front='#6070b8', metal='#e6b040', frame='cornice', base='bracket', handle='ring'),
    6: dict(name='open', body='#3a3a44', back='#f2c98a', front='#5c5c68', metal='#c9ced6', frame='open', base='legs', handle='pull'),
    7: dict(name='cottage', body='#8cc866', back='#5f8f48', front='#a9d886', metal='#f7f3ea', frame='scallop', base='feet', handle='knob'),
    8: dict(name='tower', body='#e07832', back='#a0522a', front='#e8925a', metal='#f7f1e4', frame='round', base='plinth', handle='tee'),
    9: dict(name='rustic', body='#8a5a34', back='#5a3a22', front='#a0683c', metal='#403a3a', frame='planks', base='bracket', handle='strap'),
    10: dict(name='grand', body='#f7f1e4', back='#b9a7e0', front='#fdf8ee', metal='#e6b040', frame='pediment', base='plinth', handle='long'),
}
BOOK_COLOURS = ['#e0453a', '#3c8fe0', '#ffd75a', '#5ac26e', '#8c50be', '#f49a3a', '#eb6f9a', '#368f99', '#f7f1e4']


def books(x0, x1, floor, seed, tall=30):
    """A row of books on the floor y between x0 and x1: upright, leaning and lying, from a seed."""
    out = []
    x = x0 + 2
    k = seed
    while x < x1 - 8:
        k = (k * 1103515245 + 12345) % 2147483648
        c = BOOK_COLOURS[(k >> 8) % len(BOOK_COLOURS)]
        kind = (k >> 4) % 9
        bw = 6 + (k >> 12) % 4
        bh = tall - (k >> 16) % 9
        if kind == 0 and x + 24 < x1:
            # a lying stack
            for i in range(3):
                out.append(rect(x + i, floor - 5 * (i + 1), 20 - 2 * i, 5, BOOK_COLOURS[(k >> (i + 3)) % len(BOOK_COLOURS)], 1, 1))
            x += 23
        elif kind == 1 and x + 14 < x1:
            # a leaning book
            out.append('<g transform="rotate(-18 %s %s)">%s</g>' % (n(x + bw), n(floor), rect(x + bw - bw, floor - bh, bw, bh, c, 1, 1)))
            x += bw + 10
        elif kind == 2:
            x += 6  # a gap
        else:
            out.append(rect(x, floor - bh, bw, bh, c, 1, 1))
            out.append(rect(x + 1.5, floor - bh + 4, bw - 3, 1.5, mix_white(c, 0.5), 0, False))
            x += bw + 1
    return out


def plant(cx, floor, pot='#e07832'):
    return [path('M%s %s Q%s %s %s %s M%s %s Q%s %s %s %s' % (n(cx), n(floor - 8), n(cx - 10), n(floor - 16), n(cx - 8), n(floor - 24),
                                                         n(cx), n(floor - 8), n(cx + 10), n(floor - 14), n(cx + 9), n(floor - 22)), 'none', 1.2),
            ellipse(cx - 7, floor - 20, 4, 6, '#5fae48', 1), ellipse(cx + 7, floor - 19, 4, 6, '#5fae48', 1), ellipse(cx, floor - 24, 4, 7, '#74b84e', 1),
            path('M%s %s h12 l-2 9 h-8 z' % (n(cx - 6), n(floor - 9)), pot, 1)]


def lvr_bookshelf(v, L):
    w, h = 120, 170
    f = L['frame']
    body, back = L['body'], L['back']
    out = []
    floors = (46, 90, 134)
    base = L['base']
    if base == 'feet':
        out += [ellipse(12, 165, 7, 4.5, shade(body, 0.25), 1), ellipse(108, 165, 7, 4.5, shade(body, 0.25), 1)]
        bottom = 164
    elif base == 'legs':
        out += [path('M8 158 h5 l-1 11 h-3 z', L['metal'], 1), path('M107 158 h5 l-1 11 h-3 z', L['metal'], 1)]
        bottom = 160
    elif base == 'bracket':
        out += [path('M2 158 h16 q-6 0 -8 10 h-8 z', shade(body, 0.25), 1), path('M118 158 h-16 q6 0 8 10 h8 z', shade(body, 0.25), 1)]
        bottom = 162
    elif base == 'plinth':
        out.append(rect(6, 160, 108, 9, shade(body, 0.3), 1.5))
        bottom = 162
    else:
        bottom = 168
    # the frame
    if f == 'ladder':
        out.append(path('M10 %s L24 2 H30 L18 %s Z' % (bottom, bottom), body))
        out.append(path('M110 %s L96 2 H90 L102 %s Z' % (bottom, bottom), body))
        for fl in floors:
            dx = (bottom - fl) * 14 / (bottom - 2)
            out.append(rect(10 + dx, fl, 100 - 2 * dx, 5, L['front'], 1.5))
        out.append(rect(20, 0, 80, 5, L['front'], 2))
        inner = [(lambda fl: (16 + (bottom - fl) * 14 / (bottom - 2), 104 - (bottom - fl) * 14 / (bottom - 2)))(fl) for fl in floors]
    elif f == 'open':
        out.append(rect(4, 2, 4, bottom - 2, body, 1.5))
        out.append(rect(112, 2, 4, bottom - 2, body, 1.5))
        out.append(rect(2, 2, 116, 5, body, 1.5))
        for i, fl in enumerate(floors):
            out.append(rect(4, fl, 112, 4, body, 1))
            dx = (30, 78, 50)[i]
            out.append(rect(dx, fl - 38, 4, 38, body, 1))
        inner = [(10, 110)] * 3
    else:
        r = 4
        if f == 'arch':
            out.append(path('M2 %s V24 Q2 0 60 0 Q118 0 118 24 V%s Z' % (bottom, bottom), body))
        elif f == 'round':
            out.append(path('M6 %s V40 A54 40 0 0 1 114 40 V%s Z' % (bottom, bottom), body))
        elif f == 'pediment':
            out.append(rect(2, 10, 116, bottom - 10, body, 3))
            out.append(path('M0 14 L60 0 L120 14 Z', L['metal']))
            for x in (10, 104):
                out.append(rect(x, 14, 6, bottom - 14, mix_white(body, 0.4), 1, 1))
        elif f == 'cornice':
            out.append(rect(4, 6, 112, bottom - 6, body, 3))
            out.append(rect(0, 0, 120, 8, shade(body, 0.15), 2))
            out.append(rect(2, 6, 116, 3, L['metal'], 1, False))
        elif f == 'scallop':
            out.append(rect(2, 2, 116, bottom - 2, body, 8))
        elif f == 'planks':
            out.append(rect(2, 2, 116, bottom - 2, body, 2))
            for y in range(12, bottom, 11):
                out.append(rect(3, y, 4, 1, shade(body, 0.3), 0, False))
                out.append(rect(113, y, 4, 1, shade(body, 0.3), 0, False))
        else:
            out.append(rect(2, 2, 116, bottom - 2, body, r))
        out.append(rect(6, 40 if f in ('arch', 'round') else 12, 3, 50, mix_white(body), 1.5, False))
        inner = []
        for i, fl in enumerate(floors):
            top = fl - 38
            x0, x1 = 8, 112
            if f == 'round' and i == 0:
                out.append(path('M12 %s V22 A48 20 0 0 1 108 22 V%s Z' % (fl, fl), back, 1))
                x0, x1 = 14, 106
            elif f == 'arch' and i == 0:
                out.append(path('M8 %s V20 Q8 8 60 8 Q112 8 112 20 V%s Z' % (fl, fl), back, 1))
            elif f == 'cubes':
                out.append(rect(8, top, 50, 38, back, 2, 1))
                out.append(rect(62, top, 50, 38, back, 2, 1))
            elif f == 'pediment':
                out.append(rect(18, top, 84, 38, back, 2, 1))
                x0, x1 = 18, 102
            else:
                out.append(rect(8, top, 104, 38, back, 2 if f != 'scallop' else 6, 1))
            if f == 'scallop':
                out.append(scallops(8, top, 104, shade(body, 0.1), 5))
            if f == 'planks':
                out += [path('M8 %s h8 l-8 8 z' % n(top), L['metal'], 1), path('M112 %s h-8 l8 8 z' % n(top), L['metal'], 1)]
            inner.append((x0, x1))
    # what stands on the shelves: each its own row
    for i, fl in enumerate(floors):
        x0, x1 = inner[i]
        if f == 'cubes':
            out += books(x0 + 2, 56, fl, v * 7 + i, 28)
            if i == 1:
                out += plant(86, fl)
            else:
                out.append(rect(68, fl - 16, 38, 16, L['metal'], 2, 1))
            continue
        if (v + i) % 3 == 0:
            out += books(x0, (x0 + x1) / 2, fl, v * 11 + i) + plant(x1 - 16, fl, L['metal'] if L['metal'] != '#f7f3ea' else '#e07832')
        else:
            out += books(x0, x1 - 4, fl, v * 13 + i)
    drawer = front(1, 1, 104, 30, dict(L, panel={'arch': 'framed', 'cubes': 'flat', 'ladder': 'planks', 'cornice': 'framed', 'open': 'flat',
                                                   'scallop': 'arch', 'round': 'framed', 'planks': 'planks', 'pediment': 'diamond'}[f]), 53, 15)
    return {'lvr_bookshelf_%d' % v: svg(w, h, 'bookshelf, %s' % L['name'], out),
            'lvr_bookshelf_%d_drawer' % v: svg(106, 32, 'bookshelf drawer, %s' % L['name'], drawer)}


LV = 'images/home/livingroom/'


def bookshelf_jobs():
    return [('livingroom_bookshelf', v, LV, lvr_bookshelf(v, L), {('image',): 'lvr_bookshelf_%d' % v, ('drawer', 'closed'): 'lvr_bookshelf_%d_drawer' % v})
            for v, L in BOOKSHELVES.items()]


GROUPS = {'kitchen': kitchen_jobs, 'bathroom_sink': bathroom_sink_jobs, 'bookshelf': bookshelf_jobs}


def set_image(row, keys, image):
    o = row
    for k in keys:
        o = o[k]
    o['image'] = image


def drop_tints(o):
    if isinstance(o, dict):
        o.pop('tint', None)
        for v in o.values():
            drop_tints(v)
    elif isinstance(o, list):
        for v in o:
            drop_tints(v)


def main():
    ap = argparse.ArgumentParser(description='Draws the furniture variants in their own shapes.')
    ap.add_argument('--root', default=ROOT)
    ap.add_argument('--only', help='groups to draw: ' + ','.join(GROUPS))
    ap.add_argument('--table', action='store_true', help='point the catalogue rows at the drawings')
    args = ap.parse_args()
    groups = args.only.split(',') if args.only else list(GROUPS)
    art = os.path.join(args.root, 'assets/art')
    table_path = os.path.join(args.root, 'assets/data/home_lib_inventory_def.json')
    text = open(table_path, encoding='utf-8').read()
    table = json.loads(text)
    for g in groups:
        for item, v, folder, files, roles in GROUPS[g]():
            for stem, body in files.items():
                out = os.path.join(art, folder, stem + '.svg')
                os.makedirs(os.path.dirname(out), exist_ok=True)
                with open(out, 'w', encoding='utf-8') as f:
                    f.write(body)
            if roles:
                row = table[item][v - 1]
                drop_tints(row)
                for keys, stem in roles.items():
                    set_image(row, keys, folder + stem + '.png')
    if args.table:
        # the catalogue's furniture lists come first and are written in the standard layout;
        # the hand-laid rest of the file is kept as it is
        cut = '\n "house_colors_roof_def"'
        head = json.dumps(table, indent=1, ensure_ascii=False)
        new = head[:head.index(cut)] + text[text.index(cut):]
        with open(table_path, 'w', encoding='utf-8') as f:
            f.write(new)


if __name__ == '__main__':
    main()
