"""The art toolkit: what every drawing generator under tools/art/ shares.

Drawings follow assets/art/STYLE.md: flat fills, one dark outline round each mass (`INK`,
`LINE` units wide; `Pen` puts it on the shapes), light from the top left (`light` mixes a colour
towards white, `dark` towards black), colours from assets/art/palette.json (`palette`).

A new drawing set is one script here, NAME_art.py, whose main hands `run` a function that
answers {path under the checkout: SVG text}; `run` writes the files, or with --check only
compares them with the files on disk:

    import svg
    pen = svg.Pen()

    def pot(colour):
        body = pen.rect(2, 6, 30, 24, colour, r=4) + pen.rect(5, 9, 8, 6, svg.light(colour), r=2, line=False)
        return svg.document(34, 32, 'a flower pot', body)

    sys.exit(svg.run(lambda root: {'assets/art/images/x/pot.svg': pot('#e07832')}, 'pot_art.py'))

Register `NAME_art.py --check` in tools/art/ctest.cmake, so that a drawing edited by hand, or a
table that moved under it, fails a test. The pet's part images, one drawing for every fur
colour, are `Drawing`s whose fills are `Paint`s (a share of the fur colour plus a fixed colour).
"""
import argparse
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INK = '#322018'
LINE = 1.25
WHITE = '#ffffff'


def palette(root=ROOT):
    """The house palette, assets/art/palette.json."""
    with open(os.path.join(root, 'assets/art/palette.json')) as f:
        return json.load(f)


def num(v):
    """A number as short text: two decimals at most, no trailing zeros."""
    s = ('%.2f' % v).rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


def fixed2(v):
    return '%.2f' % v


def short_g(v):
    return '%g' % v


def _rgb(c):
    return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))


def rgb_light(rgb, k=0.35):
    """An (r, g, b) colour mixed k of the way to white: the lighter shape towards the top left."""
    return tuple(int(v + (255 - v) * k + 0.5) for v in rgb)


def rgb_dark(rgb, k=0.25):
    """An (r, g, b) colour mixed k of the way to black: shade and undersides."""
    return tuple(int(v * (1 - k) + 0.5) for v in rgb)


def light(c, k=0.35):
    """`rgb_light` of the colour #rrggbb."""
    return '#%02x%02x%02x' % rgb_light(_rgb(c), k)


def dark(c, k=0.25):
    """`rgb_dark` of the colour #rrggbb."""
    return '#%02x%02x%02x' % rgb_dark(_rgb(c), k)


def document(w, h, title, body, xml_header=False):
    """The SVG file: its size in content units, a matching viewBox and the <title> saying what is drawn."""
    head = '<?xml version="1.0" encoding="UTF-8"?>\n' if xml_header else ''
    return (head + '<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">\n'
            '<title>%s</title>\n%s\n</svg>\n' % (w, h, w, h, title, body))


class Pen:
    """The shapes with the house outline. `line` on a shape: True for the outline, False for none,
    a number for an outline of that width. `fmt` writes the numbers (`num`, `fixed2`, `short_g`),
    `rx_fmt` the corner radius (by default as `fmt`; `rx_zero` False leaves a square corner's rx
    out); with `join_all` every outline has round joins, else only the paths' and polygons'."""

    def __init__(self, ink=INK, width=LINE, fmt=num, rx_fmt=None, rx_zero=True, join_all=False):
        self.ink, self.width, self.fmt = ink, width, fmt
        self.rx_fmt = rx_fmt or fmt
        self.rx_zero, self.join_all = rx_zero, join_all

    def outline(self, line=True, join=False):
        if line is False or line is None:
            return ''
        s = ' stroke="%s" stroke-width="%g"' % (self.ink, self.width if line is True else line)
        return s + ' stroke-linejoin="round"' if join or self.join_all else s

    def rect(self, x, y, w, h, fill, r=0, line=True, extra=''):
        n = self.fmt
        rx = ' rx="%s"' % self.rx_fmt(r) if r or self.rx_zero else ''
        return '<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"%s%s/>' % (
            n(x), n(y), n(w), n(h), rx, fill, self.outline(line), extra)

    def circle(self, cx, cy, r, fill, line=True, extra=''):
        n = self.fmt
        return '<circle cx="%s" cy="%s" r="%s" fill="%s"%s%s/>' % (n(cx), n(cy), n(r), fill, self.outline(line), extra)

    def ellipse(self, cx, cy, rx, ry, fill, line=True, extra=''):
        n = self.fmt
        return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"%s%s/>' % (
            n(cx), n(cy), n(rx), n(ry), fill, self.outline(line), extra)

    def path(self, d, fill, line=True, extra=''):
        return '<path d="%s" fill="%s"%s%s/>' % (d, fill, self.outline(line, True), extra)

    def points(self, pts):
        return ' '.join('%s,%s' % (self.fmt(x), self.fmt(y)) for x, y in pts)

    def poly(self, pts, fill, line=True, extra=''):
        return '<polygon points="%s" fill="%s"%s%s/>' % (self.points(pts), fill, self.outline(line, True), extra)


def write_or_check(root, made, check, maker):
    """Writes each drawing of `made` (path under root: text), or with check only compares them
    with the files on disk and names each that differs; answers the number of faults."""
    faults = 0
    for rel, text in sorted(made.items()):
        path = os.path.join(root, rel)
        if check:
            try:
                with open(path) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print('%s: not the drawing %s makes' % (rel, maker))
                faults += 1
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)
    if check:
        print('%d faults' % faults)
    return faults


