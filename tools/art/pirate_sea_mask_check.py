#!/usr/bin/env python3
"""Checks that the ships' sea mask shows every ship whole above the sea line.

    sea_mask_check.py [--root DIR]

The mask hides all that lies outside it, so at the scale and offset a ship uses it must reach
above the ship's tallest picture and past both its sides. Read from the pirate battle's enemy
kinds and the treasure island's background ship; the mask's size and its white part (where
the ship shows) from its drawing.
"""
import argparse
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MASK = 'assets/art/images/minigames/minigame_pirate_battle/ship_sea_mask.svg'


def mask_shape(root):
    text = open(os.path.join(root, MASK)).read()
    w, h = (float(v) for v in re.search(r'<svg[^>]* width="([\d.]+)" height="([\d.]+)"', text).groups())
    white = [float(m.group(1)) for m in re.finditer(r'<rect [^>]*height="([\d.]+)"[^>]*fill="#ffffff"', text)]
    return w, h, max(white) if white else 0


def ships(root):
    """(name, top, half width, mask scale, mask y) in the ship group's units, y down."""
    battle = json.load(open(os.path.join(root, 'assets/data/minigames/minigame_pirate_battle.json')))
    scale = battle['enemy']['sea_mask_scale']
    for k in battle['enemy_kinds']:
        top = -k['height'] if k['size'] == 1 else min(-k['back_height'], k['offset'] - k['height'])
        yield 'pirate battle ship size %d' % k['size'], top, k['width'] / 2, scale, k['sea_mask_y']
    island = json.load(open(os.path.join(root, 'assets/data/minigames/minigame_treasure_island.json')))
    s = island['scenery']['ship']
    sc = s.get('scale', 0.5)
    back_w, back_h = s['back'][1], s['back'][2]
    # the hull group stands half the back's height (scaled) above the ship's place; its pictures are centred
    yield 'treasure island ship', -back_h * sc, back_w * sc / 2, s['mask']['scale'], s['mask']['y']


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', default=ROOT)
    args = ap.parse_args()
    w, h, white = mask_shape(args.root)
    faults = 0
    for name, top, half, scale, y in ships(args.root):
        mask_top = y - h * scale / 2
        sea_line = y + (white - h / 2) * scale
        if mask_top > top - 4:
            print('%s: its top at %g is above the mask (%g)' % (name, top, mask_top))
            faults += 1
        if w * scale / 2 < half + 4:
            print('%s: %g wide each side, the mask %g' % (name, half, w * scale / 2))
            faults += 1
        if sea_line < 0:
            print('%s: the sea line (%g) lies above the ship\'s place' % (name, sea_line))
            faults += 1
    print('sea mask: %d faults' % faults)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
