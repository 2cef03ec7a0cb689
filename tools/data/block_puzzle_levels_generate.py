#!/usr/bin/env python3
"""Writes assets/data/minigames/minigame_block_puzzle_levels.json: for each piece count 5 to
10, eight stages of ten levels, each stage a larger rectangle than the one before. A level is a
rectangle cut into n 4-connected pieces of at least two cells, grown from random seeds; the
seed of the random source is fixed, so the file comes out the same every time."""
import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from block_puzzle_board import board  # noqa: E402

STAGES = 8
PER_STAGE = 10
# Cells per piece, by stage: the rectangles grow from about 2.6 to 5 cells a piece.
CELLS_PER_PIECE = [2.6, 3.0, 3.3, 3.6, 4.0, 4.3, 4.6, 5.0]
MAX_PIECE_SIDE = 4  # no piece wider or taller than four cells, so the scatter finds room


def shape_for(n, target):
    best = None
    for h in range(2, 7):
        w = -(-target // h)
        if w < h:
            continue
        _, R, C = board(n, w)
        if h > R - 5 or w > C - 7:
            continue
        score = abs(h * w - target) * 3 + abs(w - 1.5 * h)
        if best is None or score < best[0]:
            best = (score, h, w)
    return best[1], best[2]


def cut(h, w, n, rnd):
    cells = [(r, c) for r in range(h) for c in range(w)]
    grid = [[0] * w for _ in range(h)]
    seeds = rnd.sample(cells, n)
    frontier = {}
    for k, (r, c) in enumerate(seeds, 1):
        grid[r][c] = k
    left = h * w - n
    sizes = [1] * (n + 1)
    while left:
        # Smaller pieces grow first, so none stays a single cell.
        order = sorted(range(1, n + 1), key=lambda k: (sizes[k], rnd.random()))
        grown = False
        for k in order:
            options = []
            for r in range(h):
                for c in range(w):
                    if grid[r][c] != k:
                        continue
                    for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        rr, cc = r + dr, c + dc
                        if 0 <= rr < h and 0 <= cc < w and grid[rr][cc] == 0:
                            options.append((rr, cc))
            if options:
                rr, cc = rnd.choice(options)
                grid[rr][cc] = k
                sizes[k] += 1
                left -= 1
                grown = True
                break
        if not grown:
            return None
    for k in range(1, n + 1):
        rows = [r for r in range(h) for c in range(w) if grid[r][c] == k]
        cols = [c for r in range(h) for c in range(w) if grid[r][c] == k]
        if len(rows) < 2 or max(rows) - min(rows) + 1 > MAX_PIECE_SIDE or max(cols) - min(cols) + 1 > MAX_PIECE_SIDE:
            return None
    return grid


def main():
    root = os.path.join(os.path.dirname(__file__), "..", "..")
    out = os.path.join(root, "assets", "data", "minigames", "minigame_block_puzzle_levels.json")
    rnd = random.Random(20260143)
    levels = {}
    for n in range(5, 11):
        seen = set()
        levels[str(n)] = []
        for stage in range(STAGES):
            h, w = shape_for(n, round(n * CELLS_PER_PIECE[stage]))
            made = 0
            while made < PER_STAGE:
                grid = cut(h, w, n, rnd)
                if grid is None:
                    continue
                key = json.dumps(grid)
                if key in seen:
                    continue
                seen.add(key)
                levels[str(n)].append(grid)
                made += 1
    with open(out, "w") as f:
        f.write('{\n  "_about": "Block puzzle levels by piece count: each level a rectangle of rows, each cell the number of the piece that covers it. Written by tools/data/block_puzzle_levels_generate.py.",\n')
        keys = [str(n) for n in range(5, 11)]
        for i, k in enumerate(keys):
            f.write('  "%s": [\n' % k)
            rows = ["    " + json.dumps(g, separators=(",", ":")) for g in levels[k]]
            f.write(",\n".join(rows))
            f.write("\n  ]%s\n" % ("," if i < len(keys) - 1 else ""))
        f.write("}\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
