#!/usr/bin/env python3
"""Checks the game's drawings.

    art_check.py [--root DIR] [--rendered DIR] [--rsvg PROGRAM] [--art DIR]
    art_check.py [--root DIR] --undrawn

Lists every image the game names (full "images/..." names in the data tables and the code,
and the pet's part images from its skeleton) that has neither a drawing under assets/art nor
a file under assets/: those are drawn as labelled placeholders. A missing drawing is only
listed. A drawing fails the check when it has no usable size, when its rendered pictures are
missing or are not its size (the "-hd" picture twice that), or when it is not the size its
image is used at (a pet part: its attachment's size; an image a data table gives one width and
height: that size).

--sizes adds sizes the drawings must have. --rendered names the build's folder of rendered art; with --rsvg the drawings are rendered
afresh into a temporary folder instead (a drawing that does not render fails). --art checks
another folder of drawings (the fixtures of its own tests). --undrawn only lists the images
nobody drew and fails when there is one, so a new name without its drawing fails the tests.
"""
import argparse
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IMAGE = re.compile(r'"(images/[A-Za-z0-9_./-]+\.(?:png|jpg))"')
LENGTH = re.compile(r'^\s*([0-9]+(?:\.[0-9]+)?)\s*(px)?\s*$')


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b'\x89PNG\r\n\x1a\n':
        return None
    return struct.unpack('>II', head[16:24])


def svg_size(path):
    """(width, height) in units from the root's width and height; None when missing, relative
    (a percentage) or in another unit."""
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as e:
        return None, 'does not parse: %s' % e
    size = []
    for key in ('width', 'height'):
        m = LENGTH.match(root.get(key, ''))
        if not m:
            return None, '%s "%s" is not a length in units' % (key, root.get(key, ''))
        size.append(float(m.group(1)))
    return (size[0], size[1]), None


def named_images(root):
    names = set()
    for folder in ('assets/data', 'assets/config'):
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for f in files:
                if f.endswith('.json'):
                    names.update(IMAGE.findall(open(os.path.join(dirpath, f), encoding='utf-8').read()))
    for folder in ('game', 'engine'):
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for f in files:
                if f.endswith(('.cpp', '.hpp')) and not f.endswith('_test.cpp'):
                    names.update(IMAGE.findall(open(os.path.join(dirpath, f), encoding='utf-8').read()))
    return names | set(pet_parts(root))


def data_sizes(root):
    """Sizes the data tables give images: an object naming a full image path with its width and
    height. An image the tables use at more than one size has no one size and is left out."""
    seen = {}

    def walk(v):
        if isinstance(v, dict):
            image, w, h = v.get('image'), v.get('width'), v.get('height')
            if (isinstance(image, str) and IMAGE.fullmatch('"%s"' % image) and isinstance(w, (int, float))
                    and isinstance(h, (int, float)) and not isinstance(w, bool) and not isinstance(h, bool)):
                seen.setdefault(image, set()).add((w, h))
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    for dirpath, _, files in os.walk(os.path.join(root, 'assets/data')):
        for f in files:
            if f.endswith('.json'):
                try:
                    walk(json.load(open(os.path.join(dirpath, f), encoding='utf-8')))
                except ValueError:
                    pass  # the table's own validator reports it
    return {k: next(iter(v)) for k, v in seen.items() if len(v) == 1}


def pet_parts(root):
    """The pet's part images with their attachment sizes (skeleton units)."""
    path = os.path.join(root, 'assets/images/tolvy_spine/tolvy_skeleton.json')
    if not os.path.exists(path):
        return {}
    doc = json.load(open(path))
    out = {}
    for skin in doc.get('skins', {}).values():
        for slot in skin.values():
            for name, att in slot.items():
                if att.get('type', 'region') != 'region' or name == '0':
                    continue
                image = att.get('name', name)
                out['images/tolvy_spine/%s.png' % image] = (att.get('width', 0), att.get('height', 0))
    return out


