#!/usr/bin/env python3
"""Checks that the furniture a player buys is its own drawing.

    variant_check.py [--root DIR] [--table FILE] [--art DIR]

For every furniture item of the catalogue (assets/data/home_lib_inventory_def.json) the body of
each variant, its biggest picture, is compared with the bodies of the item's other variants
with every colour taken out (fill, stroke, stop colour, the title). A priced variant whose body
is another variant's drawing up to colour is a fault: it would sell the same picture again in
another colour. A picture given a "tint" in the table counts as the untinted drawing. A floor's
or a tiled wall's body is its tile. Walls are left out: their paint is bought for its colour.
"""
import argparse
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COLOUR_KEYS = ('fill', 'stroke', 'stop-color', 'color', 'flood-color', 'lighting-color')
PAINTED = re.compile(r'_wall$')
SHADOW = 'images/home/furniture_shadow.png'
# pictures of light and shade laid over the furniture, not its body
EFFECTS = ('shadow', 'shine', 'bulb', 'glow', 'mask')


def pictures(row):
    """(image, width, height) of every picture a variant row names."""
    out = []

    def walk(v):
        if isinstance(v, dict):
            image = v.get('image')
            if isinstance(image, str) and image.startswith('images/'):
                out.append((image, v.get('width', 0) or 0, v.get('height', 0) or 0))
            for k, x in v.items():
                if not any(e in k for e in EFFECTS):
                    walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    walk(row)
    return out


def body(row):
    """The variant's biggest picture other than its shadow and its lights; a floor's, its tile."""
    if isinstance(row.get('tiles'), str):
        return row['tiles']
    pics = [p for p in pictures(row) if p[0] != SHADOW]
    if not pics:
        return None
    return max(pics, key=lambda p: p[1] * p[2])[0]


def shape_of(svg):
    """The drawing's markup with its colours and title taken out, in one canonical text."""
    root = ET.parse(svg).getroot()

    def canon(e):
        tag = e.tag.split('}')[-1]
        if tag in ('title', 'desc'):
            return ''
        attrs = []
        for k, v in sorted(e.attrib.items()):
            k = k.split('}')[-1]
            if k in COLOUR_KEYS:
                continue
            if k == 'style':
                v = ';'.join(p for p in v.split(';') if p.strip() and p.split(':')[0].strip() not in COLOUR_KEYS)
                if not v:
                    continue
            attrs.append('%s="%s"' % (k, ' '.join(v.split())))
        return '<%s %s>%s</%s>' % (tag, ' '.join(attrs), ''.join(canon(c) for c in e), tag)

    return canon(root)


def items(table):
    """(item name, variant rows) of the catalogue's furniture lists."""
    for k, v in table.items():
        if isinstance(v, list) and v and isinstance(v[0], dict) and 'price' in v[0]:
            yield k, v
        elif isinstance(v, dict):
            for k2, v2 in v.items():
                if isinstance(v2, list) and v2 and isinstance(v2[0], dict) and 'price' in v2[0]:
                    yield '%s/%s' % (k, k2), v2


def check(table, art):
    faults = []
    priced = 0
    for name, rows in items(table):
        if PAINTED.search('_' + name.split('/')[-1]):
            continue
        seen = {}
        for n, row in enumerate(rows, 1):
            image = body(row)
            if not image:
                continue
            svg = os.path.join(art, image[:-4] + '.svg')
            if not os.path.exists(svg):
                faults.append('%s %d: its picture %s has no drawing' % (name, n, image))
                continue
            shape = shape_of(svg)
            if row.get('price', 0) > 0:
                priced += 1
                if shape in seen:
                    faults.append('%s %d: %s is the drawing of variant %d up to colour' % (name, n, image, seen[shape]))
            seen.setdefault(shape, n)
    return priced, faults


def main():
    ap = argparse.ArgumentParser(description='Checks that no two variants of a furniture item are one drawing up to colour.')
    ap.add_argument('--root', default=ROOT)
    ap.add_argument('--table', help='the furniture catalogue (default: ROOT/assets/data/home_lib_inventory_def.json)')
    ap.add_argument('--art', help='the folder of drawings (default: ROOT/assets/art)')
    args = ap.parse_args()
    table = json.load(open(args.table or os.path.join(args.root, 'assets/data/home_lib_inventory_def.json'), encoding='utf-8'))
    priced, faults = check(table, args.art or os.path.join(args.root, 'assets/art'))
    for f in faults:
        print('FAULT ' + f)
    print('variant_check: %d priced variants, %d faults' % (priced, len(faults)))
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
