#!/usr/bin/env python3
"""Checks the dumps of sauna.script: the sandglass's tap gives the pet its clip, the stones
poured on raise the fog, the shower bucket leaves a puddle, and both dogs and the named fixtures are on show."""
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
    for name in ['stones', 'clock', 'fog', 'towel_1', 'towel_2', 'shower_plug', 'character', 'extra_character', 'home_button', 'shower_bucket']:
        if name not in t1:
            fails.append('no %s in the sauna' % name)
    d2 = json.load(open(folder + '/sauna_fog.json'))
    fog = nodes(d2['tree'], {}).get('fog', [{}])[0]
    if fog.get('alpha', 0) <= 0.1:
        fails.append('water on the stones left the fog at %s' % fog.get('alpha'))
    d3 = json.load(open(folder + '/sauna_shower.json'))
    puddle = nodes(d3['tree'], {}).get('shower_water_1', [{}])[0]
    if puddle.get('alpha', 0) <= 0:
        fails.append('the tipped shower bucket left no puddle')
    for f in fails:
        print('FAIL:', f)
    return 1 if fails else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
