#!/usr/bin/env python3
"""Draws the pirate battle's pictures in the house style: the game's own folder
(assets/art/images/minigames/minigame_pirate_battle/), the player's ship parts of the outdoor
land (images/outside/ship/) and the far islands the battle shows (images/outside/).

    pirate_art.py [--root DIR] [--check]

The sheets match their frame tables: explosion_boom eight 128 by 128 frames in a row,
splash_1 six 96 by 96 frames, plane_plane three 65 by 29 frames one above the other at
(2, 2), (2, 35) and (2, 68). Masks are white where the masked picture shows. With --check
nothing is written: the drawings on disk must be the ones this script makes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import document, fixed2, INK, light as _light, Pen, run, short_g  # noqa: E402


GAME = 'assets/art/images/minigames/minigame_pirate_battle'
SHIP = 'assets/art/images/outside/ship'
LAND = 'assets/art/images/outside'
WOOD = '#a97f52'
WOOD_DARK = '#7d5a38'
SKY = '#8fd0f2'
SEA = '#2f8fc4'
SEA_FRONT = '#2479ab'
SUN = '#ffd75a'
SAND = '#e2c48e'
GRASS = '#74b84e'
IRON = '#4a4a52'
GOLD = '#f2b632'
WHITE = '#ffffff'
# Sails, flags and hull colours of the land's seven looks.
LOOKS = ['#f7f1e4', '#e0453a', '#2fa7c9', '#5ac26e', '#ffd75a', '#8c50be', '#323232']
HULLS = ['#a97f52', '#7d5a38', '#c0503c', '#3f6f9a', '#4f7d3a']
ENEMY = ['#6b4a2e', '#8a3a2e', '#3e4f6b']


PEN = Pen(fmt=fixed2, rx_fmt=short_g, join_all=True)
rect, circle, ellipse, path, stroke = PEN.rect, PEN.circle, PEN.ellipse, PEN.path, PEN.outline


def light(c, k=1 / 3):
    return _light(c, k)


def svg(w, h, title, body):
    return document(w, h, title, '<g>%s</g>' % body)


def poly(points, fill, line=True):
    return '<path d="M%s Z" fill="%s"%s/>' % (' L'.join('%.2f %.2f' % p for p in points), fill, stroke(line))


def hull_shape(w, h, top, fill):
    """A boat's hull in a w by h box, its deck at `top`."""
    return path('M2 %.2f L%.2f %.2f Q%.2f %.2f %.2f %.2f L%.2f %.2f Q%.2f %.2f 2 %.2f Z' %
                (top, w - 2, top, w - 8, h - 2, w * 0.7, h - 2, w * 0.3, h - 2, 8, h - 2, top), fill)


