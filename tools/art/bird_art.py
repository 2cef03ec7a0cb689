#!/usr/bin/env python3
"""Draws the parts of the land's wild birds' skeleton in the house style.

    python3 tools/art/bird_art.py

Writes assets/art/images/outside/pigeon/<kind>_<part>.svg for the six kinds and the parts of
tools/clip/pigeon_gen.py, each at its attachment's size in skeleton units, facing left. The
drawings are committed; rerun this after changing a size there.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, 'assets', 'art', 'images', 'outside', 'pigeon')
INK = '#322018'
LINE = 5

sys.path.insert(0, os.path.join(ROOT, 'tools', 'clip'))
import pigeon_gen as gen  # noqa: E402

# Colours by kind: body, belly, wing, tail, head, face, beak, legs, eye.
COLOURS = {
    'pigeon': dict(body='#96969c', belly='#96969c', wing='#788caa', tail='#788caa', head='#96969c', face=None,
                   beak='#5a4636', legs='#eca0be', eye='#e07832', neck='#5fae48'),
    'sparrow': dict(body='#a0683c', belly='#ceba96', wing='#68422a', tail='#68422a', head='#a0683c', face='#ceba96',
                    beak='#5a4636', legs='#dea45c', eye=INK),
    'tit': dict(body='#ffd75a', belly='#ffd75a', wing='#3c82dc', tail='#3c82dc', head='#3c82dc', face='#f6f4f0',
                beak=INK, legs='#78828c', eye=INK),
    'seagull': dict(body='#f6f4f0', belly='#f6f4f0', wing='#96969c', tail='#f6f4f0', head='#f6f4f0', face=None,
                    beak='#ffd75a', legs='#e6a028', eye=INK, tip='#403a3a'),
    'crow': dict(body='#403a3a', belly='#403a3a', wing='#322018', tail='#322018', head='#403a3a', face=None,
                 beak='#68626a', legs=INK, eye='#f6f4f0'),
    'bat': dict(body='#5a4636', belly='#68422a', wing='#403a3a', tail=None, head='#5a4636', face=None,
                beak=None, legs='#403a3a', eye='#f8f09a', ear='#eca0be'),
}
TITLES = {'body': 'body', 'head': 'head', 'wing': 'wing', 'tail': 'tail', 'leg': 'leg'}


def light(colour):
    """The colour mixed a third of the way to white (the house style's light)."""
    c = colour.lstrip('#')
    rgb = [int(c[i:i + 2], 16) for i in (0, 2, 4)]
    return '#' + ''.join('%02x' % round(v + (255 - v) * 0.35) for v in rgb)


def f(v):
    return ('%.1f' % v).rstrip('0').rstrip('.')


def svg(w, h, title, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n<title>%s</title>\n%s</svg>\n'
            % (f(w), f(h), f(w), f(h), title, body))


def outline(fill):
    return 'fill="%s" stroke="%s" stroke-width="%d" stroke-linejoin="round"' % (fill, INK, LINE)


def draw_body(kind, c, w, h):
    rx, ry = w / 2 - 3, h / 2 - 3
    out = '<ellipse id="body" cx="%s" cy="%s" rx="%s" ry="%s" %s/>\n' % (f(w / 2), f(h / 2), f(rx), f(ry), outline(c['body']))
    if c['belly'] != c['body']:
        out += '<path d="M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" fill="%s"/>\n' % (
            f(6), f(h / 2), f(8), f(h - 5), f(w * 0.45), f(h - 4), f(w * 0.62), f(h - 6),
            f(w * 0.45), f(h * 0.62), f(w * 0.2), f(h * 0.5), f(6), f(h / 2), c['belly'])
    out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>\n' % (
        f(w * 0.32), f(h * 0.3), f(w * 0.14), f(h * 0.1), light(c['body']))
    return out


