#!/usr/bin/env python3
"""Checks the dumps of smoothie.script: the six decorating tools are on the table once the glass
is full, the bag pipes a swirl onto the glass, and sprinkles, a straw and a candy end up on it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from play_check import loader, named  # noqa: E402


def main(folder):
    load = loader(folder)
    fails = []
    d1 = named(load('smoothie_decorating.json'))
    for name in ['glass', 'decoration_cup', 'bag_strawberry', 'bag_chocolate', 'sprinkler_blue', 'sprinkler_red', 'decoration_plate', 'next']:
        if name not in d1:
            fails.append('no %s once the glass is full' % name)
        elif not all(n.get('visible', True) for n in d1[name]):
            fails.append('%s is hidden once the glass is full' % name)
    if 'cream_1' not in named(load('smoothie_cream.json')):
        fails.append('the piping bag put no cream on the glass')
    d3 = named(load('smoothie_decorated.json'))
    if not any(k.startswith('particle_') for k in d3 if k):
        fails.append('no sprinkle stuck to the glass')
    placed = [k for k in d3 if k and k.startswith('cup_decoration_')]
    if len(placed) < 2:
        fails.append('the glass holds %d decorations, not the straw and the candy' % len(placed))
    for f in fails:
        print('FAIL:', f)
    return 1 if fails else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
