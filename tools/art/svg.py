"""Vector drawings of the pet's part images, written as SVG.

A drawing is kept as a list of shapes whose paints are either a share of the fur colour or a
fixed colour, so one drawing gives every fur colour's file. Coordinates are the image's
pixels (y down), the image being its attachment's size in skeleton units.
"""
import math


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


def _n(v):
    """A coordinate as short text."""
    s = '%.2f' % v
    s = s.rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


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