def draw_head(kind, c, w, h):
    if kind == 'bat':
        cx, cy, r = w / 2 + 2, h * 0.62, min(w, h * 0.7) / 2 - 4
        ears = ''
        for ex in (cx - r * 0.7, cx + r * 0.35):
            ears += '<path d="M%s %s L%s %s L%s %s Z" %s/>\n' % (
                f(ex - 5), f(cy - r * 0.6), f(ex + 1), f(3), f(ex + 8), f(cy - r * 0.7), outline(c['head']))
            ears += '<path d="M%s %s L%s %s L%s %s Z" fill="%s"/>\n' % (
                f(ex - 1), f(cy - r * 0.75), f(ex + 1.5), f(9), f(ex + 4), f(cy - r * 0.8), c['ear'])
        out = ears + '<circle id="head" cx="%s" cy="%s" r="%s" %s/>\n' % (f(cx), f(cy), f(r), outline(c['head']))
        out += '<circle cx="%s" cy="%s" r="%s" fill="%s"/>\n' % (f(cx - r * 0.35), f(cy - r * 0.35), f(r * 0.3), light(c['head']))
        for ex in (cx - r * 0.55, cx + r * 0.05):
            out += '<circle cx="%s" cy="%s" r="3" fill="%s"/>\n' % (f(ex), f(cy - 1), c['eye'])
        out += '<path d="M%s %s l2 4 l2 -4" fill="#ffffff" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>\n' % (
            f(cx - r * 0.45), f(cy + r * 0.45), INK)
        return out
    big = kind == 'crow'
    cx, cy = w / 2 + (4 if big else 2), h / 2 + 1
    r = min(w - (8 if big else 0), h) / 2 - 4
    bl = 17 if big else (15 if kind == "seagull" else 12)  # beak length
    bx = cx - r + 2
    beak = '<path d="M%s %s L%s %s L%s %s Z" %s/>\n' % (
        f(bx), f(cy - 5), f(bx - bl), f(cy + 1), f(bx), f(cy + 5), outline(c['beak']))
    if kind == 'seagull':
        beak += '<circle cx="%s" cy="%s" r="1.8" fill="#e0453a"/>\n' % (f(bx - bl * 0.45), f(cy + 2))
    out = beak + '<circle id="head" cx="%s" cy="%s" r="%s" %s/>\n' % (f(cx), f(cy), f(r), outline(c['head']))
    if c.get('face'):
        out += '<path d="M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" fill="%s"/>\n' % (
            f(cx - r + 3), f(cy + 1), f(cx - r + 4), f(cy + r - 2), f(cx + r * 0.5), f(cy + r - 2), f(cx + r * 0.6), f(cy + 2),
            f(cx + r * 0.2), f(cy - 1), f(cx - r * 0.4), f(cy - 1), f(cx - r + 3), f(cy + 1), c['face'])
    if kind == 'tit':
        out += '<path d="M%s %s L%s %s" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>\n' % (
            f(cx - r + 3), f(cy - 1), f(cx + r * 0.5), f(cy + 1), INK)
    if kind == 'pigeon':
        out += '<path d="M%s %s C%s %s %s %s %s %s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n' % (
            f(cx - r * 0.2), f(cy + r - 2), f(cx + r * 0.3), f(cy + r * 0.6), f(cx + r * 0.7), f(cy + r * 0.3), f(cx + r - 1), f(cy),
            c['neck'])
    out += '<circle cx="%s" cy="%s" r="%s" fill="%s"/>\n' % (f(cx - r * 0.1), f(cy - r * 0.5), f(r * 0.22), light(c['head']))
    ex, ey = cx - r * 0.45, cy - r * 0.2
    if c['eye'] != INK:
        out += '<circle cx="%s" cy="%s" r="3.2" fill="%s"/>\n' % (f(ex), f(ey), c['eye'])
        out += '<circle cx="%s" cy="%s" r="1.6" fill="%s"/>\n' % (f(ex - 0.5), f(ey), INK)
    else:
        out += '<circle cx="%s" cy="%s" r="2.6" fill="%s"/>\n' % (f(ex), f(ey), INK)
    return out


