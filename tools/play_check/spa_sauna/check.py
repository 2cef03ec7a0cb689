#!/usr/bin/env python3
"""Checks the dumps of sauna.script: the sandglass's tap gives the pet its clip, the ladle over
the stones gives it its rocks clip and goes back into its bucket, the towel on the pet gives its
towel clip, the shower bucket leaves a puddle, and both dogs, the tools and the named fixtures
are on show."""
import json
import sys


def nodes(n, out):
    out.setdefault(n.get('name', ''), []).append(n)
    for c in n.get('children', []):
        nodes(c, out)
    return out


def main(folder):
    fails = []
    d1 = json.load(open(folder + '/sauna_clock.json'))
    if d1['scene'] != 'spa_sauna':
        fails.append('the scene is %s' % d1['scene'])
    if not d1.get('pet') or not d1['pet'].get('clip', '').startswith('sauna_clock'):
        fails.append('the sandglass gave the pet %s' % (d1.get('pet') or {}).get('clip'))
    t1 = nodes(d1['tree'], {})
    for name in ['stones', 'clock', 'clock_1', 'clock_2', 'clock_3', 'fog', 'towel_1', 'towel_2', 'shower_plug', 'character',
                 'extra_character', 'home_button', 'shower_bucket', 'water_bucket', 'spoon', 'oil_1', 'oil_2', 'brush', 'towel', 'broom']:
        if name not in t1:
            fails.append('no %s in the sauna' % name)
    clip = lambda f: (json.load(open(folder + '/' + f)).get('pet') or {}).get('clip', '')
    if not clip('sauna_ladle.json').startswith('sauna_rocks'):
        fails.append('the ladle over the stones gave the pet %s' % clip('sauna_ladle.json'))
    back = nodes(json.load(open(folder + '/sauna_ladle_back.json'))['tree'], {})
    if not any(c.get('name') == 'spoon' for b in back.get('water_bucket', []) for layer in b.get('children', []) for c in layer.get('children', [])):
        fails.append('the ladle let go is not back in its bucket')
    if not clip('sauna_towel.json').startswith('sauna_towel_start'):
        fails.append('the towel on the pet gave it %s' % clip('sauna_towel.json'))
    d3 = json.load(open(folder + '/sauna_shower.json'))
    puddle = nodes(d3['tree'], {}).get('shower_water_1', [{}])[0]
    if puddle.get('alpha', 0) <= 0:
        fails.append('the tipped shower bucket left no puddle')
    for f in fails:
        print('FAIL:', f)
    return 1 if fails else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
