#!/usr/bin/env python3
"""Draws the furniture variants a player buys, each in its own shape.

    furniture_art.py [--root DIR] [--only GROUP,...] [--table] [--check]

Writes the drawings under assets/art/images/home/ for the variants of the groups below (GROUPS) and,
with --table, points the catalogue rows (assets/data/home_lib_inventory_def.json) at them: the
row keeps its sizes, positions and anchors and loses its tints, since each drawing has its own
colours. Variant 1 of each item and the hand-drawn sets are left as they are. With --check
nothing is written: the drawings and the catalogue rows on disk must be the ones this script makes.

A kitchen "line" is one shape language worn by the oven, sink, drawer unit, fridge and wall
cupboard of the same variant: its top, its base, its panels and its handles, so that a set
bought together matches and reads apart from the other sets.
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import document, INK, num as n, Pen, ROOT  # noqa: E402


OW = 1.25


PEN = Pen(INK, OW, rx_zero=False)
rect, circle, ellipse, path = PEN.rect, PEN.circle, PEN.ellipse, PEN.path


def mix_white(c, t=0.35):
    r, g, b = int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)
    return '#%02x%02x%02x' % tuple(round(v + (255 - v) * t) for v in (r, g, b))


def shade(c, t=0.18):
    r, g, b = int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)
    return '#%02x%02x%02x' % tuple(round(v * (1 - t)) for v in (r, g, b))


def svg(w, h, title, parts):
    return document(w, h, title, ''.join(parts))


def stroke(d, colour, width):
    return '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round"/>' % (d, colour, n(width))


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
    out = carcass(w, h, L, slab=False)[0]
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
    out += carcass(w, h, L, box_top=28, inset=4, slab=False)[0]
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
    return {'kit_sink_%d' % v: svg(w, h, 'kitchen sink, %s' % L['name'], out),
            'kit_sink_%d_door' % v: svg(100, 56, 'kitchen sink doors, %s' % L['name'],
                                        front(1, 1, 48, 54, L, 42, 28, True) + front(51, 1, 48, 54, L, 58, 28, True))}


def kit_drawer(v, L):
    w, h = 90, 100
    out = carcass(w, h, L)[0]
    # the strip between the two drawers shows the carcass's own detail
    if L['panel'] in ('bead', 'planks'):
        out.append(rect(8, 48, 74, 4, shade(L['body'], 0.2), 1, False))
    return {'kit_drawer_%d' % v: svg(w, h, 'kitchen drawer unit, %s' % L['name'], out),
            'kit_drawer_%d_closed' % v: svg(80, 32, 'kitchen drawer front, %s' % L['name'], front(1, 1, 78, 30, L, 40, 15))}


def kit_fridge(v, L, steel=False):
    w = 80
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
# with a curved front, 'hex' a six-sided bowl, 'double' two taps on a marble top, 'steel' a round
# steel bowl with a tiled splashback. The taps' metal is the one the close-up of the basin shows
# for the same washstand (gold for 5 and 9, a steel basin for 10).
WASHSTANDS = {
    2: dict(name='wooden', body='#c29a6b', front='#d4b086', top='#f7f3ea', metal='#c9ced6', basin='bowl', base='legs', panel='framed', handle='cup'),
    3: dict(name='trough', body='#f7f3ea', front='#fbfbfb', top='#dfe2e6', metal='#8e96a2', basin='trough', base='legs', panel='flat', handle='long'),
    4: dict(name='shell', body='#f4bcd0', front='#f8d4e1', top='#fdf8ee', metal='#c9ced6', basin='shell', base='feet', panel='arch', handle='knob'),
    5: dict(name='oval', body='#9fd3ea', front='#b6def0', top='#f7f3ea', metal='#e6b040', basin='oval', base='plinth', panel='bead', handle='bar'),
    6: dict(name='floating', body='#3a3a44', front='#5c5c68', top='#f7f3ea', metal='#c9ced6', basin='slab', base='none', panel='flat', handle='pull'),
    7: dict(name='vintage', body='#8cc866', front='#a9d886', top='#f7f3ea', metal='#c9ced6', basin='apron', base='skirt', panel='framed', handle='ring'),
    8: dict(name='hexagon', body='#e9dcc8', front='#f2e9d7', top='#4fa9a0', metal='#c9ced6', basin='hex', base='bracket', panel='diamond', handle='tee'),
    9: dict(name='marble', body='#f7f1e4', front='#fdf8ee', top='#d9d2c4', metal='#e6b040', basin='double', base='plinth', panel='cross', handle='knob'),
    10: dict(name='steel', body='#8c50be', front='#a578cc', top='#c9ced6', metal='#c9ced6', basin='steel', base='feet', panel='arch', handle='ring'),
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
    out = carcass(w, h, S, box_top=30, inset=6, slab=False)[0]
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
        out.append(path('M4 26 Q45 42 86 26 L82 32 H8 Z', t))
        out.append(path('M6 24 q6 -8 13 0 q6 -9 13 0 q6 -10 13 0 q6 -10 13 0 q6 -9 13 0 q6 -8 13 0 Z', t))
        for x in (19, 32, 45, 58, 71):
            out.append(rect(x - 0.5, 18, 1, 6, shade(t, 0.12), 0, False))
        out += bth_tap(40, 18, 'swan', m)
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
        # steel: a round steel bowl before a tiled splashback with a steel edge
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


# ---- the items sold in three variants: variants 2 and 3, each drawn by hand here ----

def light(x, y, w, h, c, r=2):
    return rect(x, y, w, h, mix_white(c), r, False)


def mirror_set(v):
    if v == 2:
        # an arched mirror in a wooden frame over a shelf
        wood = '#a97f52'
        cab = [path('M1 83 V28 A31 27 0 0 1 63 28 V83 Z', '#f7f1e4')]
        door = [path('M4 82 V26 A28 24 0 0 1 60 26 V82 Z', wood), path('M10 76 V28 A22 18 0 0 1 54 28 V76 Z', '#cfe8f2', 1),
                stroke('M18 40 L32 26 M20 56 L42 34', '#ffffff', 3), light(8, 30, 3, 30, wood, 1.5), rect(0, 74, 64, 9, wood, 3)]
        return cab, door
    # a square mirror with round corners, its frame of small tiles
    tile = '#4fa9a0'
    cab = [rect(1, 1, 62, 82, '#e9dcc8', 3)]
    door = [rect(2, 6, 60, 72, tile, 4)]
    for i in range(6):
        door.append(rect(4 + i * 9.6, 7.5, 8, 3, mix_white(tile, 0.4), 1, False))
        door.append(rect(4 + i * 9.6, 73.5, 8, 3, mix_white(tile, 0.4), 1, False))
    door += [rect(9, 13, 46, 58, '#cfe8f2', 8, 1), stroke('M16 28 L28 16 M18 46 L42 22', '#ffffff', 3),
             circle(32, 3, 3, '#e6b040', 1)]
    return cab, door


def med_cabinet_set(v):
    if v == 2:
        # a wooden cabinet with a crown and a cross-paned glass door
        wood = '#c29a6b'
        cab = [rect(2, 6, 56, 62, wood, 3), rect(0, 0, 60, 8, shade(wood, 0.15), 3), rect(6, 66, 48, 4, shade(wood, 0.2), 1.5, False)]
        door = [rect(1, 1, 52, 62, wood, 3), rect(6, 6, 42, 52, '#dff2fc', 2, 1), stroke('M27 6 V58 M6 32 H48', wood, 3),
                circle(46, 32, 2.5, '#e6b040', 1), stroke('M10 14 L18 8', '#ffffff', 2)]
        return cab, door
    # a round-topped cabinet with a heart on its door
    white = '#fbfbfb'
    cab = [path('M2 68 V24 A28 22 0 0 1 58 24 V68 Z', white), rect(20, 2, 20, 6, '#e0453a', 3)]
    door = [path('M1 63 V25 A26 21 0 0 1 53 25 V63 Z', '#fdf8ee'),
            path('M27 42 C14 33 18 22 27 28 C36 22 40 33 27 42 Z', '#e0453a', 1), rect(44, 40, 4, 10, '#c9b49a', 2, 1)]
    return cab, door


def washer_set(v):
    if v == 2:
        # a top loader look: a rounded cabinet with a dial panel raised at the back
        body = '#f7f3ea'
        out = [rect(2, 10, 86, 88, body, 10), rect(6, 0, 78, 16, '#9fd3ea', 6), circle(20, 8, 4, '#fbfbfb', 1),
               circle(70, 8, 4, '#fbfbfb', 1), rect(32, 5, 26, 6, '#3a3a44', 2, 1), light(8, 20, 4, 40, body),
               rect(10, 92, 14, 6, '#96969c', 2, 1), rect(66, 92, 14, 6, '#96969c', 2, 1)]
        door = [rect(2, 2, 54, 54, '#dfe6ea', 12, 1.5), rect(10, 10, 38, 38, '#8fb9cf', 10, 1.2),
                stroke('M16 20 Q22 13 32 15', '#ffffff', 3)]
        return out, door
    # a stacked washer: a dark steel body with a drying drawer on top
    body = '#5c5c68'
    out = [rect(2, 2, 86, 96, body, 4), rect(6, 5, 78, 18, '#6b717d', 3), rect(30, 12, 30, 4, '#c9ced6', 2, 1),
           light(6, 28, 4, 40, body), rect(2, 92, 86, 6, '#3a3a44', 2)]
    door = [circle(29, 29, 27, '#c9ced6', 1.5), circle(29, 29, 21, '#3a3a44', 1.2), circle(29, 29, 16, '#5a8fb0', 1),
            stroke('M20 22 Q25 16 33 18', '#ffffff', 3)]
    return out, door


def toilet_set(v):
    if v == 2:
        # a square modern bowl on a plinth
        c = '#f7f3ea'
        toilet = [path('M4 6 H72 V14 Q70 34 52 42 L54 61 H22 L24 42 Q6 34 4 14 Z', c), rect(8, 4, 60, 9, '#5f7f8c', 3),
                  rect(12, 6, 52, 4, '#8fb8c8', 2, False), path('M10 18 Q14 30 24 36', '#ffffff', False)]
        front = [path('M4.6 1 Q6 22 24 32 L22 49 H54 L52 32 Q70 22 71.4 1 Z', c), rect(18, 44, 40, 5, shade(c, 0.2), 1.5, False)]
        cover = [rect(6, 2, 44, 58, c, 6), rect(14, 12, 28, 38, '#e9dcc8', 4, False)]
        closed = [rect(1, 2, 76, 12, c, 5), rect(10, 4, 30, 3, '#ffffff', 1.5, False)]
        return toilet, front, cover, closed
    # a black and gold throne with a wooden seat
    c = '#3a3a44'
    seat = '#a97f52'
    toilet = [path('M4 10 Q4 2 38 2 Q72 2 72 10 Q70 34 54 44 L58 61 L18 61 L22 44 Q6 34 4 10 Z', c),
              ellipse(38, 10, 31, 7.5, seat, 1.25), ellipse(38, 11, 23, 4.5, '#8fb8c8', 1), rect(18, 57, 40, 4, '#e6b040', 2, 1)]
    front = [path('M4.6 1 Q6 22 22 32 L18 49 L58 49 L54 32 Q70 22 71.4 1 Q60 10 38 10 Q16 10 4.6 1 Z', c),
             rect(18, 45, 40, 4, '#e6b040', 2, 1), path('M12 8 Q16 18 24 24', mix_white(c), False)]
    cover = [path('M6 60 L6 14 Q6 2 28 2 Q50 2 50 14 L50 60 Z', seat), path('M12 56 V16 Q12 8 28 8 Q44 8 44 16 V56 Z', shade(seat, 0.12), False),
             circle(28, 20, 3, '#e6b040', 1)]
    closed = [ellipse(39, 8, 37, 6.5, seat, 1.25), ellipse(30, 6, 18, 2.5, mix_white(seat), False)]
    return toilet, front, cover, closed


def bath_set(v):
    if v == 2:
        # brick tiles and a claw-foot tub
        wall = '#f7f1e4'
        out = [rect(8, 2, 150, 264, wall, 8)]
        for i, y in enumerate(range(6, 258, 12)):
            off = 0 if i % 2 else 12
            for x in range(12 - off, 156, 24):
                x0, x1 = max(x, 12), min(x + 22, 154)
                if x1 > x0:
                    out.append(rect(x0, y, x1 - x0, 10, '#e9dcc8', 1.5, False))
        out += [path('M4 262 H166 Q166 296 140 296 H30 Q4 296 4 262 Z', '#fbfbfb'), rect(2, 258, 166, 8, '#fbfbfb', 4),
                ellipse(70, 270, 52, 5, '#bfe6f9', False),
                path('M26 292 q-4 4 -10 6 h12 z', '#e6b040', 1), path('M144 292 q4 4 10 6 h-12 z', '#e6b040', 1),
                rect(12, 10, 8, 240, '#ffffff', 3, False)]
        front = [path('M1 1 H169 Q169 33 140 33 H30 Q1 33 1 1 Z', '#fbfbfb'), rect(10, 4, 70, 5, '#ffffff', 2.5, False),
                 path('M26 30 q-4 2 -8 3 h10 z', '#e6b040', 1), path('M144 30 q4 2 8 3 h-10 z', '#e6b040', 1)]
        return out, front
    # big square tiles in two tones and a tub with a panelled front
    out = [rect(8, 2, 150, 296, '#a8dcc0', 8)]
    for i, y in enumerate(range(6, 262, 32)):
        for j, x in enumerate(range(12, 154, 36)):
            out.append(rect(x, y, min(34, 154 - x), 30, '#96d0b2' if (i + j) % 2 else '#bde6cf', 3, False))
    out += [rect(4, 260, 162, 38, '#fbfbfb', 4), rect(4, 256, 162, 10, '#fbfbfb', 4), ellipse(70, 266, 52, 4, '#bfe6f9', False)]
    for x in (12, 66, 120):
        out.append(rect(x, 270, 40, 22, '#f2f2f2', 3, 1))
    out.append(rect(12, 10, 8, 240, '#ffffff', 3, False, ' opacity="0.5"'))
    front = [rect(1, 1, 168, 32, '#fbfbfb', 4)]
    for x in (8, 62, 116):
        front.append(rect(x, 6, 46, 22, '#f2f2f2', 3, 1))
    return out, front


def bath_shelf(v):
    if v == 2:
        return [rect(0.6, 0.6, 32.8, 4.8, '#c29a6b', 1), rect(3, 4, 3, 2, '#7a5234', 0.5, False), rect(28, 4, 3, 2, '#7a5234', 0.5, False)]
    return [path('M0.6 0.6 H33.4 V2.5 Q17 7 0.6 2.5 Z', '#9fd3ea'), rect(4, 1.4, 10, 1, '#ffffff', 0.5, False)]


def table_set(v, kind):
    """kind: 'kit' or 'bath'. Variant 2: trestle legs and a ladder-back chair; 3: a pedestal and a round-backed chair."""
    c = {('kit', 2): '#a0683c', ('kit', 3): '#f7f3ea', ('bath', 2): '#4fa9a0', ('bath', 3): '#e9dcc8'}[(kind, v)]
    leg = {('kit', 2): '#7a5234', ('kit', 3): '#e0453a', ('bath', 2): '#f7f3ea', ('bath', 3): '#a97f52'}[(kind, v)]
    if v == 2:
        table = [path('M30 20 L56 80 H48 L22 20 Z', leg), path('M22 20 L48 80 M48 20 L22 80', 'none', False),
                 path('M200 20 L174 80 H182 L208 20 Z', leg), path('M30 20 L4 80 H12 L38 20 Z', leg), path('M200 20 L226 80 H218 L192 20 Z', leg),
                 rect(20, 46, 190, 5, leg, 2), rect(0, 4, 230, 16, c, 3), light(6, 7, 120, 4, c)]
        for x in range(40, 230, 40):
            table.append(rect(x, 5, 1, 14, shade(c, 0.25), 0, False))
        chair = [rect(6, 2, 7, 92, leg, 3), rect(6, 10, 14, 5, c, 2), rect(6, 22, 14, 5, c, 2), rect(6, 34, 14, 5, c, 2),
                 rect(4, 50, 46, 9, c, 3), rect(40, 58, 7, 36, leg, 2), rect(10, 76, 34, 3, leg, 1, False)]
    else:
        table = [rect(105, 18, 20, 52, leg, 4), path('M70 82 Q115 62 160 82 Z', leg), rect(90, 16, 50, 8, shade(c, 0.2), 2),
                 path('M2 8 Q2 2 12 2 H218 Q228 2 228 8 V14 Q228 20 218 20 H12 Q2 20 2 14 Z', c), light(10, 5, 110, 4, c),
                 rect(108, 24, 4, 40, mix_white(leg), 2, False)]
        chair = [path('M6 56 V18 Q6 2 24 2 Q30 2 30 10 V56 Z', c), path('M12 50 V18 Q12 8 22 8', 'none', 1),
                 rect(4, 50, 44, 10, c, 5), path('M10 60 L6 94 H11 L16 60 Z', leg), path('M42 60 L46 94 H41 L36 60 Z', leg),
                 ellipse(26, 55, 16, 3, shade(c, 0.15), False)]
    name = 'kitchen' if kind == 'kit' else 'bathroom'
    return {'%s_table_%d' % (kind, v): svg(230, 84, '%s table %d' % (name, v), table),
            '%s_chair_%d' % (kind, v): svg(52, 96, '%s chair %d' % (name, v), chair)}


def kit_clock(v):
    ticks = ''.join('<rect x="19.2" y="5" width="1.6" height="%s" fill="%s" transform="rotate(%d 20 20)"/>' % ('4' if a % 90 else '5', INK, a)
                    for a in range(0, 360, 30))
    if v == 2:
        # a rounded square wooden clock with dots for hours
        out = [rect(1.5, 1.5, 37, 37, '#a97f52', 9), rect(5, 5, 30, 30, '#fdf8ee', 7, False), light(4, 3, 14, 2.5, '#a97f52')]
        import math
        for a in range(0, 360, 30):
            x, y = 20 + 12 * math.sin(math.radians(a)), 20 - 12 * math.cos(math.radians(a))
            out.append(circle(x, y, 1.6 if a % 90 else 2.2, INK, False))
        return out
    # a sunburst clock: rays round a small face
    out = []
    import math
    pts = []
    for i in range(24):
        r = 19.4 if i % 2 == 0 else 15
        a = math.radians(i * 15)
        pts.append('%s %s' % (n(20 + r * math.sin(a)), n(20 - r * math.cos(a))))
    out.append(path('M' + ' L'.join(pts) + ' Z', '#e6b040'))
    out.append(circle(20, 20, 13, '#f7f1e4', 1))
    out.append(ticks.replace('y="5"', 'y="8"').replace('height="4"', 'height="2.5"').replace('height="5"', 'height="3.5"'))
    return out


def door_set(v):
    if v == 2:
        # a plank door with iron hinges and a ring pull
        wood = '#8a5a34'
        closed = [path('M1.5 2.5 L78.5 12 L78.5 215 L1.5 254.5 Z', wood, True, ' id="door"')]
        for x in (20, 40, 60):
            y0 = 2.5 + 9.5 * x / 77
            y1 = 254.5 - 39.5 * x / 77
            closed.append(stroke('M%s %s L%s %s' % (x, n(y0 + 2), x, n(y1 - 2)), shade(wood, 0.3), 1.5))
        closed += [path('M4 30 L44 36 L44 42 L4 37 Z', '#403a3a', 1), path('M4 200 L44 190 L44 196 L4 207 Z', '#403a3a', 1),
                   '<circle id="knob" cx="66" cy="130" r="5" fill="none" stroke="%s" stroke-width="2.5"/>' % INK,
                   '<circle cx="66" cy="130" r="5" fill="none" stroke="#e6b040" stroke-width="1.2"/>', path('M6 10 L18 11.5 L18 60 L6 58 Z', mix_white(wood), False)]
        opened = [path('M0.5 0.5 L73 4 L73 199 L0.5 234.5 Z', '#5a4636', False, ' id="doorway"'),
                  path('M73 4 L106 1.5 Q107.4 1.5 107.4 3 L107.4 232 Q107.4 233.5 106 233.5 L73 199 Z', wood, True, ' id="leaf"'),
                  stroke('M84 5 V206 M95 4 V218', shade(wood, 0.3), 1.5), path('M74 30 L104 28 L104 34 L74 36 Z', '#403a3a', 1),
                  '<circle cx="100" cy="124" r="4.5" fill="none" stroke="%s" stroke-width="2.5"/>' % INK]
        return closed, opened
    # a white door with a round window at the top and four panels below
    c = '#f7f3ea'
    closed = [path('M1.5 2.5 L78.5 12 L78.5 215 L1.5 254.5 Z', c, True, ' id="door"'),
              ellipse(40, 44, 22, 24, '#8fd0f2', 1.25), path('M28 36 L40 26', 'none', False),
              stroke('M30 40 L42 28', '#ffffff', 3),
              path('M10 90 L36 92 L36 150 L10 154 Z', shade(c, 0.06), True, ''), path('M44 93 L70 96 L70 146 L44 149 Z', shade(c, 0.06), True),
              path('M10 166 L36 161 L36 212 L10 224 Z', shade(c, 0.06), True), path('M44 160 L70 156 L70 196 L44 206 Z', shade(c, 0.06), True),
              rect(62, 124, 12, 4, '#c9ced6', 2, 1), circle(63, 126, 1.5, INK, False)]
    opened = [path('M0.5 0.5 L73 4 L73 199 L0.5 234.5 Z', '#5a4636', False, ' id="doorway"'),
              path('M73 4 L106 1.5 Q107.4 1.5 107.4 3 L107.4 232 Q107.4 233.5 106 233.5 L73 199 Z', c, True, ' id="leaf"'),
              ellipse(90, 40, 9, 20, '#8fd0f2', 1.25), path('M78 80 L103 78 L103 130 L78 132 Z', shade(c, 0.06), True),
              path('M78 150 L103 148 L103 205 L78 196 Z', shade(c, 0.06), True), rect(97, 122, 8, 3, '#c9ced6', 1.5, 1)]
    return closed, opened


def window_set(v):
    opening = 'M10.5 9.5 V102.5 H139.5 V9.5 Z'
    if v == 2:
        # a wooden window with an arched top and four panes
        wood = '#a97f52'
        frame = [path('M1 111 V40 Q1 1 75 1 Q149 1 149 40 V111 Z ' + opening, wood, True, ' id="frame" fill-rule="evenodd"'),
                 path('M1 40 Q1 1 75 1 Q149 1 149 40 V9.5 H1 Z', wood, True),
                 path('M10.5 40 Q10.5 9.5 75 9.5 Q139.5 9.5 139.5 40', 'none', 1),
                 rect(73.5, 9.5, 3, 93, wood, 0, True), rect(10.5, 54, 129, 3, wood, 0, True),
                 path('M8 98 H142 L149 111 H1 Z', shade(wood, 0.1), True, ' id="sill"'), light(20, 4, 50, 3, wood)]
        blind = [rect(0.6, 0.6, 127.8, 91.8, '#f7f1e4', 4, True, ' id="blind"')]
        for x in range(8, 128, 12):
            blind.append(rect(x, 2, 2, 88, '#e8dfcf', 1, False))
        blind += [path('M0.6 70 Q64 84 128.4 70 V92.4 H0.6 Z', '#e9dcc8', 1), rect(59, 84, 11, 6, '#a97f52', 2, True, ' id="pull"')]
        return frame, blind
    # a metal-framed window of six panes with a planter box for a sill
    m = '#3a3a44'
    frame = [path('M3 1 H147 A2 2 0 0 1 149 3 V109 A2 2 0 0 1 147 111 H3 A2 2 0 0 1 1 109 V3 A2 2 0 0 1 3 1 Z ' + opening, m, True, ' id="frame" fill-rule="evenodd"'),
             rect(53, 9.5, 2.5, 93, m, 0, True), rect(95, 9.5, 2.5, 93, m, 0, True), rect(10.5, 54, 129, 2.5, m, 0, True),
             rect(-0, 96, 150, 15, '#a0683c', 3, True, ' id="sill"')]
    for x in (14, 40, 110, 130):
        frame += [ellipse(x, 96, 6, 4, '#5fae48', 1), circle(x + 3, 93, 2, '#eb6f9a', 1)]
    blind = [rect(0.6, 0.6, 127.8, 91.8, '#eb6f9a', 10, True, ' id="blind"')]
    for y in range(10, 88, 12):
        blind.append(path('M2 %s Q64 %s 127 %s' % (y, y + 5, y), 'none', False, ' stroke="%s" stroke-width="1" opacity="0.3"' % INK))
    blind += [circle(64.5, 86, 4, '#f7f3ea', True)]
    return frame, blind


def curtain_3():
    c = '#96d0b2'
    # a straight box valance with pleats and tassels; the sides gathered by a tie-back
    top = [path('M1 1 H179 V22 H1 Z', c, True, ' id="valance"'), rect(4, 3, 60, 4, mix_white(c), 2, False)]
    for x in range(20, 180, 20):
        top.append(rect(x - 1, 2, 2, 19, shade(c, 0.15), 0, False))
    for x in range(10, 180, 20):
        top += [stroke('M%s 22 V25' % x, INK, 1), circle(x, 27, 2.4, '#e6b040', 1)]
    side = [path('M1 1 H39 V40 Q22 56 30 76 Q38 96 39 118 Q30 129 20 125 Q10 129 1 118 Q6 90 12 70 Q16 56 1 40 Z', c, True, ' id="cloth"'),
            path('M3 3 H16 V36 H3 Z', mix_white(c), False), rect(6, 60, 28, 6, '#e6b040', 3, True), stroke('M20 66 V118', shade(c, 0.3), 1)]
    return top, side


def fireplace_front(v):
    if v == 2:
        # a wooden mantel on corbels round an arched stone opening with a keystone
        wood = '#a0683c'
        stone = '#d9d2c4'
        out = [path('M3 14 H167 V134 H140 V60 Q140 42 85 42 Q30 42 30 60 V134 H3 Z', stone),
               path('M30 60 Q30 42 85 42 Q140 42 140 60', 'none', 1), path('M78 38 H92 L89 52 H81 Z', shade(stone, 0.1), 1)]
        for y in range(24, 134, 14):
            out += [rect(6, y, 20, 10, shade(stone, 0.06), 2, False), rect(144, y, 20, 10, shade(stone, 0.06), 2, False)]
        out += [rect(1, 2, 168, 11, wood, 3), light(4, 3.5, 80, 3, wood), path('M8 13 H22 Q22 24 14 26 H8 Z', wood), path('M162 13 H148 Q148 24 156 26 H162 Z', wood)]
        return out
    # a tall cast-iron stove front: a hood over a round-topped opening, on short feet
    iron = '#5c5c68'
    out = [path('M20 134 V16 Q20 8 28 8 H142 Q150 8 150 16 V134 H140 V66 Q140 46 85 46 Q30 46 30 66 V134 Z', iron),
           path('M44 36 L58 12 H112 L126 36 Z', shade(iron, 0.15)), rect(14, 1, 142, 7, '#3a3a44', 3), light(18, 2.5, 60, 2, '#3a3a44', 1),
           rect(8, 124, 18, 10, '#3a3a44', 2), rect(144, 124, 18, 10, '#3a3a44', 2),
           circle(40, 34, 2, '#e6b040', 1), circle(130, 34, 2, '#e6b040', 1), light(26, 28, 3, 40, iron),
           rect(62, 10, 46, 4, '#e6b040', 2, False)]
    return out


def rocking_chair(v):
    if v == 2:
        # a spindle back with a curved top rail
        wood = '#c29a6b'
        back = [path('M6 90 V18 Q6 2 23 2 Q40 2 40 18 V90 Z', wood), path('M11 84 V24 Q11 10 23 10 Q35 10 35 24 V84 Z', '#f2c98a', False)]
        for x in (14, 20, 26, 32):
            back.append(rect(x - 1.2, 18, 2.4, 66, wood, 1, 1))
        front = [stroke('M 2 44 Q 48 64 96 44', INK, 4), stroke('M 2 44 Q 48 64 96 44', wood, 2),
                 path('M14 30 L10 50 H16 L20 30 Z', wood), path('M76 30 L80 50 H74 L70 30 Z', wood),
                 rect(4, 20, 88, 11, wood, 5), light(8, 22, 30, 3, wood), path('M56 10 Q72 -2 90 8 L88 12 Q72 4 58 14 Z', wood),
                 rect(80, 8, 5, 22, wood, 2), rect(8, 12, 5, 10, wood, 2)]
        return back, front
    # a padded armchair rocker with a button-tufted cushion and metal runners
    cloth = '#8c50be'
    back = [rect(4, 2, 38, 90, cloth, 12), light(8, 6, 10, 36, cloth, 4)]
    for y in (24, 46, 68):
        for x in (15, 31):
            back.append(circle(x, y, 1.6, shade(cloth, 0.3), False))
    front = [stroke('M 4 46 Q 48 58 92 46', INK, 4.5), stroke('M 4 46 Q 48 58 92 46', '#c9ced6', 2.5),
             rect(16, 30, 5, 18, '#c9ced6', 2), rect(72, 30, 5, 18, '#c9ced6', 2),
             rect(4, 18, 88, 14, cloth, 7), light(8, 20, 34, 4, cloth), rect(60, 2, 30, 14, cloth, 7), rect(76, 12, 12, 18, cloth, 4),
             rect(6, 10, 8, 12, cloth, 4)]
    return back, front


def hifi(v):
    if v == 2:
        # a wooden valve radio with a round dial and a fabric grille
        wood = '#a0683c'
        return [path('M1 25 V12 Q1 2 14 2 H42 Q55 2 55 12 V25 Z', wood), rect(5, 8, 26, 14, '#f2c98a', 3, 1),
                stroke('M8 12 H28 M8 16 H28', shade('#f2c98a', 0.25), 1), circle(43, 15, 6, '#f7f1e4', 1),
                stroke('M43 15 L46 11', INK, 1), light(6, 3.5, 20, 2, wood)]
    # a boombox: a handle on top, two speakers and a tape deck
    c = '#e0453a'
    return [path('M12 8 V2 H44 V8', 'none', 1.5), rect(1, 7, 54, 18, c, 4), circle(12, 16, 6, '#3a3a44', 1), circle(44, 16, 6, '#3a3a44', 1),
            circle(12, 16, 2.5, '#96969c', False), circle(44, 16, 2.5, '#96969c', False), rect(21, 11, 14, 9, '#f7f3ea', 1.5, 1),
            rect(3, 8.5, 16, 1.6, mix_white(c), 0.8, False)]


def speaker(v):
    if v == 2:
        # a wooden tower with a rounded top and a slotted port under the cone
        wood = '#a0683c'
        return [path('M1 55 V14 Q1 1 16 1 Q31 1 31 14 V55 Z', wood), circle(16, 14, 4, '#f2c98a', 1), circle(16, 36, 12, '#f2c98a', 1),
                circle(16, 36, 8.5, 'none', False).replace('fill="none"', 'fill="none" stroke="%s" stroke-width="0.8" opacity="0.4"' % INK),
                rect(8, 50, 16, 2.5, '#3a3a44', 1, False), light(4, 10, 3, 20, wood)]
    # a round-cornered speaker with a fabric face and a light band
    c = '#f7f3ea'
    return [rect(1, 1, 30, 54, c, 10), rect(4, 4, 24, 48, '#b9a7e0', 8, False), circle(16, 14, 5, '#8c50be', 1),
            circle(16, 36, 12, '#8c50be', 1), rect(6, 25, 20, 2, '#ffffff', 1, False, ' opacity="0.5"')]


def tv_frame(v):
    hole = 'M 6 6.5 L 6 79.5 L 104 79.5 L 104 6.5 Z'
    if v == 2:
        # a retro set: a thick rounded wooden cabinet with knobs at the bottom
        wood = '#a97f52'
        return [path('M 10 1 L 100 1 Q 109 1 109 10 L 109 76 Q 109 85 100 85 L 10 85 Q 1 85 1 76 L 1 10 Q 1 1 10 1 Z ' + hole, wood, True, ' fill-rule="evenodd"'),
                rect(8, 81, 6, 3.5, '#f7f1e4', 1.5, 1), rect(96, 81, 6, 3.5, '#f7f1e4', 1.5, 1), light(10, 2.3, 40, 2.5, wood),
                circle(55, 82.5, 1.4, '#e0453a', False)]
    # a thin white frame with a wide chin bar and a speaker line
    c = '#f7f3ea'
    return [path('M 3 1 L 107 1 Q 109 1 109 3 L 109 83 Q 109 85 107 85 L 3 85 Q 1 85 1 83 L 1 3 Q 1 1 3 1 Z ' + hole, c, True, ' fill-rule="evenodd"'),
            rect(30, 81, 50, 2, '#c9ced6', 1, False), circle(100, 82.5, 1.3, '#3c8fe0', False), rect(5, 2.2, 30, 2, '#ffffff', 1, False)]


def birdstand(v):
    if v == 2:
        # a tree perch: a crooked branch with two twigs on a round pot
        return [path('M14 88 L18 70 H42 L46 88 Z', '#e07832'), rect(14, 66, 32, 6, '#c96a2c', 2),
                path('M28 68 Q26 46 32 34 Q36 26 30 18 L34 16 Q42 28 36 38 Q32 48 34 68 Z', '#8a5a34'),
                path('M30 40 Q20 36 10 38 L10 42 Q20 40 30 44 Z', '#8a5a34'), path('M34 28 Q44 22 54 24 L54 28 Q44 26 34 32 Z', '#8a5a34'),
                ellipse(12, 36, 5, 3, '#5fae48', 1), ellipse(52, 21, 5, 3, '#5fae48', 1),
                path('M44 36 L56 36 L54 42 Q50 44 46 42 Z', '#e6b040'), stroke('M50 28 V36', INK, 1)]
    # a brass stand with a round hoop swing and a tripod foot
    b = '#e6b040'
    return [path('M30 72 L12 88 M30 72 L48 88 M30 72 V88', 'none', False, ' stroke="%s" stroke-width="3.5" stroke-linecap="round"' % INK),
            path('M30 72 L12 88 M30 72 L48 88 M30 72 V88', 'none', False, ' stroke="%s" stroke-width="1.8" stroke-linecap="round"' % b),
            rect(28, 14, 4, 60, b, 1.5), '<circle cx="30" cy="24" r="16" fill="none" stroke="%s" stroke-width="3.5"/>' % INK,
            '<circle cx="30" cy="24" r="16" fill="none" stroke="%s" stroke-width="1.8"/>' % b, rect(16, 36, 28, 4, '#a97f52', 2),
            path('M44 50 L56 50 L54 56 Q50 58 46 56 Z', '#5ac26e'), rect(32, 50, 12, 2, b, 1, False), circle(30, 8, 3, b)]


def carpet(v):
    if v == 2:
        # a long rectangle with a border and fringes at the ends
        c = '#4a5aa8'
        out = [stroke(' '.join('M%s 8 V42' % x for x in (3, 5, 7)), '#f7f1e4', 1), stroke(' '.join('M%s 8 V42' % x for x in (293, 295, 297)), '#f7f1e4', 1),
                rect(8, 4, 284, 42, c, 4), rect(16, 10, 268, 30, '#f5c451', 2, False), rect(22, 14, 256, 22, c, 2, False)]
        for x in range(40, 270, 30):
            out.append(path('M%s 25 L%s 18 L%s 25 L%s 32 Z' % (x, x + 8, x + 16, x + 8), '#e0453a', False))
        return out
    # a round braided rag rug: rings in three colours
    out = [ellipse(150, 25, 148, 23, '#8cc866')]
    for rx, ry, c in ((126, 19, '#f5c451'), (102, 15, '#e07832'), (78, 11, '#8cc866'), (54, 7.5, '#f5c451'), (28, 4, '#e07832')):
        out.append(ellipse(150, 25, rx, ry, c, 0.8))
    return out


def blanket(v):
    if v == 2:
        # a patchwork quilt with a scalloped edge
        out = [path('M2 6 H128 V32 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 q-5 7 -10.5 0 Z', '#f7f1e4')]
        cols = ['#eb6f9a', '#5ac26e', '#f5c451', '#3c8fe0']
        for i, x in enumerate(range(4, 124, 15)):
            for j, y in enumerate((9, 21)):
                out.append(rect(x, y, 13, 10, cols[(i + j) % 4], 1.5, False))
        out.append(rect(0, 2, 130, 7, '#f7f1e4', 3))
        return out
    # a thick knitted throw with a cable pattern and a folded cuff
    c = '#e0453a'
    out = [rect(2, 8, 126, 30, c, 10)]
    for x in range(14, 126, 16):
        out.append(path('M%s 12 q4 4 0 8 q-4 4 0 8 q4 4 0 8' % x, 'none', False, ' stroke="%s" stroke-width="2" opacity="0.35"' % INK))
    out += [rect(0, 1, 130, 12, shade(c, 0.12), 6), light(6, 3, 40, 3, c)]
    return out


def bed_set(v):
    if v == 2:
        # a brass bed: round-topped rails of spindles
        b = '#e6b040'
        back = []
        for x in (154, 160, 166, 172):
            back.append(rect(x - 1.2, 16, 2.4, 100, b, 1, 1))
        back += [path('M150 118 V26 Q150 4 163 4 Q176 4 176 26 V118', 'none', False, ' stroke="%s" stroke-width="4"' % INK),
                 path('M150 118 V26 Q150 4 163 4 Q176 4 176 26 V118', 'none', False, ' stroke="%s" stroke-width="2"' % b),
                 circle(150, 24, 3, b), circle(176, 24, 3, b)]
        for x in (8, 14, 20):
            back.append(rect(x - 1.2, 58, 2.4, 58, b, 1, 1))
        back += [path('M4 118 V62 Q4 50 14 50 Q24 50 24 62 V118', 'none', False, ' stroke="%s" stroke-width="4"' % INK),
                 path('M4 118 V62 Q4 50 14 50 Q24 50 24 62 V118', 'none', False, ' stroke="%s" stroke-width="2"' % b),
                 rect(12, 60, 146, 26, '#f6f4f0', 8, True, ' id="mattress"'), light(16, 62, 60, 6, '#f6f4f0', 3),
                 rect(116, 44, 38, 22, '#eca0be', 9, True, ' id="pillow"'), light(120, 46, 14, 5, '#eca0be')]
        front = [rect(6, 30, 6, 13, b, 2), rect(168, 30, 6, 13, b, 2), rect(2, 2, 176, 28, '#eca0be', 4, True, ' id="rail"'),
                 path('M2 24 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 q7.3 8 14.6 0 V30 H2 Z', '#f7f1e4', 1),
                 light(8, 5, 100, 5, '#eca0be', 2.5)]
        return back, front
    # a padded bed: a tall tufted headboard, a low footboard and drawers in the base
    c = '#4a5aa8'
    back = [path('M146 118 V20 Q146 4 162 4 Q178 4 178 20 V118 Z', c, True, ' id="headboard"')]
    for y in (20, 40, 60, 80):
        back += [circle(156, y, 1.6, shade(c, 0.35), False), circle(168, y + 10, 1.6, shade(c, 0.35), False)]
    back += [rect(4, 66, 22, 52, c, 10, True, ' id="footboard"'), rect(12, 60, 142, 26, '#f6f4f0', 8, True, ' id="mattress"'),
             rect(118, 46, 36, 20, '#f5c451', 8, True, ' id="pillow"'), light(150, 8, 6, 50, c, 3)]
    front = [rect(2, 2, 176, 40, '#3a3a44', 6, True, ' id="rail"'), rect(12, 10, 72, 26, '#5c5c68', 3, True), rect(96, 10, 72, 26, '#5c5c68', 3, True),
             rect(38, 21, 20, 4, '#c9ced6', 2, 1), rect(122, 21, 20, 4, '#c9ced6', 2, 1), light(6, 4, 90, 3, '#3a3a44')]
    return back, front


def desk_set(v):
    if v == 2:
        # a white writing desk on tapered legs with a shelf riser at the back
        c = '#f7f3ea'
        desk = [path('M10 14 L14 72 H19 L17 14 Z', '#c29a6b'), path('M140 14 L136 72 H131 L133 14 Z', '#c29a6b'),
                rect(2, 10, 146, 8, c, 3, True, ' id="top"'), rect(90, 18, 50, 14, c, 2, True, ' id="drawers"'),
                rect(110, 23, 10, 3, '#c29a6b', 1.5, 1), rect(96, 0, 4, 11, c, 1), rect(140, 0, 4, 11, c, 1), rect(94, 0, 52, 4, c, 2),
                light(6, 11.5, 80, 3, c)]
        chair = [path('M10 56 V10 Q10 2 23 2 Q36 2 36 10 V56', 'none', False, ' stroke="%s" stroke-width="4"' % INK),
                 path('M10 56 V10 Q10 2 23 2 Q36 2 36 10 V56', 'none', False, ' stroke="%s" stroke-width="2"' % '#c29a6b'),
                 rect(14, 12, 18, 8, '#5ac26e', 3), rect(4, 62, 38, 9, '#5ac26e', 4, True, ' id="seat"'),
                 path('M8 71 L6 98 H10 L13 71 Z', '#c29a6b'), path('M38 71 L40 98 H36 L33 71 Z', '#c29a6b')]
        return desk, chair
    # a metal-framed desk with an open cubby shelf and an office chair on a star base
    m = '#3a3a44'
    desk = [rect(2, 2, 146, 8, '#8a5a34', 2, True, ' id="top"'), light(5, 3.5, 90, 2.5, '#8a5a34'),
            path('M8 10 H14 V72 H8 Z M8 40 H96', m), rect(8, 10, 5, 62, m, 1), rect(96, 10, 48, 62, '#8a5a34', 3, True, ' id="drawers"'),
            rect(100, 14, 40, 24, '#5a3a22', 2, True), rect(100, 44, 40, 24, '#5a3a22', 2, True),
            rect(104, 22, 8, 16, '#e0453a', 1, 1), rect(113, 25, 7, 13, '#3c8fe0', 1, 1), rect(106, 60, 28, 8, '#ffd75a', 1, 1)]
    chair = [rect(8, 2, 30, 46, '#3c8fe0', 12, True, ' id="backrest"'), light(12, 6, 10, 18, '#3c8fe0', 4), rect(20, 48, 6, 18, m, 2),
             rect(4, 62, 38, 10, '#3c8fe0', 5, True, ' id="seat"'), rect(21, 72, 4, 16, m, 1.5),
             path('M6 92 L23 86 L40 92', 'none', False, ' stroke="%s" stroke-width="3.5" stroke-linecap="round"' % m),
             circle(6, 95, 3, m), circle(40, 95, 3, m), circle(23, 95, 3, m)]
    return desk, chair


def wardrobe_set(v):
    if v == 2:
        # a white wardrobe with a crown, bun feet and doors with mirrors
        c = '#f7f3ea'
        frame = [ellipse(10, 182, 6, 4, '#c29a6b'), ellipse(102, 182, 6, 4, '#c29a6b'),
                 path('M8 10H104A6 6 0 0 1 110 16V180H100V22H12V180H2V16A6 6 0 0 1 8 10Z', c),
                 rect(0, 2, 112, 10, '#c29a6b', 3), rect(2, 170, 108, 10, c, 3), light(6, 14, 3, 50, c)]
        door_l = [rect(1, 1, 46, 158, c, 4, True, ' id="door"'), rect(7, 14, 30, 110, '#cfe8f2', 14, True), stroke('M12 40 L24 26 M14 64 L30 46', '#ffffff', 3),
                  circle(41, 84, 2.5, '#e6b040', 1)]
        door_r = [rect(1, 1, 46, 158, c, 4, True, ' id="door"'), rect(11, 14, 30, 110, '#cfe8f2', 14, True), stroke('M16 40 L28 26 M18 64 L34 46', '#ffffff', 3),
                  circle(7, 84, 2.5, '#e6b040', 1)]
        return frame, door_l, door_r
    # a dark armoire: an arched cornice and louvred doors
    wood = '#5a3a22'
    frame = [path('M2 184 V22 Q2 2 56 2 Q110 2 110 22 V184 H100 V22 H12 V184 Z', wood), rect(2, 172, 108, 12, wood, 3),
             rect(4, 184, 10, 2, INK, 0, False), rect(98, 184, 10, 2, INK, 0, False), circle(56, 9, 3, '#e6b040', 1)]
    def door(knob_x):
        out = [rect(1, 1, 46, 158, '#8a5a34', 4, True, ' id="door"')]
        for y in range(10, 70, 6):
            out.append(rect(7, y, 34, 3, shade('#8a5a34', 0.25), 1, False))
        out.append(rect(7, 84, 34, 66, shade('#8a5a34', 0.1), 3, True))
        out.append(rect(knob_x - 1.5, 72, 3, 14, '#e6b040', 1.5, 1))
        return out
    return frame, door(40), door(8)


def toy(v):
    if v == 2:
        # a toy rabbit with long ears
        c = '#f7f1e4'
        return [ellipse(10, 7, 3, 7, c), ellipse(20, 7, 3, 7, c), ellipse(10, 8, 1.4, 4.5, '#eca0be', False), ellipse(20, 8, 1.4, 4.5, '#eca0be', False),
                ellipse(15, 23, 9, 8.5, c), ellipse(15, 15, 7, 6, c), circle(12.5, 14, 1.1, INK, False), circle(17.5, 14, 1.1, INK, False),
                ellipse(15, 17, 1.4, 1, '#eca0be', False), ellipse(15, 25, 4.5, 4.5, '#eca0be', False), circle(7, 28, 3, c), circle(23, 28, 3, c)]
    # a wooden pull duck on wheels
    c = '#f5c451'
    return [ellipse(14, 20, 12, 7.5, c), circle(22, 10, 6, c), path('M27 9 L31 11 L27 13 Z', '#e07832'), circle(23, 9, 1.1, INK, False),
            path('M4 16 Q10 10 16 16 Q10 22 4 16 Z', shade(c, 0.15), False), rect(4, 24, 20, 3, '#a97f52', 1.5, 1),
            circle(8, 28, 3.4, '#e0453a'), circle(20, 28, 3.4, '#e0453a'), circle(8, 28, 1, INK, False), circle(20, 28, 1, INK, False)]


def lamp(v):
    if v == 2:
        # a round globe lamp on a turned wooden foot
        return [path('M9 55 Q9 48 17 48 Q25 48 25 55 Z', '#a0683c'), rect(15.5, 30, 3, 19, '#a0683c', 1), circle(17, 30, 2.5, '#a0683c'),
                circle(17, 16, 14, '#8fd0f2'), ellipse(12, 11, 4.5, 3, '#ffffff', False), rect(13, 28, 8, 3, '#c9ced6', 1, 1)]
    # a bent-arm desk lamp with a cone shade
    m = '#3a3a44'
    return [rect(7, 50, 20, 5, m, 2), path('M14 50 L10 30 L22 14', 'none', False, ' stroke="%s" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"' % INK),
            path('M14 50 L10 30 L22 14', 'none', False, ' stroke="%s" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"' % '#e0453a'),
            circle(10, 30, 2.2, '#e0453a'), path('M16 8 L28 4 L33 22 Q24 26 16 20 Z', '#e0453a'), light(18, 8, 4, 8, '#e0453a')]


def bdr_clock(v):
    if v == 2:
        # a round-ended alarm clock with two bells on top
        c = '#5ac26e'
        return [circle(8, 5, 4, '#e6b040'), circle(38, 5, 4, '#e6b040'), rect(1, 4, 44, 19, c, 9.5), rect(5, 6, 36, 14, '#1e1c22', 6, False),
                path('M10 23 L7 26 M36 23 L39 26', 'none', False, ' stroke="%s" stroke-width="2.5" stroke-linecap="round"' % INK)]
    # a flat wooden block clock with a slanted face
    wood = '#c29a6b'
    return [path('M1 25 L6 1 H40 L45 25 Z', wood), rect(7, 4, 32, 16, '#1e1c22', 2, False), rect(8, 21.5, 30, 2, shade(wood, 0.25), 1, False),
            light(9, 2, 14, 1.5, wood, 0.75)]


def bdr_shelf_3():
    c = '#f7f3ea'
    shelf = [rect(1, 1, 90, 6, c, 3), path('M8 7 Q8 13 16 13 H20 V7 Z', c), path('M84 7 Q84 13 76 13 H72 V7 Z', c), light(4, 2, 30, 1.6, c, 0.8)]
    books3 = [rect(2, 17, 22, 6, '#3c8fe0', 1.5, 1), rect(4, 23, 20, 6, '#eb6f9a', 1.5, 1), rect(3, 11, 18, 6, '#ffd75a', 1.5, 1),
              rect(28, 5, 8, 24, '#5ac26e', 1.5, 1), rect(37, 9, 7, 20, '#8c50be', 1.5, 1), rect(45, 2, 3, 27, '#e0453a', 1, 1)]
    return shelf, books3


BT, BD, LC = 'images/home/bathroom/', 'images/home/bedroom/', 'images/home/livingroom/'


def pair_jobs():
    jobs = []
    for v in (2, 3):
        cab, door = mirror_set(v)
        jobs.append(('bathroom_mirror', v, BT, {'bth_mirror_cabinet_%d' % v: svg(64, 84, 'mirror cabinet %d' % v, cab),
                                                'bth_mirror_%d' % v: svg(64, 84, 'mirror %d' % v, door)},
                     {('image',): 'bth_mirror_cabinet_%d' % v, ('door', 'closed'): 'bth_mirror_%d' % v}))
        cab, door = med_cabinet_set(v)
        jobs.append(('bathroom_med_cabinet', v, BT, {'bth_cabinet_%d' % v: svg(60, 70, 'medicine cabinet %d' % v, cab),
                                                     'bth_cabinet_%d_door' % v: svg(54, 64, 'medicine cabinet door %d' % v, door)},
                     {('image',): 'bth_cabinet_%d' % v, ('door', 'closed'): 'bth_cabinet_%d_door' % v}))
        body, door = washer_set(v)
        jobs.append(('bathroom_washer', v, BT, {'bth_washer_%d' % v: svg(90, 100, 'washing machine %d' % v, body),
                                                'bth_washer_%d_door' % v: svg(58, 58, 'washing machine door %d' % v, door)},
                     {('image',): 'bth_washer_%d' % v, ('door', 'closed'): 'bth_washer_%d_door' % v}))
        toilet, front, cover, closed = toilet_set(v)
        t = BT + 'toilet/'
        jobs.append(('bathroom_toilet', v, t, {'bth_toilet_%d' % v: svg(76, 62, 'toilet %d' % v, toilet), 'bth_toilet_%d_front' % v: svg(76, 50, 'toilet front %d' % v, front),
                                               'bth_toilet_%d_cover' % v: svg(56, 62, 'toilet lid %d' % v, cover),
                                               'bth_toilet_%d_cover_closed' % v: svg(78, 16, 'toilet lid shut %d' % v, closed)},
                     {('toilet',): 'bth_toilet_%d' % v, ('toilet_front',): 'bth_toilet_%d_front' % v, ('cover',): 'bth_toilet_%d_cover' % v,
                      ('cover_closed',): 'bth_toilet_%d_cover_closed' % v}))
        body, front = bath_set(v)
        jobs.append(('bathroom_bath', v, BT + 'shower/', {'bth_bath_%d' % v: svg(170, 300, 'shower bath %d' % v, body),
                                                          'bth_bath_%d_front' % v: svg(170, 34, 'shower bath front %d' % v, front)},
                     {('image',): 'bth_bath_%d' % v, ('image_f',): 'bth_bath_%d_front' % v}))
        jobs.append(('bathroom_shelf', v, BT + 'accessories/', {'bath_shelf_board_%d' % v: svg(34, 6, 'bathroom shelf board %d' % v, bath_shelf(v))}, {}))
        for item, kind in (('kitchen_table', 'kit'), ('bathroom_table', 'bath')):
            jobs.append((item, v, 'images/home/kitchen/table/', table_set(v, kind),
                         {('image',): '%s_table_%d' % (kind, v), ('chair_1',): '%s_chair_%d' % (kind, v), ('chair_2',): '%s_chair_%d' % (kind, v)}))
        jobs.append(('kitchen_clock', v, 'images/home/kitchen/clock/', {'kit_clock_%d' % v: svg(40, 40, 'kitchen wall clock %d' % v, kit_clock(v))}, {}))
        closed, opened = door_set(v)
        jobs.append(('doors', v, 'images/home/doors/', {'door_%d_closed' % v: svg(80, 256, 'room door %d, shut' % v, closed),
                                                        'door_%d_opened' % v: svg(108, 235, 'room door %d, open' % v, opened)}, {}))
        frame, blind = window_set(v)
        jobs.append(('window', v, BD + 'window/', {'bdr_window_frame_%d' % v: svg(150, 112, 'bedroom window frame %d' % v, frame),
                                                   'bdr_window_blind_%d' % v: svg(129, 93, 'bedroom window blind %d' % v, blind)}, {}))
        jobs.append(('livingroom_fireplace', v, LC + 'fireplace/', {'living_fireplace_%d' % v: svg(170, 134, 'fireplace mantel and frame %d' % v, fireplace_front(v))}, {}))
        back, front = rocking_chair(v)
        jobs.append(('livingroom_rocking_chair', v, LC + 'chair/', {'lvr_rocking_chair_back_%d' % v: svg(60, 120, 'rocking chair back %d' % v, back),
                                                                   'lvr_rocking_chair_front_%d' % v: svg(125, 73, 'rocking chair seat, arms and rockers %d' % v, front)}, {}))
        jobs.append(('livingroom_hifi', v, LC + 'hifi/', {'lvr_hifi_%d' % v: svg(56, 26, 'radio %d' % v, hifi(v))}, {}))
        jobs.append(('livingroom_speaker', v, LC + 'speaker/', {'lvr_speaker_%d' % v: svg(32, 56, 'wall speaker %d' % v, speaker(v))}, {}))
        jobs.append(('livingroom_tv', v, LC + 'lcd/', {'living_tv_frame_%d' % v: svg(110, 86, 'television frame %d' % v, tv_frame(v))}, {}))
        jobs.append(('livingroom_birdstand', v, LC, {'lvr_birdstand_%d' % v: svg(60, 90, 'bird stand %d' % v, birdstand(v))}, {('image',): 'lvr_birdstand_%d' % v}))
        jobs.append(('carpet', v, LC, {'lvr_carpet_%d' % v: svg(300, 50, 'carpet %d' % v, carpet(v))}, {('image',): 'lvr_carpet_%d' % v}))
        jobs.append(('bedroom_blanket', v, BD, {'bdr_blanket_%d' % v: svg(130, 40, 'blanket %d' % v, blanket(v))}, {('image',): 'bdr_blanket_%d' % v}))
        back, front = bed_set(v)
        jobs.append(('bedroom_bed', v, BD, {'bdr_bed_back_%d' % v: svg(180, 120, 'bed %d: headboard, footboard, mattress and pillow' % v, back),
                                            'bdr_bed_front_%d' % v: svg(180, 44, 'bed %d: front rail and legs' % v, front)},
                     {('back',): 'bdr_bed_back_%d' % v, ('front',): 'bdr_bed_front_%d' % v}))
        desk, chair = desk_set(v)
        jobs.append(('bedroom_desk', v, BD, {'bdr_desk_%d' % v: svg(150, 74, 'desk %d' % v, desk), 'bdr_chair_%d' % v: svg(46, 100, 'desk chair %d' % v, chair)},
                     {('image',): 'bdr_desk_%d' % v, ('chair',): 'bdr_chair_%d' % v}))
        frame, dl, dr = wardrobe_set(v)
        jobs.append(('bedroom_wardrobe', v, BD, {'bdr_wardrobe_frame_%d' % v: svg(112, 186, 'wardrobe frame %d' % v, frame),
                                                 'bdr_wardrobe_door_%d' % v: svg(48, 160, 'left wardrobe door %d' % v, dl),
                                                 'bdr_wardrobe_door_r_%d' % v: svg(48, 160, 'right wardrobe door %d' % v, dr)},
                     {('frame',): 'bdr_wardrobe_frame_%d' % v, ('door_left',): 'bdr_wardrobe_door_%d' % v, ('door_right',): 'bdr_wardrobe_door_r_%d' % v}))
        jobs.append(('bedroom_toy', v, BD, {'bdr_toy_%d' % v: svg(30, 32, 'toy %d' % v, toy(v))}, {('image',): 'bdr_toy_%d' % v}))
        jobs.append(('bedroom_lamp', v, BD + 'lamp/', {'bdr_lamp_%d' % v: svg(34, 56, 'bedside lamp %d' % v, lamp(v))}, {}))
        jobs.append(('bedroom_clock', v, BD + 'clock/', {'bdr_clock_%d' % v: svg(46, 26, 'bedside clock %d' % v, bdr_clock(v))}, {}))
    top, side = curtain_3()
    jobs.append(('curtain', 3, BD + 'curtain/', {'bdr_curtain_top_3': svg(180, 30, 'curtain valance 3', top), 'bdr_curtain_side_3': svg(40, 130, 'curtain cloth 3', side)}, {}))
    shelf, books3 = bdr_shelf_3()
    jobs.append(('bedroom_shelf', 3, BD + 'shelf/', {'bdr_shelf_3': svg(92, 14, 'wall shelf 3', shelf), 'bdr_shelf_books_3': svg(50, 30, 'books lying and standing 3', books3)}, {}))
    return jobs


# ---- floors and wall tiles: each bought one its own pattern ----
# A floor picture is a 64 by 64 tile the room repeats, so every pattern wraps at its edges.
# grout: the lines between; tile: the tiles' colour; the lights are the tile mixed with white.

def wrap(parts_at):
    """The shapes drawn by parts_at(dx, dy) at the tile and its eight neighbours, for a seamless
    tile."""
    out = []
    for dx in (-64, 0, 64):
        for dy in (-64, 0, 64):
            out += parts_at(dx, dy)
    return out


def pattern(kind, grout, tile):
    lt = mix_white(tile, 0.3)
    out = [rect(0, 0, 64, 64, grout, 0, False)]
    if kind == 'penny':
        # round penny tiles in offset rows
        def at(dx, dy):
            o = []
            for r in range(4):
                for c in range(4):
                    x = c * 16 + (8 if r % 2 else 0) + 8 + dx
                    y = r * 16 + 8 + dy
                    o.append(circle(x, y, 6.6, tile, False))
            return o
        out += wrap(at)
    elif kind == 'diamond':
        # tiles set on the diagonal
        def at(dx, dy):
            o = []
            for r in range(2):
                for c in range(2):
                    cx, cy = c * 32 + 16 + dx, r * 32 + 16 + dy
                    for ox, oy in ((0, 0), (16, 16)):
                        x, y = cx + ox, cy + oy
                        o.append(path('M%s %s L%s %s L%s %s L%s %s Z' % (n(x), n(y - 14.5), n(x + 14.5), n(y), n(x), n(y + 14.5), n(x - 14.5), n(y)), tile, False))
            return o
        out += wrap(at)
        out += [path('M16 4 L26 14 L24 16 L14 6 Z', lt, False)]
    elif kind == 'subway':
        # long tiles in courses, every other course half a tile along
        for r in range(4):
            off = 16 if r % 2 else 0
            for c in range(-1, 3):
                x = c * 32 + off
                x0, x1 = max(x + 1, 0), min(x + 31, 64)
                if x1 > x0:
                    out.append(rect(x0, r * 16 + 1, x1 - x0, 14, tile, 1.5 if x0 > 0 and x1 < 64 else 0, False))
            out.append(rect(max(off + 3, 3), r * 16 + 3, 16, 2.5, lt, 1, False))
    elif kind == 'octagon':
        # octagons with small square insets between them
        for cx, cy in ((16, 16), (48, 16), (16, 48), (48, 48)):
            d = 'M%s %s' % (n(cx - 6), n(cy - 15))
            pts = [(cx + 6, cy - 15), (cx + 15, cy - 6), (cx + 15, cy + 6), (cx + 6, cy + 15), (cx - 6, cy + 15), (cx - 15, cy + 6), (cx - 15, cy - 6)]
            d += ''.join(' L%s %s' % (n(x), n(y)) for x, y in pts) + ' Z'
            out.append(path(d, tile, False))
            out.append(rect(cx - 8, cy - 12, 10, 2.5, lt, 1, False))
        for cx, cy in ((0, 0), (32, 0), (64, 0), (0, 32), (32, 32), (64, 32), (0, 64), (32, 64), (64, 64)):
            out.append(path('M%s %s L%s %s L%s %s L%s %s Z' % (n(cx), n(cy - 5), n(cx + 5), n(cy), n(cx), n(cy + 5), n(cx - 5), n(cy)), shade(grout, 0.25), False))
    elif kind == 'basket':
        # pairs of tiles laid crosswise in turn
        for r in range(2):
            for c in range(2):
                x, y = c * 32, r * 32
                if (r + c) % 2 == 0:
                    out += [rect(x + 1, y + 1, 30, 14, tile, 1.5, False), rect(x + 1, y + 17, 30, 14, tile, 1.5, False)]
                else:
                    out += [rect(x + 1, y + 1, 14, 30, tile, 1.5, False), rect(x + 17, y + 1, 14, 30, tile, 1.5, False)]
        out.append(rect(4, 3, 18, 2.5, lt, 1, False))
    elif kind == 'scales':
        # fish scales: rows of round-bottomed tiles, each row half a tile along
        def at(dx, dy):
            o = []
            for r in range(4):
                for c in range(2):
                    x = c * 32 + (16 if r % 2 else 0) + dx
                    y = r * 16 + dy
                    o.append(circle(x, y, 15.5, tile, False).replace('/>', ' stroke="%s" stroke-width="1.5"/>' % grout))
                    o.append(path('M%s %s A10 10 0 0 1 %s %s' % (n(x - 9), n(y - 3), n(x + 9), n(y - 3)), 'none', False,
                                  ' stroke="%s" stroke-width="1.5"' % lt))
            return o
        out += wrap(at)
    elif kind == 'parquet':
        # blocks of three short boards, crosswise in turn
        out[0] = rect(0, 0, 64, 64, tile, 0, False)
        for r in range(2):
            for c in range(2):
                x, y = c * 32, r * 32
                out.append(rect(x, y, 32, 32, 'none', 0, False, ' stroke="%s" stroke-width="1.5"' % grout))
                for i in (1, 2):
                    if (r + c) % 2 == 0:
                        out.append(rect(x, y + i * 32 / 3 - 0.5, 32, 1, grout, 0, False))
                    else:
                        out.append(rect(x + i * 32 / 3 - 0.5, y, 1, 32, grout, 0, False))
        out.append(rect(2, 2, 28, 2, lt, 1, False))
    elif kind == 'narrow':
        # narrow boards, their joints staggered, with nail heads
        out[0] = rect(0, 0, 64, 64, tile, 0, False)
        for r in range(4):
            y = r * 16
            out.append(rect(0, y + 15, 64, 1.2, grout, 0, False))
            j = (r * 23) % 64
            out.append(rect(j, y, 1.2, 15, grout, 0, False))
            out += [circle((j + 4) % 64, y + 4, 0.9, grout, False), circle((j + 4) % 64, y + 11, 0.9, grout, False)]
            out.append(stroke('M%s %s Q%s %s %s %s' % (n((j + 12) % 40), n(y + 7), n((j + 12) % 40 + 10), n(y + 5), n((j + 12) % 40 + 22), n(y + 8)), shade(tile, 0.12), 1))
    elif kind == 'stone':
        # large flagstones of two sizes
        out += [rect(1, 1, 38, 30, tile, 3, False), rect(41, 1, 22, 30, tile, 3, False), rect(1, 33, 22, 30, tile, 3, False), rect(25, 33, 38, 30, tile, 3, False),
                rect(4, 4, 20, 3, lt, 1.5, False), rect(28, 36, 20, 3, lt, 1.5, False)]
    elif kind == 'mosaic':
        # small squares, a few in a darker tone
        for r in range(8):
            for c in range(8):
                k = (r * 5 + c * 3) % 7
                out.append(rect(c * 8 + 0.75, r * 8 + 0.75, 6.5, 6.5, shade(tile, 0.1) if k == 0 else tile, 1, False))
    return out


# (picture, pattern, grout, tile): the bought floors and tiles whose drawing repeated another's
FLOORS = [
    ('images/home/floor/bath_floor_2', 'penny', '#d5b678', '#e9d9b8'),
    ('images/home/floor/bath_floor_3', 'diamond', '#7ecb9b', '#b9e3c9'),
    ('images/home/floor/bath_floor_4', 'octagon', '#e07b86', '#f1c2c7'),
    ('images/home/floor/bath_floor_5', 'subway', '#9ba1ae', '#c9ccd3'),
    ('images/home/floor/bath_floor_7', 'scales', '#a07ecf', '#cdbbe6'),
    ('images/home/floor/bath_floor_10', 'basket', '#45536b', '#6f81a1'),
    ('images/home/floor/kit_floor_3', 'stone', '#5c6772', '#7d8a96'),
    ('images/home/floor/lvr_floor_2', 'parquet', '#7e5f3d', '#a97f52'),
    ('images/home/floor/lvr_floor_3', 'narrow', '#bd8646', '#d4b086'),
    ('images/home/floor/bdr_floor_2', 'parquet', '#7d4737', '#a8604a'),
    ('images/home/floor/bdr_floor_3', 'stone', '#868690', '#b7b7bd'),
    ('images/home/kitchen/kit_wall_tiles_2', 'subway', '#9dd4ee', '#e8f5fb'),
    ('images/home/kitchen/kit_wall_tiles_3', 'mosaic', '#c4c4c4', '#f0f0f0'),
]


def floor_jobs():
    jobs = []
    for pic, kind, grout, tile in FLOORS:
        folder, stem = pic.rsplit('/', 1)
        jobs.append(('', 0, folder + '/', {stem: svg(64, 64, '%s, %s tiles' % (stem.replace('_', ' '), kind), pattern(kind, grout, tile))}, {}))
    return jobs


GROUPS = {'kitchen': kitchen_jobs, 'bathroom_sink': bathroom_sink_jobs, 'bookshelf': bookshelf_jobs, 'pairs': pair_jobs, 'floors': floor_jobs}


def set_image(row, keys, image):
    """Points the row's picture at keys to image; a row without that picture is left as it is."""
    o = row
    for k in keys:
        if not isinstance(o, dict) or k not in o:
            return False
        o = o[k]
    o['image'] = image
    return True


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
    ap.add_argument('--check', action='store_true', help='write nothing: the drawings and the rows on disk must be the ones made here')
    args = ap.parse_args()
    groups = args.only.split(',') if args.only else list(GROUPS)
    art = os.path.join(args.root, 'assets/art')
    table_path = os.path.join(args.root, 'assets/data/home_lib_inventory_def.json')
    text = open(table_path, encoding='utf-8').read()
    table = json.loads(text)
    made = {}
    for g in groups:
        for item, v, folder, files, roles in GROUPS[g]():
            unused = set()
            if roles:
                row = table[item][v - 1]
                drop_tints(row)
                unused = {stem for keys, stem in roles.items() if not set_image(row, keys, folder + stem + '.png')}
            for stem, body in files.items():
                if stem not in unused:
                    made[os.path.join(art, folder, stem + '.svg')] = body
    # the catalogue's furniture lists come first and are written in the standard layout; the
    # hand-laid rest of the file is kept as it is
    cut = '\n "house_colors_roof_def"'
    head = json.dumps(table, indent=1, ensure_ascii=False)
    if args.table or args.check:
        made[table_path] = head[:head.index(cut)] + text[text.index(cut):]
    if args.check:
        stale = [p for p, body in sorted(made.items()) if not os.path.exists(p) or open(p, encoding='utf-8').read() != body]
        for p in stale:
            print('not as generated: ' + os.path.relpath(p, args.root))
        print('furniture_art: %d files, %d not as generated' % (len(made), len(stale)))
        sys.exit(1 if stale else 0)
    for p, body in made.items():
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, 'w', encoding='utf-8') as f:
            f.write(body)


if __name__ == '__main__':
    main()