def draw_wing(kind, c, w, h):
    if kind == 'bat':
        top = 5
        d = 'M4 %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s 4 %s Z' % (
            f(top + 4), f(w * 0.55), f(top), f(w - 3), f(top + 3),
            f(w * 0.8), f(h * 0.55), f(w * 0.72), f(h - 4),
            f(w * 0.55), f(h * 0.6), f(w * 0.42), f(h - 5),
            f(w * 0.25), f(h * 0.6), f(top + 12))
        out = '<path id="wing" d="%s" %s/>\n' % (d, outline(c['wing']))
        for tx, ty in ((w * 0.72, h - 6), (w * 0.42, h - 7)):
            out += '<path d="M%s %s L%s %s" stroke="%s" stroke-width="2" stroke-linecap="round"/>\n' % (
                f(w * 0.5), f(top + 2), f(tx), f(ty), c['body'])
        out += '<path d="M8 %s L%s %s" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>\n' % (
            f(top + 5), f(w * 0.5), f(top + 2), light(c['wing']))
        return out
    d = 'M4 %s C4 3 %s 2 %s %s C%s %s 10 %s 4 %s Z' % (
        f(h / 2), f(w * 0.5), f(w - 3), f(h * 0.62), f(w * 0.6), f(h - 3), f(h - 3), f(h / 2))
    out = '<path id="wing" d="%s" %s/>\n' % (d, outline(c['wing']))
    if c.get('tip'):
        out += '<path d="M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" fill="%s"/>\n' % (
            f(w * 0.72), f(h * 0.3), f(w * 0.85), f(h * 0.38), f(w - 6), f(h * 0.5), f(w - 5), f(h * 0.62),
            f(w * 0.85), f(h * 0.7), f(w * 0.75), f(h * 0.72), f(w * 0.72), f(h * 0.3), c['tip'])
    for i in range(3):
        x0 = w * (0.35 + 0.15 * i)
        out += '<path d="M%s %s l7 3" stroke="%s" stroke-width="2" stroke-linecap="round"/>\n' % (
            f(x0), f(h * 0.45 + i), light(c['wing']))
    out += '<ellipse cx="%s" cy="%s" rx="%s" ry="3" fill="%s"/>\n' % (f(w * 0.25), f(h * 0.32), f(w * 0.1), light(c['wing']))
    return out


def draw_tail(kind, c, w, h):
    d = 'M3 %s L%s 3 Q%s %s %s %s Z' % (f(h / 2), f(w - 4), f(w - 1), f(h / 2), f(w - 4), f(h - 3))
    out = '<path id="tail" d="%s" %s/>\n' % (d, outline(c['tail']))
    out += '<path d="M%s %s L%s %s" stroke="%s" stroke-width="1.5" stroke-linecap="round"/>\n' % (
        f(w * 0.4), f(h / 2), f(w - 6), f(h * 0.35), light(c['tail']))
    return out


def draw_leg(kind, c, w, h):
    mid = w / 2
    path = 'M%s 2 L%s %s M%s %s L%s %s L%s %s' % (f(mid), f(mid), f(h - 4), f(1.5), f(h - 1.5), f(mid), f(h - 4),
                                                    f(w - 1.5), f(h - 1.5))
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>\n'
            '<path id="leg" d="%s" fill="none" stroke="%s" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>\n'
            % (path, INK, path, c['legs']))


DRAW = {'body': draw_body, 'head': draw_head, 'wing': draw_wing, 'tail': draw_tail, 'leg': draw_leg}


def main():
    os.makedirs(OUT, exist_ok=True)
    for _, kind, sizes in gen.KINDS:
        c = COLOURS[kind]
        for part, box in gen.PARTS.items():
            box = sizes.get(part, box)
            if box is None:
                continue
            _, _, w, h = box
            title = "the %s's %s, facing left" % (kind, TITLES[part])
            with open(os.path.join(OUT, '%s_%s.svg' % (kind, part)), 'w') as out:
                out.write(svg(w, h, title, DRAW[part](kind, c, w, h)))


if __name__ == '__main__':
    main()
