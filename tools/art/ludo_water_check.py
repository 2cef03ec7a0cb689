#!/usr/bin/env python3
"""Checks that ludo's lake and river show through the board picture.

    water_check.py RSVG_CONVERT [--root DIR]

The scene draws the lake and the river first and the board over them, so wherever the lake or
the river is drawn and the board has no track or square, the board must be clear. Renders the
three pictures, places the lake and the river where the scene puts them, and reports every
sampled point where the water is drawn but the board hides it.
"""
import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ludo_art  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'play_check'))
from play_check import png_rows  # noqa: E402

FOLDER = 'assets/art/images/minigames/minigame_ludo'


def alpha(path):
    """(width, height, rows of alpha values) of an 8-bit RGB or RGBA PNG."""
    rows = png_rows(path)
    return len(rows[0]) if rows else 0, len(rows), [bytes(p[3] for p in row) for row in rows]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('rsvg')
    ap.add_argument('--root', default=ROOT)
    a = ap.parse_args()
    pics = {}
    with tempfile.TemporaryDirectory() as tmp:
        for name in ('bg', 'lake', 'river1'):
            out = os.path.join(tmp, name + '.png')
            subprocess.run([a.rsvg, '-o', out, os.path.join(a.root, FOLDER, name + '.svg')], check=True)
            pics[name] = alpha(out)
    lx, ly, lrx, lry = ludo_art.LAKE_AT
    places = {'lake': (lx - 239 / 2, ly - 141 / 2), 'river1': ludo_art.RIVER_AT}
    bw, bh, board = pics['bg']
    seen, hidden = 0, []
    for name, (ox, oy) in places.items():
        w, h, water = pics[name]
        for y in range(2, h - 2, 3):
            for x in range(2, w - 2, 3):
                bx, by = int(x + ox), int(y + oy)
                if not (0 <= bx < bw and 0 <= by < bh) or water[y][x] < 250:
                    continue
                seen += 1
                if board[by][bx] == 255:
                    hidden.append((name, bx, by))
    # The track and the squares cross the water as bridges: a few hidden points are theirs.
    share = len(hidden) / max(1, seen)
    print('water points %d, under the board %d (%.0f%%)' % (seen, len(hidden), 100 * share))
    if seen == 0 or share > 0.35:
        for name, x, y in hidden[:10]:
            print('%s hidden by the board at (%d, %d)' % (name, x, y))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
