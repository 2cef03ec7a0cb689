"""The canvas the pet's part drawings are painted on: a drawing placed with its centre on a
world point of the skeleton (skeleton units, y up), whose methods take world coordinates.

The skeleton's painters (pet_art.py) and the wardrobe's shop pictures (pet_wardrobe.py) both
paint on it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import Drawing  # noqa: E402


class Canvas:
    """A drawing placed with its centre on a world point; methods take world coordinates."""

    def __init__(self, cx, cy, w, h):
        self.cx, self.cy, self.w, self.h = cx, cy, w, h
        self.t = Drawing(w, h)

    def p(self, x, y):
        return x - (self.cx - self.w / 2), (self.cy + self.h / 2) - y

    def ellipse(self, x, y, rx, ry, paint, outline=None, width=4.0, alpha=1.0):
        ix, iy = self.p(x, y)
        self.t.ellipse(ix, iy, rx, ry, paint, outline, width if outline else 0, alpha)

    def capsule(self, ax, ay, bx, by, r, paint, outline=None, width=4.0, alpha=1.0):
        a, b = self.p(ax, ay), self.p(bx, by)
        self.t.capsule(a[0], a[1], b[0], b[1], r, paint, outline, width if outline else 0, alpha)

    def line(self, pts, r, paint, alpha=1.0):
        self.t.polyline([self.p(x, y) for x, y in pts], r, paint, alpha)

    def arc(self, x, y, rx, ry, a0, a1, r, paint):
        """Angles in degrees counter-clockwise from +x, in the world frame."""
        pts = [(x + rx * math.cos(math.radians(a0 + (a1 - a0) * i / 16)),
                y + ry * math.sin(math.radians(a0 + (a1 - a0) * i / 16))) for i in range(17)]
        self.line(pts, r, paint)

    def polygon(self, pts, paint, outline=None, width=4.0, alpha=1.0):
        self.t.polygon([self.p(x, y) for x, y in pts], paint, alpha)
        if outline:
            self.line(pts + pts[:1], width / 2, outline)

    def inside(self, *polys):
        """Every shape drawn inside the with-block is clipped to the union of the polygons (world
        coordinates)."""
        canvas = self

        class Within:
            def __enter__(self):
                canvas.t.within = canvas.t.clip([[canvas.p(x, y) for x, y in q] for q in polys])

            def __exit__(self, *_):
                canvas.t.within = None
        return Within()

    def ellipse_cut(self, x, y, rx, ry, paint, x0, y0, slope=0.0, keep='above'):
        """The part of an ellipse above (or below) the line through (x0, y0) with the slope."""
        reach = 2 * (rx + ry) + 10
        xa, xb = x - rx - 10, x + rx + 10
        ya, yb = y0 + slope * (xa - x0), y0 + slope * (xb - x0)
        far = reach if keep == 'above' else -reach
        pts = [(xa, ya), (xb, yb), (xb, yb + far), (xa, ya + far)]
        clip = self.t.clip([self.p(px, py) for px, py in pts])
        ix, iy = self.p(x, y)
        self.t.ellipse(ix, iy, rx, ry, paint, clip=clip)