def drawings(art):
    for dirpath, _, files in os.walk(art):
        for f in sorted(files):
            if f.endswith('.svg'):
                full = os.path.join(dirpath, f)
                yield os.path.relpath(full, art)[:-4], full


def render(rsvg, svg, png, hd):
    os.makedirs(os.path.dirname(png), exist_ok=True)
    for zoom, out in (('1', png), ('2', hd)):
        r = subprocess.run([rsvg, '-z', zoom, '-o', out, svg], capture_output=True, text=True)
        if r.returncode != 0:
            return r.stderr.strip().splitlines()[-1] if r.stderr.strip() else 'exit status %d' % r.returncode
    return None


def check(art, rendered, rsvg, sizes):
    faults = []
    count = 0
    for stem, svg in drawings(art):
        count += 1
        png = os.path.join(rendered, stem + '.png')
        hd = os.path.join(rendered, stem + '-hd.png')
        if rsvg:
            why = render(rsvg, svg, png, hd)
            if why:
                faults.append('%s: does not render: %s' % (svg, why))
                continue
        size, why = svg_size(svg)
        if not size:
            faults.append('%s: %s' % (svg, why))
            continue
        want = (round(size[0]), round(size[1]))
        expected = sizes.get(stem + '.png')
        if expected and (round(expected[0]), round(expected[1])) != want:
            faults.append('%s: drawn %dx%d, the image is %dx%d' % (svg, want[0], want[1], expected[0], expected[1]))
        for path, scale in ((png, 1), (hd, 2)):
            got = png_size(path) if os.path.exists(path) else None
            if got is None:
                faults.append('%s: no rendered picture %s' % (svg, path))
            elif abs(got[0] - want[0] * scale) > scale or abs(got[1] - want[1] * scale) > scale:
                faults.append('%s: rendered %dx%d, should be %dx%d' % (svg, got[0], got[1], want[0] * scale, want[1] * scale))
    return count, faults


def undrawn(root, art):
    """The images the game names that have neither a drawing nor a file under assets/."""
    out = []
    for name in sorted(named_images(root)):
        stem = name.rsplit('.', 1)[0]
        if not os.path.exists(os.path.join(art, stem + '.svg')) and not os.path.exists(os.path.join(root, 'assets', name)):
            out.append(name)
    return out


def main():
    ap = argparse.ArgumentParser(description='Checks the drawings and lists the images nobody drew yet.')
    ap.add_argument('--root', default=ROOT)
    ap.add_argument('--art', help='the folder of drawings (default: ROOT/assets/art)')
    ap.add_argument('--rendered', help='the build folder of rendered art')
    ap.add_argument('--rsvg', help='render the drawings afresh with this program')
    ap.add_argument('--sizes', help='a JSON table of further image sizes, {"images/x.png": [w, h]}')
    ap.add_argument('--undrawn', action='store_true', help='only list the images nobody drew; fail when there is one')
    args = ap.parse_args()
    art = args.art or os.path.join(args.root, 'assets', 'art')
    if args.undrawn:
        missing = undrawn(args.root, art)
        for name in missing:
            print('not drawn yet: ' + name)
        print('art_check: %d not drawn yet' % len(missing))
        sys.exit(1 if missing else 0)
    if not args.rendered and not args.rsvg:
        ap.error('give --rendered DIR or --rsvg PROGRAM')
    tmp = tempfile.TemporaryDirectory() if args.rsvg else None
    rendered = tmp.name if tmp else args.rendered
    sizes = data_sizes(args.root) if not args.art else {}
    sizes.update(pet_parts(args.root))
    if args.sizes:
        sizes.update(json.load(open(args.sizes)))
    count, faults = check(art, rendered, args.rsvg, sizes)

    missing = [] if args.art else undrawn(args.root, art)
    for name in missing:
        print('not drawn yet: ' + name)
    for f in faults:
        print('FAULT ' + f)
    print('art_check: %d drawings, %d not drawn yet, %d faults' % (count, len(missing), len(faults)))
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