def drawings():
    out = {}
    g = lambda n: os.path.join(GAME, n + '.svg')
    s = lambda n: os.path.join(SHIP, n + '.svg')
    l = lambda n: os.path.join(LAND, n + '.svg')

    # The backdrop.
    out[g('bg_sky')] = svg(570, 360, 'an evening sky', rect(0, 0, 570, 360, SKY, line=False) +
                           rect(0, 180, 570, 180, light(SKY), line=False) + rect(0, 260, 570, 100, '#ffd9a8', line=False))
    out[g('sun')] = svg(48, 48, 'the sun', circle(24, 24, 22, SUN) + circle(18, 18, 8, light(SUN), False))
    out[g('sun_shine')] = svg(99, 99, 'the sun\'s glow', circle(49.5, 49.5, 48, '#fff1c0', False) + circle(49.5, 49.5, 34, '#fff7dc', False))
    out[g('sun_reflection-16')] = svg(90, 29, 'the sun\'s glitter on the sea',
                                      ''.join(rect(10 + 8 * (i % 3), 3 + 5 * i, 70 - 16 * (i % 3), 2.5, '#fff1c0', 1.2, False) for i in range(5)))
    waves = ''.join(path('M%.1f 8 q7 -6 14 0 t14 0' % (x,), 'none') for x in range(0, 570, 28))
    out[g('gr_sea')] = svg(570, 106, 'the open sea', rect(0, 4, 570, 102, SEA, line=False) + rect(0, 4, 570, 14, light(SEA), line=False) +
                           waves)
    out[g('gr_sea_front')] = svg(570, 96, 'the near sea', rect(0, 40, 570, 56, SEA_FRONT, line=False) +
                                 ''.join(path('M%.1f 44 q9 -8 18 0 t18 0' % (x,), 'none') for x in range(0, 570, 36)) +
                                 rect(0, 40, 570, 8, light(SEA_FRONT), line=False))

    # The player's ship, of the outdoor land.
    out[s('ship_back')] = svg(240, 122, 'the ship\'s inner hull', rect(10, 40, 220, 40, WOOD_DARK, 8) +
                              rect(108, 0, 10, 70, WOOD, 2))
    for i, c in enumerate(LOOKS, 1):
        out[s('sails_%d' % i)] = svg(150, 168, 'the ship\'s sails', path('M30 10 Q75 30 120 10 L126 100 Q75 120 24 100 Z', c) +
                                     path('M40 108 Q75 124 110 108 L114 150 Q75 162 36 150 Z', c) +
                                     path('M40 20 Q60 30 80 24 L76 60 Q56 64 38 58 Z', light(c), False))
        out[s('flag_%d_square' % i)] = svg(35, 27, 'a square flag', rect(2, 2, 31, 23, c, 2) + rect(4, 4, 14, 8, light(c), 1, False))
        out[s('flag_%d_triangle' % i)] = svg(35, 27, 'a pennant', poly([(2, 2), (33, 13.5), (2, 25)], c) + poly([(4, 5), (16, 10), (4, 12)], light(c), False))
    out[s('canon_stand_back')] = svg(34, 20, 'the cannon\'s back stand', rect(3, 6, 28, 12, WOOD_DARK, 4))
    out[s('canon_stand_front')] = svg(34, 20, 'the cannon\'s front stand', rect(5, 8, 24, 10, WOOD, 4) + circle(10, 16, 3, IRON) + circle(24, 16, 3, IRON))
    out[s('canon')] = svg(50.7, 22.1, 'a cannon', rect(2, 4, 46.7, 14.1, IRON, 6) + rect(42, 2, 7, 18.1, IRON, 3) +
                          rect(6, 6, 24, 4, light(IRON), 2, False))
    for i, c in enumerate(HULLS, 1):
        out[s('ship_front_%d' % i)] = svg(240, 122, 'the ship\'s hull', hull_shape(240, 120, 60, c) + rect(6, 62, 228, 10, light(c), 4, False) +
                                          ''.join(circle(50 + 36 * k, 88, 5, IRON) for k in range(5)))
    out[g('canon_power_up')] = svg(50.7, 22.1, 'a golden cannon', rect(2, 4, 46.7, 14.1, GOLD, 6) + rect(42, 2, 7, 18.1, GOLD, 3) +
                                   rect(6, 6, 24, 4, light(GOLD), 2, False))
    for i in range(1, 4):
        holes = ''.join(circle(60 + 50 * k + 10 * i, 80 + 6 * (k % 2), 6 + i, INK) for k in range(i))
        out[g('tolvy_ship_hole_%d' % i)] = svg(240, 122, 'holes in the hull', holes)
        # The sails show where the mask is white; each step tears more away.
        tears = ''.join(circle(40 + 30 * k, 40 + 40 * (k % 3), 10 + 4 * i, '#000000', False) for k in range(i * 2))
        out[g('tolvy_ship_mask_%d' % i)] = svg(150, 168, 'the torn sails\' mask', rect(0, 0, 150, 168, WHITE, line=False) + tears)
    # The sea line lies 164 below the mask's centre. At the enemies' mask scale 0.25 the white
    # reaches 112 units above the centre and 80 to each side: the tallest sails (their top 96
    # above the ship's origin) and a ship tilting as it sinks stay whole, since the mask hides
    # all that lies outside it.
    out[g('ship_sea_mask')] = svg(640, 896, 'the sea line', rect(0, 0, 640, 612, WHITE, line=False) + rect(0, 612, 640, 284, '#000000', line=False))

    # Projectiles and crates.
    out[g('bomb')] = svg(10, 10, 'a cannon ball', circle(5, 5, 4.2, IRON) + circle(3.6, 3.6, 1.4, light(IRON), False))
    out[g('canon_power_up_bomb')] = svg(10, 10, 'a golden cannon ball', circle(5, 5, 4.2, GOLD) + circle(3.6, 3.6, 1.4, light(GOLD), False))
    out[g('bomb_zepellin')] = svg(26, 8, 'a falling bomb', rect(1, 1, 20, 6, IRON, 3) + poly([(20, 4), (25, 1), (25, 7)], IRON))
    out[g('box_rope')] = svg(28, 36, 'a rope', path('M14 1 L14 35', 'none') + path('M4 1 L14 35 L24 1', 'none'))
    for i, c in enumerate(['#f2b632', '#5ac26e', '#e0453a'], 1):
        out[g('box_%d' % i)] = svg(28, 36, 'a crate of help', rect(2, 10, 24, 24, WOOD, 4) + rect(8, 16, 12, 12, c, 3) + path('M14 2 L14 10', 'none'))
    out[g('particle_explosion')] = svg(10, 10, 'a spark', circle(5, 5, 4, '#ffd75a', False) + circle(5, 5, 2, WHITE, False))

    # Enemy ships: size 1 (e_ship3), 2 (e_ship2) and 3 (e_ship1).
    for i, c in enumerate(ENEMY, 1):
        out[g('e_ship3_%d' % i)] = svg(76, 56, 'a small enemy boat', rect(36, 4, 4, 30, WOOD_DARK, 1) + poly([(40, 6), (62, 30), (40, 30)], '#f7f1e4') +
                                       hull_shape(76, 54, 32, c))
        out[g('e_ship2_front_%d' % i)] = svg(104, 40, 'an enemy ship\'s hull', hull_shape(104, 38, 6, c) + rect(6, 8, 92, 5, light(c), 2, False))
        out[g('e_ship1_front_%d' % i)] = svg(116, 44, 'a big enemy ship\'s hull', hull_shape(116, 42, 6, c) + rect(6, 8, 104, 5, light(c), 2, False))
    out[g('e_ship3_front_mask')] = svg(76, 56, 'the small boat\'s cannon mask', rect(0, 0, 76, 34, WHITE, line=False))
    for n, w in (('e_ship2', 104), ('e_ship1', 116)):
        out[g(n + '_back')] = svg(w, 96, 'an enemy ship\'s masts', rect(w / 2 - 3, 4, 6, 90, WOOD_DARK, 2) + rect(8, 60, w - 16, 20, WOOD_DARK, 4))
        out[g(n + '_sails_total')] = svg(w, 96, 'enemy sails', path('M%.1f 10 Q%.1f 18 %.1f 10 L%.1f 58 Q%.1f 66 %.1f 58 Z' %
                                                                     (w * 0.2, w / 2, w * 0.8, w * 0.84, w / 2, w * 0.16), WHITE))
        out[g(n + '_sails_pattern')] = svg(w, 96, 'the sails\' stripes', ''.join(rect(w * 0.2, 20 + 12 * k, w * 0.6, 5, WHITE, 2, False) for k in range(3)))
        out[g(n + '_sails_shine')] = svg(w, 96, 'the sails\' sheen', path('M%.1f 14 Q%.1f 20 %.1f 16 L%.1f 40 Q%.1f 44 %.1f 40 Z' %
                                                                          (w * 0.25, w * 0.35, w * 0.45, w * 0.45, w * 0.35, w * 0.25), WHITE, False))
        out[g(n + '_front_mask')] = svg(w, 40, 'the cannon\'s mask', rect(0, 0, w, 12, WHITE, line=False))
    out[g('e_ship2_sails_mask')] = svg(104, 96, 'torn sails', rect(0, 0, 104, 96, WHITE, line=False) + circle(40, 30, 9, '#000000', False) + circle(66, 44, 7, '#000000', False))
    for i in (1, 2):
        out[g('e_ship1_sails_mask_%d' % i)] = svg(116, 96, 'torn sails', rect(0, 0, 116, 96, WHITE, line=False) +
                                                  ''.join(circle(36 + 22 * k, 26 + 12 * (k % 2), 8, '#000000', False) for k in range(i * 2)))
    out[g('zepellin')] = svg(114, 85, 'a zeppelin', ellipse(57, 34, 52, 26, '#c9c2b4') + ellipse(44, 24, 24, 8, light('#c9c2b4'), False) +
                             poly([(100, 20), (112, 8), (112, 30)], '#a8a090') + rect(40, 62, 34, 14, WOOD, 4) + path('M48 56 L46 62 M66 56 L68 62', 'none'))

    # Sheets.
    frames = ''
    for i in range(8):
        k = (i + 1) / 8
        x = 64 + 128 * i
        fade = 1 - max(0, k - 0.5) * 1.6
        frames += '<g opacity="%.2f">%s%s%s</g>' % (fade, circle(x, 64, 14 + 40 * k, '#f49a3a'), circle(x, 64, 8 + 30 * k, SUN, False),
                                                     circle(x - 8 * k, 56, 4 + 14 * k, '#fff1c0', False))
    out[g('explosion_boom')] = svg(1024, 128, 'an explosion, eight frames', frames)
    frames = ''
    for i in range(6):
        k = (i + 1) / 6
        x = 48 + 96 * i
        hgt = 70 * math.sin(math.pi * min(1, k * 1.2))
        frames += path('M%.1f 94 Q%.1f %.1f %.1f %.1f Q%.1f %.1f %.1f 94 Z' % (x - 28, x - 20, 94 - hgt, x, 94 - hgt - 4, x + 20, 94 - hgt, x + 28), '#a6d9f4')
        frames += circle(x - 14, 90 - hgt * 0.9, 3, WHITE, False) + circle(x + 12, 88 - hgt, 2.5, WHITE, False)
    out[g('splash_1')] = svg(576, 96, 'a splash, six frames', frames)
    frames = ''
    for i, y in enumerate((2, 35, 68)):
        prop = 8 - 6 * i
        frames += ('<g transform="translate(2 %d)">' % y + ellipse(36, 15, 26, 8, '#e0453a') + rect(22, 4, 22, 4, '#c0503c', 2) +
                   rect(22, 21, 22, 4, '#c0503c', 2) + poly([(6, 8), (12, 15), (6, 22)], '#c0503c') +
                   rect(61, 15 - prop, 3, 2 * prop, IRON, 1) + circle(42, 12, 3, '#a6d9f4') + '</g>')
    out[g('plane_plane')] = svg(67, 97, 'a small plane, three frames', frames)

    # The far islands.
    def island(w, h, peak, title, palms):
        body = path('M4 %.1f Q%.1f %.1f %.1f %.1f Q%.1f %.1f %.1f %.1f Z' % (h - 4, w * 0.3, peak, w / 2, peak, w * 0.7, peak, w - 4, h - 4), GRASS)
        body += rect(2, h - 12, w - 4, 10, SAND, 4)
        for k in range(palms):
            x = w * (0.35 + 0.15 * k)
            body += rect(x - 2, peak - 18, 4, 22, WOOD, 2) + ellipse(x, peak - 20, 14, 5, '#5aa03c')
        return svg(w, h, title, body)
    out[l('island_far_1')] = island(163, 71, 22, 'a far island', 1)
    out[l('island_far_2')] = island(133, 75, 26, 'a far island', 2)
    out[l('island_pirate')] = island(269, 158, 60, 'the pirates\' island', 3)
    for n, w in (('island_far_1_shadow', 163), ('island_far_2_shadow', 133), ('island_far_4_shadow', 269)):
        out[l(n)] = svg(w, 62, 'an island\'s reflection', ellipse(w / 2, 31, w / 2 - 3, 28, WHITE, False))
    return out


def main():
    return run(lambda root: drawings(), 'pirate_art.py')


if __name__ == '__main__':
    sys.exit(main())
