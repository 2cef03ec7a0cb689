"""A tiny anti-aliased rasterizer and PNG writer for the pet's part images.

Shapes are drawn once into a template whose pixels are premultiplied colours written as
k * FUR + fixed, so one template gives every fur colour's image with a cheap final pass.
"""
import math
import struct
import zlib


class Paint:
    """A fill colour: either a share of the fur colour (shade k) or a fixed RGB colour."""

    def __init__(self, fur=0.0, rgb=(0, 0, 0)):
        self.fur = fur
        self.rgb = rgb


def fur(k=1.0):
    return Paint(fur=k)


def fixed(r, g, b):
    return Paint(rgb=(r / 255.0, g / 255.0, b / 255.0))


class Template:
    def __init__(self, w, h):
        self.w, self.h = w, h
        n = w * h
        self.a = [0.0] * n
        self.k = [0.0] * n
        self.r = [0.0] * n
        self.g = [0.0] * n
        self.b = [0.0] * n

    def _over(self, i, cov, paint, alpha):
        s = cov * alpha
        if s <= 0:
            return
        t = 1.0 - s
        self.a[i] = s + self.a[i] * t
        self.k[i] = paint.fur * s + self.k[i] * t
        self.r[i] = paint.rgb[0] * s + self.r[i] * t
        self.g[i] = paint.rgb[1] * s + self.g[i] * t
        self.b[i] = paint.rgb[2] * s + self.b[i] * t

    def fill(self, sdf, box, paint, alpha=1.0, outline=None, width=0.0):
        """Fills the region sdf < 0 inside box (x0, y0, x1, y1); with an outline paint, a band
        of the given width inside the edge takes that paint."""
        x0, y0, x1, y1 = box
        x0 = max(0, int(math.floor(x0)) - 2)
        y0 = max(0, int(math.floor(y0)) - 2)
        x1 = min(self.w, int(math.ceil(x1)) + 2)
        y1 = min(self.h, int(math.ceil(y1)) + 2)
        for y in range(y0, y1):
            py = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                d = sdf(x + 0.5, py)
                if d >= 0.5:
                    continue
                cov = 0.5 - d if d > -0.5 else 1.0
                i = row + x
                if outline is not None and d > -width - 0.5:
                    inner = min(1.0, max(0.0, -d - width + 0.5))
                    self._over(i, cov, outline, alpha)
                    if inner > 0:
                        self._over(i, inner, paint, alpha)
                else:
                    self._over(i, cov, paint, alpha)

    def ellipse(self, cx, cy, rx, ry, paint, outline=None, width=0.0, alpha=1.0):
        m = min(rx, ry)

        def sdf(x, y):
            dx, dy = (x - cx) / rx, (y - cy) / ry
            return (math.sqrt(dx * dx + dy * dy) - 1.0) * m

        self.fill(sdf, (cx - rx, cy - ry, cx + rx, cy + ry), paint, alpha, outline, width)

    def capsule(self, ax, ay, bx, by, r, paint, outline=None, width=0.0, alpha=1.0):
        vx, vy = bx - ax, by - ay
        ll = vx * vx + vy * vy or 1e-9

        def sdf(x, y):
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / ll))
            dx, dy = x - (ax + vx * t), y - (ay + vy * t)
            return math.sqrt(dx * dx + dy * dy) - r

        box = (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)
        self.fill(sdf, box, paint, alpha, outline, width)

    def polyline(self, pts, r, paint, alpha=1.0):
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            self.capsule(ax, ay, bx, by, r, paint, alpha=alpha)

    def arc(self, cx, cy, rx, ry, a0, a1, r, paint, steps=16, alpha=1.0):
        """A stroked arc of an ellipse, angles in degrees, 0 pointing right, 90 pointing down."""
        pts = []
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
        self.polyline(pts, r, paint, alpha)

    def polygon(self, pts, paint, alpha=1.0):
        n = len(pts)

        def sdf(x, y):
            d = float('inf')
            inside = False
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                vx, vy = bx - ax, by - ay
                ll = vx * vx + vy * vy or 1e-9
                t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / ll))
                dx, dy = x - (ax + vx * t), y - (ay + vy * t)
                d = min(d, dx * dx + dy * dy)
                if (ay > y) != (by > y) and x < ax + (y - ay) * vx / (vy or 1e-9):
                    inside = not inside
            d = math.sqrt(d)
            return -d if inside else d

        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill(sdf, (min(xs), min(ys), max(xs), max(ys)), paint, alpha)

    def rgba(self, fur_rgb):
        """The image for one fur colour as rows of straight-alpha RGBA bytes."""
        fr, fg, fb = (c / 255.0 for c in fur_rgb)
        out = bytearray()
        w = self.w
        for y in range(self.h):
            out.append(0)  # PNG filter: none
            for i in range(y * w, y * w + w):
                a = self.a[i]
                if a <= 0.002:
                    out += b'\0\0\0\0'
                    continue
                k = self.k[i]
                r = (k * fr + self.r[i]) / a
                g = (k * fg + self.g[i]) / a
                b = (k * fb + self.b[i]) / a
                out.append(min(255, int(r * 255 + 0.5)))
                out.append(min(255, int(g * 255 + 0.5)))
                out.append(min(255, int(b * 255 + 0.5)))
                out.append(min(255, int(a * 255 + 0.5)))
        return bytes(out)


def write_png(path, w, h, raw_rows):
    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(raw_rows, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)
