#!/usr/bin/env python3
"""Checks the dumps of reception.script: the hall's named pieces and the HUD's spa menu, a wall
light that went out, and a refused door that left the hall usable; a walk from the land's entry across the
hall to the sauna's door, which leads in; then the pool through its door, with four candles lit, and its props played."""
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
    walked = json.load(open(folder + '/reception_walked.json'))
    if (walked.get('pet') or {}).get('clip', '').startswith('walk'):
        fails.append('the pet is still walking after its walk across the hall')
    if json.load(open(folder + '/reception_sauna.json'))['scene'] != 'spa_sauna':
        fails.append('walking to the sauna door and tapping it did not lead into the sauna')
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
    # The pool's props, played: a bomb colours the water, a toy floats, the tea brews, the faucet runs.
    d5 = json.load(open(folder + '/pool_bomb.json'))
    if 'bath_bomb_1' not in nodes(nodes(d5['tree'], {}).get('pool', [{}])[0], {}):
        fails.append('a bath bomb tapped on the rim did not drop into the water')
    d6 = json.load(open(folder + '/pool_tea.json'))
    t6 = nodes(d6['tree'], {})
    toys = nodes(t6.get('pool', [{}])[0], {})
    if 'toy_2' not in toys:
        fails.append('the duck carried over the water is not in the pool')
    water = nodes(t6.get('teapot', [{}])[0], {}).get('water', [])
    if not water or water[0]['alpha'] != 0:
        fails.append('the teapot did not brew')
    d7 = json.load(open(folder + '/pool_faucet.json'))
    stream = nodes(nodes(d7['tree'], {}).get('pipe', [{}])[0], {}).get('water', [])
    if not stream or stream[0]['alpha'] < 0.99:
        fails.append('the faucet did not run')
    for f in fails:
        print('FAIL:', f)
    return 1 if fails else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