def arguments(root=ROOT):
    """A generator's command line: [--root DIR] [--check]."""
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=root)
    ap.add_argument('--check', action='store_true')
    return ap.parse_args()


def run(make, maker):
    """The whole of a generator's main: make(root) gives its drawings, which are written or,
    with --check, compared; answers the exit status."""
    a = arguments()
    return 1 if write_or_check(a.root, make(a.root), a.check, maker) else 0


# ---- the pet's part images: one drawing, a file per fur colour ----
class Paint:
    """A fill colour: a share k of the fur colour plus a fixed RGB part (0..1 each), clamped."""

    def __init__(self, fur=0.0, rgb=(0, 0, 0)):
        self.fur = fur
        self.rgb = rgb

    def hex(self, fur_rgb):
        out = []
        for f, c in zip(fur_rgb, self.rgb):
            v = self.fur * f / 255.0 + c
            out.append(max(0, min(255, int(v * 255 + 0.5))))
        return '#%02x%02x%02x' % tuple(out)


def fur(k=1.0):
    return Paint(fur=k)


def fixed(r, g, b):
    return Paint(rgb=(r / 255.0, g / 255.0, b / 255.0))


_n = num  # the pet's drawings write their numbers short


class Drawing:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.shapes = []  # (svg text with {fill} for the colour, paint)
        self.clips = []   # clip path polygons, referred to as c0, c1, ...

    within = None  # a clip number every shape added takes, while set (see Canvas.inside)

    def _add(self, text, paint, alpha=1.0):
        if self.within is not None and 'clip-path=' not in text:
            text = text.replace('/>', ' clip-path="url(#c%d)"/>' % self.within, 1)
        if alpha < 1.0:
            text = text.replace('/>', ' opacity="%s"/>' % _n(alpha), 1)
        self.shapes.append((text, paint))

    def ellipse(self, cx, cy, rx, ry, paint, outline=None, width=0.0, alpha=1.0, clip=None):
        """With an outline, a band of the given width inside the edge takes the outline paint."""
        at = ' clip-path="url(#c%d)"' % clip if clip is not None else ''
        if outline is not None and width > 0:
            self._add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="{fill}"%s/>'
                      % (_n(cx), _n(cy), _n(rx), _n(ry), at), outline, alpha)
            k = max(0.0, 1.0 - width / min(rx, ry))
            rx, ry = rx * k, ry * k
            if k <= 0:
                return
        self._add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="{fill}"%s/>' % (_n(cx), _n(cy), _n(rx), _n(ry), at),
                  paint, alpha)

    def capsule(self, ax, ay, bx, by, r, paint, outline=None, width=0.0, alpha=1.0):
        """A line of radius r with round ends."""
        layers = [(r, outline), (r - width, paint)] if outline is not None and width > 0 else [(r, paint)]
        for radius, p in layers:
            if radius <= 0:
                continue
            if math.hypot(bx - ax, by - ay) < 1e-6:
                self._add('<circle cx="%s" cy="%s" r="%s" fill="{fill}"/>' % (_n(ax), _n(ay), _n(radius)), p, alpha)
            else:
                self._add('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="{fill}" stroke-width="%s" stroke-linecap="round"/>'
                          % (_n(ax), _n(ay), _n(bx), _n(by), _n(2 * radius)), p, alpha)

    def polyline(self, pts, r, paint, alpha=1.0):
        """A stroke of radius r through the points, with round joins and ends."""
        if len(pts) == 1:
            pts = pts * 2
        self._add('<polyline points="%s" fill="none" stroke="{fill}" stroke-width="%s" stroke-linecap="round" '
                  'stroke-linejoin="round"/>' % (' '.join('%s,%s' % (_n(x), _n(y)) for x, y in pts), _n(2 * r)),
                  paint, alpha)

    def polygon(self, pts, paint, alpha=1.0):
        self._add('<polygon points="%s" fill="{fill}" fill-rule="evenodd"/>'
                  % ' '.join('%s,%s' % (_n(x), _n(y)) for x, y in pts), paint, alpha)

    def clip(self, pts):
        """A clip region (a polygon, or a list of polygons for their union); answers its number for
        the clip argument of a shape."""
        self.clips.append(pts)
        return len(self.clips) - 1

    def svg(self, fur_rgb=(0, 0, 0), title='', id_prefix='c'):
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
               % (self.w, self.h, self.w, self.h)]
        if title:
            out.append('  <title>%s</title>' % title)
        if self.clips:
            out.append('  <defs>')
            for i, pts in enumerate(self.clips):
                polys = pts if pts and isinstance(pts[0], list) else [pts]
                out.append('    <clipPath id="%s%d">%s</clipPath>'
                           % (id_prefix, i, ''.join('<polygon points="%s"/>' % ' '.join('%s,%s' % (_n(x), _n(y)) for x, y in q)
                                                    for q in polys)))
            out.append('  </defs>')
        for text, paint in self.shapes:
            text = text.replace('url(#c', 'url(#' + id_prefix)
            out.append('  ' + text.replace('{fill}', paint.hex(fur_rgb)))
        out.append('</svg>')
        return '\n'.join(out) + '\n'
