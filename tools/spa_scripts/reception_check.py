#!/usr/bin/env python3
"""Checks the dumps of reception.script: the hall's named pieces and the HUD's spa menu, a wall
light that went out, and a refused door that left the hall usable; then the pool through its door, with four candles lit."""
import json
import sys


def nodes(n, out):
    out.setdefault(n.get('name', ''), []).append(n)
    for c in n.get('children', []):
        nodes(c, out)
    return out


def main(folder):
    fails = []
    d1 = json.load(open(folder + '/reception_1.json'))
    t1 = nodes(d1['tree'], {})
    if d1['scene'] != 'spa_reception':
        fails.append('the scene is %s' % d1['scene'])
    for name in ['door_1', 'door_2', 'door_3', 'light_1', 'light_2', 'light_3', 'character', 'painting', 'mandala', 'mandala_desk',
                 'gong', 'shelf', 'mortar', 'sticks', 'tree', 'fruit_1', 'watering_can', 'smoothie_desk', 'blender', 'front_desk',
                 'reception_character', 'salt_lamp', 'bamboo', 'statue', 'mandala_button', 'smoothie_button', 'inside', 'closed', 'opened']:
        if name not in t1:
            fails.append('no %s in the hall' % name)
    if d1.get('pet') is None:
        fails.append('no pet on show')
    hud = t1.get('main_interface', [{}])[0]
    shown = {c.get('name') for c in hud.get('children', []) if c.get('visible')}
    if 'status' in shown:
        fails.append('the HUD shows its need bars in the spa: %s' % sorted(shown))
    glow1 = [n for n in nodes(t1['light_2'][0], {}).get('glow', [])]
    d2 = json.load(open(folder + '/reception_2.json'))
    glow2 = nodes(nodes(d2['tree'], {})['light_2'][0], {}).get('glow', [])
    if not glow1 or not glow2 or glow1[0]['visible'] == glow2[0]['visible']:
        fails.append('tapping light_2 did not switch its glow')
    d3 = json.load(open(folder + '/reception_3.json'))
    t3 = nodes(d3['tree'], {})
    if d3['scene'] != 'spa_nose':
        fails.append('door_3 led to %s' % d3['scene'])
    if 'magnifier' not in t3:
        fails.append('no magnifier in the nose-care room')
    d4 = json.load(open(folder + '/pool_1.json'))
    t4 = nodes(d4['tree'], {})
    if d4['scene'] != 'spa_pool':
        fails.append('door_2 led to %s' % d4['scene'])
    elif not t4.get('filter') or t4['filter'][0]['alpha'] != 0:
        fails.append('four lit candles left the darkness at %s' % t4.get('filter', [{}])[0].get('alpha'))
    for f in fails:
        print('FAIL:', f)
    return 1 if fails else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
