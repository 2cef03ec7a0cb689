#!/usr/bin/env python3
"""Checks mandala.script: the table shows its menus, tubes and buttons; the colours file holds
brush 9 on regions 27, 15 and 16 of mandala 2 (the drag along the brushes chose nothing) and
gold glitter on region 21 over white; the first mandala is the big one at the end; and a tap on
the third thumbnail loads the third mandala."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from play_check import loader, named  # noqa: E402


def main(folder):
    load = loader(folder)
    fails = []
    start = named(load('mandala_start.json'))
    if load('mandala_start.json').get('scene') != 'spa_mandala':
        fails.append('the corner button did not lead to the mandala table')
    for name in ['mandala', 'mandalas_menu', 'colors_menu', 'tube_glitter_gold', 'tube_glitter_white', 'tube_glitter_purple',
                 'undo_button', 'clear_button', 'home_button', 'slide_1', 'slide_4', 'color_1', 'color_30', 'img_1']:
        if name not in start:
            fails.append('no %s on the table' % name)
    try:
        with open(os.path.join(folder, 'saved', 'spa_mandala_colors')) as f:
            colours = json.load(f)
    except (OSError, ValueError):
        colours = None
        fails.append('no readable colours file')
    if colours is not None:
        if len(colours) < 4:
            fails.append('the colours file has %d entries, not one per mandala' % len(colours))
        else:
            m2 = colours[1]
            painted = {r + 1: c for r, c in enumerate(m2['colors']) if c != 30}
            if painted != {27: 9, 15: 9, 16: 9}:
                fails.append('mandala 2 is painted %s, not brush 9 on regions 15, 16 and 27' % painted)
            if m2['glitter'] != {'21': 'glitter_gold'}:
                fails.append('mandala 2 has the glitter %s, not gold on region 21' % m2['glitter'])
    back = named(load('mandala_back.json'))
    if 'img_20' not in back or 'img_21' in back:
        fails.append('the first mandala is not the big one after the wheel went back to it')
    entry = named(load('mandala_entry.json'))
    colours_shown = [k for k in entry if k and k.startswith('color_')]
    if len(colours_shown) != 30:
        fails.append('the colours menu holds %d brushes, not 30' % len(colours_shown))
    third = named(load('mandala_third.json'))
    if 'img_25' not in third or 'img_26' in third:
        fails.append('a tap on the third thumbnail did not load the third mandala')
    for f in fails:
        print('FAIL:', f)
    return 1 if fails else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
