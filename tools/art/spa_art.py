#!/usr/bin/env python3
"""Draws the spa reception's and the pool room's pictures in the house style into assets/art/images/spa/reception/,
the corner's small mandala into assets/art/images/spa/mandala/ and the two spa wall pictures
into assets/art/images/spa/decorations/.

    spa_art.py [--root DIR] [--check]

With --check nothing is written: the drawings on disk must be the ones this script makes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import dark, document, light, palette, Pen, run, short_g  # noqa: E402


REC = 'assets/art/images/spa/reception'
MAN = 'assets/art/images/spa/mandala'
POOL = 'assets/art/images/spa/pool'
DEC = 'assets/art/images/spa/decorations'


class Art:
    def __init__(self, pal):
        self.p = pal
        self.ink = pal['outline']['colour']
        self.lw = pal['outline']['width']
        self.s = pal['spa']
        self.files = {}
        pen = Pen(self.ink, self.lw, fmt=short_g, join_all=True)
        self.st, self.rect, self.ell, self.path = pen.outline, pen.rect, pen.ellipse, pen.path

    def put(self, folder, name, w, h, title, body):
        self.files[os.path.join(folder, name + '.svg')] = document(w, h, title, body, xml_header=True)

    # ---- pieces ----
    def lit_rect(self, x, y, w, h, c, r=4):
        m = self.lw / 2
        return (self.rect(x + m, y + m, w - 2 * m, h - 2 * m, c, r)
                + self.rect(x + m + 2, y + m + 2, max(w * 0.35, 1), max(h * 0.25, 1), light(c), min(r, 2), False))

    def fruit(self, name, w, h, c, leaf=True, title='a fruit'):
        m = self.lw
        body = self.ell(w / 2, h * 0.56, w / 2 - m, h * 0.42 - m / 2, c)
        body += self.ell(w * 0.36, h * 0.42, w * 0.12, h * 0.1, light(c), False)
        if leaf:
            body += self.path('M%g %g q %g %g %g %g' % (w / 2, h * 0.16, w * 0.1, -h * 0.12, w * 0.3, -h * 0.08), self.s['leaf'])
            body += self.rect(w / 2 - 1, h * 0.04, 2, h * 0.14, self.s['wood_dark'], 1, False)
        self.put(REC, name, w, h, title, body)

    def sign(self, name, c, mark, opened):
        w, h = 40, 20
        body = self.lit_rect(0, 0, w, h, c if not opened else light(c, 0.2), 4)
        cx, cy = w / 2, h / 2
        if mark == 'sauna':
            body += ''.join(self.path('M%g 15 q -3 -4 0 -8 q 3 -3 0 -6' % (cx - 6 + 6 * i), 'none', extra=' stroke-linecap="round"') for i in range(3))
        elif mark == 'pool':
            body += self.path('M8 13 q 4 -4 8 0 t 8 0 t 8 0', 'none', extra=' stroke-linecap="round"')
            body += self.path('M8 8 q 4 -4 8 0 t 8 0 t 8 0', 'none', extra=' stroke-linecap="round"')
        else:
            body += self.path('M%g 4 q 6 2 4 8 q -2 4 -4 4 q -2 0 -4 -4 q -2 -6 4 -8 z' % cx, self.p['pet']['nose'])
        if opened:
            body += self.ell(w - 5, 5, 2.5, 2.5, self.p['ui']['button'])
        self.put(REC, name, w, h, 'the %s door sign%s' % (mark, ', open' if opened else ''), body)

    def draw_reception(self):
        s, P = self.s, self.p
        # The hall's structure.
        w, h = 650, 232
        body = self.rect(0, 0, w, h, s['wall'], 0, False)
        body += self.rect(0, h - 40, w, 40, s['wall_band'], 0, False)
        body += ''.join(self.rect(20 + 130 * i, 28, 90, 120, light(s['wall'], 0.2), 8, False) for i in range(5))
        body += self.rect(0, h - 42, w, 4, s['wood'], 0, False)
        self.put(REC, 'wall', w, h, 'the back wall of the spa hall, with soft panels and a wooden rail', body)
        w, h = 60, 360
        body = self.rect(0, 0, w, h, dark(s['wall'], 0.1), 0, False) + self.rect(0, 0, 10, h, dark(s['wall'], 0.2), 0, False)
        body += self.rect(0, 250, w, 110, s['floor_dark'], 0, False)
        self.put(REC, 'wall_side', w, h, 'a side wall of the spa hall', body)
        w, h = 535, 130
        body = self.rect(0, 0, w, h, s['floor'], 0, False)
        body += ''.join(self.rect(0, 6 + 26 * i, w, 2, s['floor_dark'], 0, False) for i in range(5))
        body += ''.join(self.rect(30 + 107 * i + (i % 2) * 40, 6 + 26 * (i % 5), 2, 24, s['floor_dark'], 0, False) for i in range(5))
        self.put(REC, 'floor', w, h, 'a stretch of the wooden floor of the spa hall', body)
        w, h = 300, 52
        body = self.ell(150, 26, 148, 24, s['teal']) + self.ell(150, 26, 120, 17, s['teal_light'], False) + self.ell(150, 26, 90, 11, s['teal'], False)
        self.put(REC, 'carpet', w, h, 'a round teal carpet', body)
        # Doors.
        views = {'sauna': s['sauna'], 'pool': s['pool'], 'nose': s['nose']}
        for k, c in views.items():
            body = self.rect(0.6, 0.6, 74.8, 124.8, c, 8)
            body += self.rect(10, 14, 56, 60, light(c, 0.45), 6, False)
            if k == 'sauna':
                body += self.rect(6, 84, 64, 10, s['wood'], 2) + self.rect(6, 104, 64, 10, s['wood'], 2)
            elif k == 'pool':
                body += self.rect(4, 92, 68, 30, s['teal_light'], 6)
            else:
                body += self.rect(16, 84, 44, 30, P['white'], 4) + self.rect(34, 88, 8, 22, P['gift']['box'], 1, False) + self.rect(27, 95, 22, 8, P['gift']['box'], 1, False)
            self.put(REC, 'door_inside_' + k, 76, 126, 'the %s seen through an open door' % k, body)
            self.sign('door_sign_' + k, s['stone'], k, False)
            self.sign('door_sign_%s_open' % k, s['stone'], k, True)
        body = self.rect(0.6, 0.6, 84.8, 134.8, s['wood'], 8) + self.rect(12, 16, 62, 46, light(s['wood']), 6, False)
        body += self.rect(12, 74, 62, 46, dark(s['wood'], 0.1), 6, False)
        self.put(REC, 'door_closed', 86, 136, 'a closed wooden door', body)
        self.put(REC, 'door_opened', 30, 150, 'a wooden door leaf swung open',
                 self.path('M1 10 L29 1 L29 149 L1 140 Z', s['wood']) + self.path('M6 18 L24 12 L24 60 L6 64 Z', light(s['wood']), False))
        self.put(REC, 'door_handle', 8, 18, 'a brass door handle', self.rect(0.6, 0.6, 6.8, 16.8, s['gold'], 3))
        # Wall light.
        self.put(REC, 'lamp', 30, 24, 'a round wall lamp',
                 self.path('M3 22 L27 22 L22 4 Q15 0 8 4 Z', s['gold']) + self.ell(12, 8, 3, 3, light(s['gold']), False))
        self.put(REC, 'lamp_add', 70, 56, 'the glow of a wall lamp',
                 self.ell(35, 28, 34, 27, P['ui']['glow'], False, ' fill-opacity="0.5"') + self.ell(35, 28, 20, 16, P['ui']['glow_light'], False, ' fill-opacity="0.8"'))
        self.put(REC, 'shadow', 46, 12, 'a soft floor shadow', self.ell(23, 6, 22, 5.5, P['shadow'], False))
        # Mandala corner.
        body = self.rect(0.6, 0.6, 94.8, 94.8, s['wood'], 8) + self.rect(8, 8, 80, 80, P['cream'], 4) + self.rect(11, 11, 18, 4, light(s['wood']), 2, False)
        self.put(REC, 'mandala_frame', 96, 96, 'a wooden frame for a coloured mandala', body)
        for on in (False, True):
            c = s['lilac'] if not on else dark(s['lilac'], 0.2)
            body = self.ell(20, 20, 18.5, 18.5, c) + ''.join(
                self.ell(20 + 8 * math.cos(a * math.pi / 3), 20 + 8 * math.sin(a * math.pi / 3), 4, 4, P['white'], False) for a in range(6))
            body += self.ell(20, 20, 4, 4, s['gold'], False)
            self.put(REC, 'button_mandala_' + ('on' if on else 'off'), 40, 40, 'the mandala button' + (', pressed' if on else ''), body)
        self.put(REC, 'mandala_desk', 130, 56, 'a low colouring desk',
                 self.lit_rect(0, 0, 130, 14, s['wood']) + self.rect(8, 13, 8, 42, s['wood_dark'], 2) + self.rect(114, 13, 8, 42, s['wood_dark'], 2))
        self.put(REC, 'brush_cup_back', 22, 28, 'the back of a brush cup', self.rect(0.6, 0.6, 20.8, 26.8, dark(s['teal'], 0.2), 4))
        self.put(REC, 'brush_cup_front', 22, 20, 'the front of a brush cup', self.lit_rect(0, 0, 22, 20, s['teal']))
        for i, c in enumerate(('#e0453a', '#3c8fe0', '#ffd75a')):
            self.put(REC, 'brush_%d' % (i + 1), 8, 38, 'a paint brush',
                     self.rect(2, 0.6, 4, 28, s['wood']) + self.path('M2 28 L6 28 L5 37 L3 37 Z', c))
        for i, c in enumerate(('#5ac26e', '#e07832', '#8c50be')):
            self.put(REC, 'pencil_%d' % (i + 1), 40, 8, 'a coloured pencil',
                     self.path('M0.6 0.6 L32 0.6 L39.4 4 L32 7.4 L0.6 7.4 Z', c) + self.path('M32 0.6 L39.4 4 L32 7.4 Z', P['cooking']['paper'], False))
        self.put(REC, 'mandala_glass', 18, 24, 'a water glass for brushes',
                 self.rect(0.6, 0.6, 16.8, 22.8, P['cooking']['glass'], 3) + self.rect(2, 9, 14, 13, s['pool'], 2, False))
        self.put(REC, 'mandala_palette', 30, 12, 'a paint palette',
                 self.ell(15, 6, 14.4, 5.4, P['cream']) + ''.join(self.ell(6 + 6 * i, 6, 2, 2, c, False) for i, c in enumerate(('#e0453a', '#ffd75a', '#3c8fe0', '#5ac26e'))))
        for k, c in (('gold', s['gold']), ('purple', '#8c50be'), ('white', '#f7f1e4')):
            body = self.rect(0, 0, 64, 64, c, 0, False) + ''.join(
                self.path('M%g %g l2 -5 l2 5 l5 2 l-5 2 l-2 5 l-2 -5 l-5 -2 z' % (6 + (i * 23) % 56, 6 + (i * 37) % 56), light(c, 0.6), False)
                for i in range(9))
            self.put(REC, 'glitter_%s_pattern' % k, 64, 64, 'a %s glitter pattern' % k, body)
        # Gong.
        self.put(REC, 'gong_stand', 86, 120, 'the wooden stand of a gong',
                 self.rect(4, 0.6, 10, 118.8, s['wood_dark'], 3) + self.rect(72, 0.6, 10, 118.8, s['wood_dark'], 3) + self.rect(0.6, 108, 84.8, 11.4, s['wood'], 3))
        self.put(REC, 'gong_shadow', 96, 16, 'the floor shadow of a gong', self.ell(48, 8, 47, 7, P['shadow'], False))
        self.put(REC, 'gong_plate', 62, 62, 'a round bronze gong plate',
                 self.ell(31, 31, 30.3, 30.3, s['gold']) + self.ell(31, 31, 18, 18, s['gold_dark'], False) + self.ell(31, 31, 10, 10, s['gold'], False)
                 + self.ell(20, 18, 7, 4, light(s['gold']), False))
        self.put(REC, 'gong_stick', 10, 56, 'a gong beater hung from its top',
                 self.rect(3.5, 0.6, 3, 44, s['wood']) + self.ell(5, 49, 4.4, 6.4, '#e0453a'))
        self.put(REC, 'gong-top', 96, 18, 'the carved top bar of a gong stand',
                 self.path('M0.6 17.4 L6 4 Q48 -2 90 4 L95.4 17.4 Z', s['wood']) + self.rect(10, 6, 30, 3, light(s['wood']), 1, False))
        # Shelf, mortar and incense.
        self.put(REC, 'shelf', 120, 14, 'a wooden wall shelf', self.lit_rect(0, 0, 120, 14, s['wood']))
        self.put(REC, 'mortar_back', 28, 20, 'the inside of a stone mortar', self.ell(14, 8, 13.4, 7.4, dark(s['stone'], 0.25)))
        self.put(REC, 'mortar_front', 28, 16, 'a stone mortar', self.path('M0.6 2 L27.4 2 Q26 15.4 14 15.4 Q2 15.4 0.6 2 Z', s['stone'])
                 + self.ell(8, 6, 4, 2, light(s['stone']), False))
        self.put(REC, 'mortar_stick', 6, 30, 'a pestle', self.rect(0.6, 0.6, 4.8, 28.8, light(s['stone'], 0.1), 2.4))
        self.put(REC, 'aroma_sticks_back', 22, 18, 'the back of an incense pot', self.rect(0.6, 0.6, 20.8, 16.8, dark(s['teal'], 0.25), 4))
        self.put(REC, 'aroma_sticks_front', 22, 12, 'an incense pot', self.lit_rect(0, 0, 22, 12, s['teal']))
        for n, hh in (('aroma_sticks_middle', 34), ('aroma_one_stick', 32)):
            self.put(REC, n, 4, hh, 'an incense stick', self.rect(1, 0.6, 2, hh - 1.2, s['wood_dark'], 1) + self.ell(2, 1.6, 1.4, 1.4, '#e07832', False))
        self.put(REC, 'aroma_one_stick_shadow', 4, 30, 'the shadow of an incense stick', self.rect(1, 0, 2, 30, P['shadow'], 1, False))
        # Tree and fruits.
        self.put(REC, 'tree_stem', 24, 70, 'a small tree stem in a pot',
                 self.rect(9, 0.6, 6, 56, s['wood_dark'], 2) + self.path('M2 52 L22 52 L19 69.4 L5 69.4 Z', '#e07832'))
        body = ''.join(self.ell(cx, cy, r, r * 0.9, s['leaf']) for cx, cy, r in ((55, 30, 28), (28, 52, 26), (82, 52, 26), (55, 62, 30)))
        body += ''.join(self.ell(cx, cy, r, r * 0.9, s['leaf'], False) for cx, cy, r in ((55, 30, 27), (28, 52, 25), (82, 52, 25), (55, 62, 29)))
        body += self.ell(44, 22, 12, 8, light(s['leaf']), False)
        self.put(REC, 'tree_crown', 110, 96, 'the leafy crown of a fruit tree', body)
        self.fruit('smoothie_apple_red', 24.8, 29.6, '#e0453a', title='a red apple')
        self.fruit('apple2', 27.9, 25.2, '#c8283c', title='a round red apple')
        self.fruit('smoothie_orange', 28.8, 28.8, '#f49a3a', title='an orange')
        self.fruit('orange2', 30.6, 25.2, '#f2a03c', title='a flat orange')
        self.fruit('lemon1', 23, 28, '#ffd75a', title='a lemon')
        self.fruit('lemon2', 23, 28, '#f6e08a', False, title='a pale lemon')
        self.fruit('smoothie_pear', 16, 18, '#c9d94a', title='a pear')
        self.fruit('smoothie_apple_green', 16, 18, '#8cc866', title='a green apple')
        # Watering can and its water.
        self.put(REC, 'bucket', 44, 36, 'a watering can',
                 self.path('M10 10 L34 10 L32 35.4 L12 35.4 Z', s['teal']) + self.path('M10 18 L1 6 L3 4 L12 14', s['teal'])
                 + self.path('M22 10 Q30 0 38 10', 'none') + self.rect(14, 14, 6, 14, light(s['teal']), 2, False))
        frames = ''
        for f in range(6):
            x0 = f * 96
            frames += self.path('M%g 4 q 10 30 %g 88' % (x0 + 80, -4 + f), 'none', False,
                                ' stroke="%s" stroke-width="6" stroke-linecap="round" stroke-opacity="0.8"' % P['water']['drop'])
            frames += ''.join(self.ell(x0 + 78 + ((f + i) % 3) * 3, 14 + ((f * 13 + i * 17) % 70), 2, 3, P['water']['drop_light'], False) for i in range(4))
        self.put(REC, 'water_water', 576, 96, 'six frames of water pouring from a watering can', frames)
        # Smoothie bar.
        self.put(REC, 'smoothie_desk', 150, 62, 'the smoothie bar counter',
                 self.lit_rect(0, 0, 150, 12, P['white']) + self.rect(6, 11, 138, 50.4, s['teal']) + self.rect(12, 18, 126, 6, s['teal_light'], 2, False))
        self.put(REC, 'smoothie_basket_back', 40, 16, 'the back of a fruit basket', self.rect(0.6, 0.6, 38.8, 14.8, dark(s['wood'], 0.2), 4))
        self.put(REC, 'smoothie_basket_front', 42, 14, 'a woven fruit basket',
                 self.lit_rect(0, 0, 42, 14, s['wood']) + ''.join(self.rect(5 + 8 * i, 2, 2, 10, s['wood_dark'], 1, False) for i in range(5)))
        self.put(REC, 'smoothie_maker', 34, 62, 'a blender',
                 self.path('M5 2 L29 2 L26 40 L8 40 Z', P['cooking']['glass']) + self.rect(4, 40, 26, 21.4, '#e0453a', 4) + self.rect(3, 0.6, 28, 5, P['cooking']['steel'], 2))
        self.put(REC, 'smoothie_coaster', 34, 8, 'a round coaster', self.ell(17, 4, 16.4, 3.4, s['bamboo']))
        for i, c in ((1, '#eb6f9a'), (2, '#5ab4e6')):
            self.put(REC, 'smoothie_decor%d' % i, 14, 28, 'a sprinkle shaker',
                     self.rect(1, 8, 12, 19.4, c, 3) + self.rect(2, 0.6, 10, 8, P['cooking']['steel'], 2) + self.rect(3, 12, 3, 10, light(c), 1, False))
        for on in (False, True):
            c = '#eb6f9a' if not on else dark('#eb6f9a', 0.2)
            self.put(REC, 'button_smoothie_' + ('on' if on else 'off'), 40, 40, 'the smoothie button' + (', pressed' if on else ''),
                     self.ell(20, 20, 18.5, 18.5, c) + self.path('M13 12 L27 12 L25 31 L15 31 Z', P['white']) + self.rect(21, 6, 2, 10, s['bamboo'], 1, False))
        # Front desk.
        self.put(REC, 'chair', 60, 70, 'an office chair seen from behind a desk',
                 self.rect(8, 0.6, 44, 50, s['lilac'], 8) + self.rect(26, 50, 8, 19.4, P['cooking']['steel_dark'], 2))
        self.put(REC, 'reception_desk', 170, 72, 'the reception counter',
                 self.lit_rect(0, 0, 170, 12, s['wood']) + self.rect(4, 11, 162, 60.4, s['stone']) + self.rect(20, 24, 130, 34, light(s['stone']), 6, False)
                 + self.ell(85, 41, 10, 10, s['teal'], False))
        self.put(REC, 'bamboo_pot_back', 26, 20, 'the back of a bamboo pot', self.rect(0.6, 0.6, 24.8, 18.8, dark(s['stone'], 0.3), 4))
        self.put(REC, 'bamboo_pot_front', 26, 18, 'a bamboo pot', self.lit_rect(0, 0, 26, 18, s['stone']))
        self.put(REC, 'bamboo_plant', 26, 56, 'lucky bamboo stems',
                 ''.join(self.rect(6 + 6 * i, 4 + 8 * i, 4, 50 - 8 * i, s['bamboo'], 2) for i in range(3))
                 + self.path('M12 12 q 8 -8 12 -4', s['leaf']))
        self.put(REC, 'salt_lamp', 20, 26, 'a pink salt lamp',
                 self.path('M3 20 Q1 8 10 1 Q19 8 17 20 Z', s['salt']) + self.rect(2, 20, 16, 5.4, s['wood'], 2) + self.ell(8, 9, 2.5, 4, light(s['salt']), False))
        self.put(REC, 'salt_lamp_add', 50, 50, 'the glow of a salt lamp', self.ell(25, 25, 24, 24, '#f8c286', False, ' fill-opacity="0.6"'))
        self.put(REC, 'computer_mouse', 10, 6, 'a computer mouse', self.ell(5, 3, 4.4, 2.4, P['white']))
        self.put(REC, 'computer_add', 34, 26, 'the glow of a computer screen', self.rect(0, 0, 34, 26, '#bfe6f9', 6, False, ' fill-opacity="0.6"'))
        self.put(REC, 'computer', 38, 40, 'a computer screen on its foot',
                 self.rect(0.6, 0.6, 36.8, 28, '#3a3a44', 4) + self.rect(4, 4, 30, 21, P['night']['screen'], 2, False) + self.rect(15, 28, 8, 8, '#3a3a44', 0)
                 + self.rect(8, 35, 22, 4.4, '#3a3a44', 2))
        self.put(REC, 'statue', 18, 26, 'a small stone statue of a sitting dog',
                 self.rect(2, 18, 14, 7.4, s['stone'], 2) + self.path('M4 18 Q3 8 9 6 Q15 8 14 18 Z', light(s['stone'], 0.1)) + self.ell(9, 5, 4.4, 4.4, light(s['stone'], 0.1)))

    def draw_decorations(self):
        s, P = self.s, self.p
        for i, (c, what) in enumerate(((s['teal'], 'a lotus flower'), (s['lilac'], 'stones stacked by the water'))):
            body = self.rect(0.6, 0.6, 54.8, 42.8, s['wood'], 4) + self.rect(5, 5, 46, 34, P['cream'], 2)
            if i == 0:
                body += ''.join(self.ell(28 + 8 * math.cos(a), 26 + 5 * math.sin(a), 6, 4, '#f4a6c8') for a in (math.pi, -math.pi / 2, 0))
                body += self.rect(8, 30, 40, 6, c, 3, False)
            else:
                body += self.ell(28, 33, 12, 4, c) + self.ell(28, 25, 9, 4, light(c, 0.2)) + self.ell(28, 18, 6, 3, c)
            self.put(DEC, 'spa_painting_%d' % (i + 1), 56, 44, 'a framed picture of ' + what, body)

    def draw_pool(self):
        s, P = self.s, self.p
        w, h = 704, 360
        body = self.rect(0, 0, w, h, dark(s['teal'], 0.35), 0, False)
        body += self.rect(0, 0, w, 150, dark(s['teal'], 0.45), 0, False)
        body += ''.join(self.rect(40 + 160 * i, 30, 90, 100, dark(s['teal'], 0.25), 40, False) for i in range(4))
        body += self.rect(0, 150, w, 6, dark(s['stone'], 0.3), 0, False)
        body += ''.join(self.rect(0, 170 + 40 * i, w, 2, dark(s['teal'], 0.45), 0, False) for i in range(5))
        body += ''.join(self.rect(30 + 90 * i + (i % 2) * 30, 156, 2, 204, dark(s['teal'], 0.45), 0, False) for i in range(8))
        body += self.rect(40, 40, 28, 280, dark(s['stone'], 0.2), 6) + self.rect(636, 40, 28, 280, dark(s['stone'], 0.2), 6)
        self.put(POOL, 'hall', w, h, 'a dim tiled bath hall with arched niches and two pillars', body)
        pw, ph = 402, 219
        ring = 'M43 102 A180 84 0 1 1 403 102 A180 84 0 1 1 43 102 Z M55 102 A168 72 0 1 0 391 102 A168 72 0 1 0 55 102 Z'
        self.put(POOL, 'pool_back_nowater', pw, ph, 'the inside of an oval stone pool', self.ell(223, 104, 170, 74, dark(s['stone'], 0.3)))
        self.put(POOL, 'pool_back_water', pw, ph, 'the water of the pool, white to be tinted',
                 self.ell(223, 100, 150, 60, P['white'], False) + self.ell(180, 78, 60, 14, P['white'], False, ' fill-opacity="0.6"'))
        self.put(POOL, 'pool_back_edge', pw, ph, 'the back rim of the pool',
                 self.path('M43 102 A180 84 0 0 1 403 102 L391 102 A168 72 0 0 0 55 102 Z', s['stone']))
        self.put(POOL, 'pool_fence', pw, ph, 'a low fence of stone posts behind the pool',
                 ''.join(self.rect(75 + 34 * i, 2 + abs(4.5 - i) * 3, 8, 18, light(s['stone'], 0.1), 3) for i in range(9)))
        self.put(POOL, 'pool_front', pw, ph, 'the front rim of the pool',
                 self.path('M43 102 A180 84 0 0 0 403 102 L403 124 A180 84 0 0 1 43 124 Z', s['stone'])
                 + self.path('M55 102 A168 72 0 0 0 391 102 L403 102 A180 84 0 0 1 43 102 Z', light(s['stone'], 0.1), False)
                 + self.path('M80 160 q 70 34 150 36', 'none', False, ' stroke="%s" stroke-width="4" stroke-linecap="round"' % light(s['stone'])))
        self.put(POOL, 'pipe', 40, 40, 'a brass faucet',
                 self.rect(14, 10, 12, 29.4, s['gold'], 3) + self.path('M14 14 L2 14 L2 22 L14 22', s['gold']) + self.ell(20, 8, 8, 4, s['gold_dark']))
        self.put(POOL, 'floor_shadow', 40, 8, 'a soft floor shadow', self.ell(20, 4, 19, 3.5, P['shadow'], False))
        sizes = {9: (30, 55), 2: (29, 32), 1: (28, 31), 8: (30, 56), 7: (30, 55), 3: (33, 36), 6: (30, 58), 5: (34, 65), 4: (36, 40)}
        for n, (cw, chh) in sizes.items():
            c = ('#f7f1e4', '#f4bcd0', '#fbe7a6')[n % 3]
            self.put(POOL, 'candle%d' % n, cw, chh, 'a wax candle',
                     self.rect(0.6, 3, cw - 1.2, chh - 3.6, c, 4) + self.rect(4, 6, cw * 0.25, chh * 0.5, light(c, 0.5), 2, False)
                     + self.rect(cw / 2 - 1, 0, 2, 5, P['ink'], 1, False))
        self.put(POOL, 'candle_fire', 25, 36, 'a candle flame',
                 self.path('M12.5 1 Q22 18 19 27 Q16 35 12.5 35 Q9 35 6 27 Q3 18 12.5 1 Z', '#f49a3a', False)
                 + self.path('M12.5 12 Q17 22 15.5 28 Q14 32 12.5 32 Q11 32 9.5 28 Q8 22 12.5 12 Z', '#ffd75a', False))
        self.put(POOL, 'candle_glow_overlay', 38, 38, 'the warm glow around a flame', self.ell(19, 19, 18, 18, P['ui']['glow'], False, ' fill-opacity="0.6"'))
        self.put(POOL, 'filter_multiply40', 64, 64, 'the darkness of the unlit hall, a flat dark blue', self.rect(0, 0, 64, 64, '#3a4a7a', 0, False))

    def draw_pool_props(self):
        s, P = self.s, self.p
        sh = P['shadow']
        wood, stone, gold = s['wood'], s['stone'], s['gold']
        cols = {'purple': s['bomb_purple'], 'green': s['bomb_green'], 'red': s['bomb_red']}
        self.put(POOL, 'pillar_back', 30, 110, 'a slim stone pillar', self.rect(4, 0.6, 22, 108.8, light(stone, 0.1), 4) + self.rect(0.6, 0.6, 28.8, 10, stone, 3)
                 + self.rect(0.6, 99.4, 28.8, 10, stone, 3))
        self.put(POOL, 'pillar_front', 44, 340, 'a thick stone pillar', self.rect(6, 0.6, 32, 338.8, light(stone, 0.05), 6) + self.rect(10, 10, 8, 320, light(stone, 0.4), 3, False)
                 + self.rect(0.6, 318, 42.8, 21.4, stone, 4))
        self.put(POOL, 'pool_back_water_mask', 402, 219, 'the water of the pool, a white mask', self.ell(201, 110, 144, 57, P['white'], False))
        wl = self.path('M0 0 H420 V222 Q210 268 0 222 Z', P['white'], False)
        self.put(POOL, 'water_tolvy_white_mask_big', 420, 300, 'all above the water line, a white mask', wl)
        self.put(POOL, 'water_toys_white_mask_big', 420, 300, 'all above the water line for floating toys, a white mask',
                 self.path('M0 0 H420 V240 Q210 274 0 240 Z', P['white'], False))
        self.put(POOL, 'bath_items_shadow', 41, 18, 'a soft shadow under a small thing', self.ell(20.5, 9, 20, 8, sh, False))
        self.put(POOL, 'stool_items_shadow', 44, 12, 'a soft shadow on a stool', self.ell(22, 6, 21, 5.5, sh, False))
        self.put(POOL, 'stool', 54, 36, 'a round wooden stool', self.rect(8, 8, 6, 27.4, dark(wood), 2) + self.rect(40, 8, 6, 27.4, dark(wood), 2)
                 + self.ell(27, 8, 26.4, 7.4, wood) + self.ell(20, 6, 10, 2.5, light(wood), False))
        self.put(POOL, 'pipe_handle', 18, 8, 'the handle of a faucet', self.rect(0.6, 0.6, 16.8, 6.8, s['gold_dark'], 3))
        frames = ''.join(self.rect(16 * i + 4, 0, 8, 48, s['water_stream'], 4, False, ' fill-opacity="0.8"') + self.rect(16 * i + 5, 6 + 6 * i % 30, 2, 10, P['white'], 1, False)
                         for i in range(6))
        self.put(POOL, 'water_sheet', 96, 48, 'six frames of water running from a faucet', frames)
        frames = ''.join(self.rect(24 * i + 6, 0, 12, 64, s['water_stream'], 6, False, ' fill-opacity="0.8"') + self.rect(24 * i + 8, 8 + 7 * i, 3, 12, P['white'], 1, False)
                         for i in range(6))
        self.put(POOL, 'bucket_water', 144, 64, 'six frames of water pouring from a bucket', frames)
        self.put(POOL, 'bucket', 42, 38, 'a wooden bucket', self.path('M4 6 L38 6 L34 37.4 L8 37.4 Z', wood) + self.rect(5, 14, 32, 3, s['gold_dark'], 1, False)
                 + self.rect(7, 28, 28, 3, s['gold_dark'], 1, False) + self.ell(21, 6, 17, 4, dark(wood, 0.4)))
        self.put(POOL, 'bucket_rotate', 46, 38, 'a wooden bucket tipped over to pour', self.path('M2 10 L40 2 L44 30 L10 37 Z', wood) + self.ell(21, 6, 19, 4.5, s['water_stream']))
        self.put(POOL, 'soap_stand', 38, 14, 'a little soap dish', self.path('M1 2 Q19 16 37 2 L34 12.4 L4 12.4 Z', P['white']))
        self.put(POOL, 'soap', 30, 16, 'a bar of pink soap', self.rect(0.6, 0.6, 28.8, 14.8, s['pink'], 6) + self.rect(4, 3, 10, 4, light(s['pink'], 0.5), 2, False))
        self.put(POOL, 'sponge', 38, 26, 'a yellow bath sponge', self.rect(0.6, 0.6, 36.8, 24.8, s['yellow'], 8)
                 + ''.join(self.ell(8 + 9 * (i % 4), 8 + 9 * (i // 4), 2, 1.6, dark(s['yellow'], 0.15), False) for i in range(8)))
        self.put(POOL, 'sponge_shadow', 40, 16, 'the shadow of a sponge', self.rect(0, 0, 40, 16, sh, 8, False))
        self.put(POOL, 'fish', 65, 54, 'a floating toy fish', self.ell(28, 30, 24, 18, s['fish']) + self.path('M50 30 L64 16 L64 44 Z', s['fish'])
                 + self.ell(20, 24, 8, 5, light(s['fish']), False) + self.ell(16, 27, 3, 3, P['ink'], False))
        self.put(POOL, 'duck', 49, 57, 'a yellow rubber duck', self.ell(24, 42, 22, 14, s['yellow']) + self.ell(30, 18, 13, 13, s['yellow'])
                 + self.path('M42 18 L49 22 L42 25 Z', s['fish']) + self.ell(32, 14, 2.4, 2.4, P['ink'], False) + self.ell(18, 38, 8, 4, light(s['yellow']), False))
        for name, c in cols.items():
            self.put(POOL, 'bomb_' + name, 45, 45, 'a round %s bath bomb' % name, self.ell(22.5, 22.5, 21.8, 21.8, c)
                     + self.ell(15, 14, 7, 5, light(c), False) + ''.join(self.ell(12 + 9 * i, 28 + 3 * (i % 2), 1.6, 1.6, dark(c, 0.2), False) for i in range(3)))
        ys = [398, 299, 497, 2, 101, 200, 596, 695, 794]
        blots = ''
        for k, y in enumerate(ys):
            c = list(cols.values())[k // 3]
            blots += self.ell(57, y + 47.5, 30 + 4 * (k % 3), 24 + 3 * (k % 3), c, False, ' fill-opacity="0.75"')
            blots += self.ell(40 + 8 * (k % 3), y + 40, 10, 7, light(c, 0.4), False, ' fill-opacity="0.8"')
        self.put(POOL, 'bath_bomb_sheet', 112, 889, 'nine coloured blots of dissolving bath bombs', blots)
        self.put(POOL, 'base_back', 44, 30, 'the back of a teapot warmer', self.rect(2, 0.6, 40, 28.8, dark(stone, 0.2), 6))
        self.put(POOL, 'teapot_candle', 14, 8, 'a tea light', self.rect(0.6, 0.6, 12.8, 6.8, P['white'], 3))
        self.put(POOL, 'teapot_base', 46, 30, 'the front of a teapot warmer with an opening', self.path('M1 0.6 H45 V29.4 H1 Z M14 10 A9 9 0 0 1 32 10 V29.4 H14 Z', light(stone, 0.2), True, ' fill-rule="evenodd"'))
        self.put(POOL, 'teapot_tea', 52, 40, 'the amber tea inside a glass teapot', self.ell(26, 24, 20, 14, s['tea_brewed'], False))
        self.put(POOL, 'teapot_water', 52, 40, 'the clear water inside a glass teapot', self.ell(26, 24, 20, 14, s['glass'], False))
        self.put(POOL, 'teapot_front', 58, 44, 'a round glass teapot with a spout', self.path('M10 14 L0.6 6 L4 4 L13 12', light(s['glass'], 0.3))
                 + self.ell(30, 26, 22, 17, 'none') + self.rect(24, 4, 12, 6, s['wood'], 3) + self.path('M50 16 Q58 24 50 34', 'none')
                 + self.ell(22, 18, 7, 4, P['white'], False, ' fill-opacity="0.6"'))
        self.put(POOL, 'teapot_rotate', 58, 44, 'a glass teapot tipped to pour', self.path('M8 22 L0.6 22 L2 18 L10 18', light(s['glass'], 0.3))
                 + self.ell(30, 24, 22, 17, s['tea_brewed'], True, ' fill-opacity="0.8"') + self.rect(32, 6, 12, 6, s['wood'], 3))
        self.put(POOL, 'cup_back', 30, 22, 'the inside of a tea cup', self.path('M1 1 H29 Q28 21.4 15 21.4 Q2 21.4 1 1 Z', P['white']))
        self.put(POOL, 'cup_tea', 26, 18, 'tea in a cup', self.path('M0 0 H26 Q25 18 13 18 Q1 18 0 0 Z', s['tea_brewed'], False))
        self.put(POOL, 'cup_front', 34, 24, 'the rim and handle of a tea cup', self.path('M1 1 H29 Q28 22 15 22 Q2 22 1 1', 'none')
                 + self.path('M28 6 Q34 8 28 14', 'none') + self.ell(15, 2, 14, 1.6, light(s['teal'], 0.3)))
        self.put(POOL, 'tea_mask', 30, 36, 'the inside of a tea cup, a white mask', self.rect(2, 0, 26, 36, P['white'], 8, False))
        self.put(POOL, 'firefly_glow', 43, 43, 'the soft glow of a firefly', self.ell(21.5, 21.5, 21, 21, s['firefly'], False, ' fill-opacity="0.55"'))
        ff = ''.join(self.ell(12 * i + 6, 6, 2.5, 2.5, s['firefly'], False) + self.ell(12 * i + 6 - 3, 4, 2.4, 1.2 + 0.2 * i, P['white'], False, ' fill-opacity="0.7"')
                     + self.ell(12 * i + 6 + 3, 4, 2.4, 1.2 + 0.2 * (5 - i), P['white'], False, ' fill-opacity="0.7"') for i in range(6))
        self.put(POOL, 'firefly_sheet', 72, 12, 'six frames of a firefly beating its wings', ff)
        fl = ''.join(''.join(self.ell(24 * i + 12 + (2 + 1.2 * i) * math.cos(a * math.pi / 3), 12 + (2 + 1.2 * i) * math.sin(a * math.pi / 3), 2 + 0.6 * i, 1.5 + 0.4 * i,
                                      s['pink'], False) for a in range(6)) + self.ell(24 * i + 12, 12, 2, 2, s['yellow'], False) for i in range(8))
        self.put(POOL, 'flower_sheet', 192, 24, 'eight frames of a tea flower opening', fl)
        PP = 'assets/art/images/particles/spa_pool'
        for w, c in (('pink', s['water_pink']), ('green', s['water_green']), ('orange', s['water_orange'])):
            self.put(PP, 'fn_water_particle1-' + w, 10, 28, 'a drop of %s water' % w, self.ell(5, 16, 4.4, 11, c, False))
            self.put(PP, 'fn_water_particle2-' + w, 10, 28, 'a splash of %s water' % w, self.ell(5, 18, 3.4, 9, light(c, 0.3), False))
        for w, c in cols.items():
            for k in (1, 2, 3):
                cc = (c, light(c, 0.3), dark(c, 0.15))[k - 1]
                self.put(PP, 'bathbomb_%s_color%d_v4' % (w, k), 20, 20, 'a %s bubble' % w, self.ell(10, 10, 9, 9, cc, False, ' fill-opacity="0.7"')
                         + self.ell(7, 7, 3, 2, P['white'], False, ' fill-opacity="0.8"'))
                self.put(PP, 'bathbomb_%s_color%d_v5' % (w, k), 40, 40, 'a patch of %s foam' % w,
                         ''.join(self.ell(20 + 8 * math.cos(a), 20 + 8 * math.sin(a), 9, 8, cc, False, ' fill-opacity="0.55"') for a in (0, 2.1, 4.2)))

    def draw_sauna(self):
        s, P = self.s, self.p
        S = 'assets/art/images/spa/sauna'
        wood, dk = s['sauna_wood'], s['sauna_wood_dark']
        w, h = 570, 360
        body = self.rect(0, 0, w, h, wood, 0, False)
        body += ''.join(self.rect(0, 14 * i, w, 1.4, dk, 0, False) for i in range(1, 26))
        body += self.rect(0, 290, w, 70, dark(wood, 0.3), 0, False)
        body += self.rect(0, 200, 250, 16, light(wood, 0.2), 2) + self.rect(0, 216, 250, 8, dk, 0, False)
        body += self.rect(0, 270, 300, 16, light(wood, 0.2), 2) + self.rect(0, 286, 300, 8, dk, 0, False)
        body += self.rect(460, 30, 90, 150, s['window_warm'], 8) + self.rect(470, 40, 70, 130, s['window_light'], 6, False)
        self.put(S, 'bg_sauna', w, h, 'a warm wooden sauna with two benches and a small window', body)
        self.put(S, 'towel_green', 70, 20, 'a folded green towel', self.rect(0.6, 0.6, 68.8, 18.8, s['bomb_green'], 6) + self.rect(4, 4, 30, 4, light(s['bomb_green']), 2, False))
        self.put(S, 'towel_pink', 70, 20, 'a folded pink towel', self.rect(0.6, 0.6, 68.8, 18.8, s['pink'], 6) + self.rect(4, 4, 30, 4, light(s['pink']), 2, False))
        self.put(S, 'shower_plug', 36, 12, 'a round drain in the floor', self.ell(18, 6, 17, 5.4, s['drain']) + self.ell(18, 6, 9, 2.6, s['iron_dark'], False))
        self.put(S, 'hanger', 14, 14, 'a wooden peg on the wall', self.ell(7, 7, 6.4, 6.4, dk))
        self.put(S, 'stones_shadow', 100, 20, 'a soft shadow under the stove', self.ell(50, 10, 49, 9, P['shadow'], False))
        self.put(S, 'basket_back', 90, 40, 'the back of a sauna stove', self.rect(0.6, 0.6, 88.8, 38.8, s['iron_dark'], 6))
        self.put(S, 'basket_front', 96, 24, 'the front of a sauna stove', self.rect(0.6, 0.6, 94.8, 22.8, s['iron'], 6) + self.rect(8, 6, 80, 3, s['drain'], 1, False))
        st = ''.join(self.ell(14 + 13 * i, 26 - 6 * (i % 2), 10, 8, (s['rock'], s['rock_dark'], s['rock_light'])[i % 3]) for i in range(5))
        self.put(S, 'stones', 80, 40, 'a heap of round sauna stones', st)
        self.put(S, 'stones_red_add', 80, 40, 'the red glow of hot stones', ''.join(self.ell(14 + 13 * i, 26 - 6 * (i % 2), 9, 7, s['ember'], False, ' fill-opacity="0.7"') for i in range(5)))
        self.put(S, 'clock_board', 44, 64, 'a small wooden board for a sandglass', self.rect(0.6, 0.6, 42.8, 62.8, dk, 6))
        self.put(S, 'sandglass', 30, 50, 'a sandglass with sand at the top',
                 self.rect(0.6, 0.6, 28.8, 5, wood, 2) + self.rect(0.6, 44.4, 28.8, 5, wood, 2)
                 + self.path('M4 6 H26 Q26 20 16 25 Q26 30 26 44 H4 Q4 30 14 25 Q4 20 4 6 Z', s['sand_glass'])
                 + self.path('M7 9 H23 Q22 18 15 22 Q8 18 7 9 Z', s['sand'], False))
        metal, water = s['iron'], s['water_stream']
        self.put(S, 'shower_bucket_chain', 6, 60, 'a hanging chain', ''.join(self.ell(3, 4 + 8 * i, 2.4, 3.4, 'none') for i in range(7)))
        self.put(S, 'shower_bucket_rope', 40, 10, 'the rope of a hanging bucket', self.path('M2 8 Q20 -4 38 8', 'none'))
        self.put(S, 'shower_bucket_back', 44, 40, 'the inside of a wooden shower bucket', self.path('M2 2 H42 L38 38 H6 Z', dk))
        self.put(S, 'shower_bucket_water', 38, 10, 'water in a bucket', self.ell(19, 5, 18, 4.4, water, False))
        self.put(S, 'shower_bucket_front', 46, 40, 'a wooden shower bucket with iron bands', self.path('M3 8 Q23 16 43 8 L39 39 H7 Z', wood)
                 + self.rect(6, 18, 34, 3, metal, 1, False) + self.rect(7, 30, 32, 3, metal, 1, False))
        self.put(S + '/sprite_splash', 'splash_splash', 144, 80, 'six frames of water pouring from a bucket',
                 ''.join(self.rect(24 * i + 6, 0, 12, 80, water, 6, False, ' fill-opacity="0.85"') + self.rect(24 * i + 8, 6 + 10 * i, 3, 14, P['white'], 1, False)
                         for i in range(6)))
        self.put(S, 'sauna_water_mask', 24, 80, 'the pouring water, a white mask', self.rect(0, 0, 24, 80, P['white'], 0, False))
        self.put(S, 'shower_water1', 90, 26, 'a large puddle of water', self.ell(45, 13, 44, 12, water, False, ' fill-opacity="0.8"'))
        self.put(S, 'shower_water2', 40, 14, 'a small puddle of water', self.ell(20, 7, 19, 6, water, False, ' fill-opacity="0.8"'))
        self.put(S, 'fog', 64, 64, 'a flat white haze', self.rect(0, 0, 64, 64, P['white'], 0, False))
        self.draw_sauna_tools(S)

    def draw_sauna_tools(self, S):
        s, P = self.s, self.p
        wood, dk, water = s['sauna_wood'], s['sauna_wood_dark'], s['water_stream']
        # The water bucket: the ladle stands in it between its back and its front.
        self.put(S, 'water_bucket_back', 44, 34, 'the inside of a wooden water bucket', self.path('M2 2 H42 L38 32 H6 Z', dk)
                 + self.ell(22, 6, 18, 3.4, water, False))
        self.put(S, 'water_bucket_front', 46, 30, 'a wooden water bucket with iron bands', self.path('M3 4 Q23 10 43 4 L39 29 H7 Z', wood)
                 + self.rect(6, 11, 34, 3, s['iron'], 1, False) + self.rect(7, 21, 32, 3, s['iron'], 1, False))
        # The ladle: frame 1 dry, frames 2 to 6 water running from its cup.
        lad = ''
        for i in range(6):
            x0 = 40 * i
            lad += self.rect(x0 + 17, 2, 5, 40, wood, 2) + self.rect(x0 + 18, 4, 1.6, 30, light(wood), 1, False)
            lad += self.path('M%g 40 H%g Q%g 54 %g 54 Q%g 54 %g 40 Z' % (x0 + 8, x0 + 32, x0 + 32, x0 + 20, x0 + 8, x0 + 8), dk)
            if i:
                lad += self.rect(x0 + 5, 44 + 2 * (i % 3), 4, 14 - 2 * (i % 3), water, 2, False, ' fill-opacity="0.9"')
                lad += self.ell(x0 + 7, 58 - (i % 2), 2.4, 1.6, water, False)
        self.put(S + '/sprite_spoon', 'spoon_spoon', 240, 60, 'a wooden sauna ladle: dry, then five frames of water running off', lad)
        # The oil bottles, upright and as they lie tipped over the stones.
        for name, c in (('orange', s['fish']), ('pink', s['pink'])):
            bottle = (self.rect(7, 0.6, 8, 7, s['wood_dark'], 2) + self.path('M8 7 H14 V12 Q21 15 21 22 V34 Q21 37 18 37 H4 Q1 37 1 34 V22 Q1 15 8 12 Z', s['glass'])
                      + self.path('M3 24 H19 V34 Q19 35 18 35 H4 Q3 35 3 34 Z', c, False) + self.rect(4, 17, 3, 8, P['white'], 1, False))
            self.put(S, 'oil_' + name, 22, 38, 'a small bottle of %s aroma oil' % name, bottle)
            tipped = ('<g transform="rotate(-133 19 19)"><g transform="translate(8 0)">'
                      + self.rect(7, 0.6, 8, 7, s['wood_dark'], 2) + self.path('M8 7 H14 V12 Q21 15 21 22 V34 Q21 37 18 37 H4 Q1 37 1 34 V22 Q1 15 8 12 Z', s['glass'])
                      + '</g></g>' + self.ell(14, 10, 6, 3, c, False))
            self.put(S, 'oil_%s_tilt' % name, 38, 38, 'the %s oil bottle tipped over, pouring' % name, tipped)
        # The brush, the towel and the whisk hang on the pegs.
        self.put(S, 'brush', 24, 52, 'a wooden bath brush with pale bristles', self.rect(9, 0.6, 6, 30, wood, 3) + self.rect(2, 28, 20, 10, dk, 3)
                 + ''.join(self.rect(3 + 3.5 * i, 38, 2, 12, s['sand'], 1, False) for i in range(5)))
        self.put(S, 'brush_mask', 24, 52, 'the brush\'s shape, a white mask', self.rect(0, 0, 24, 52, P['white'], 4, False))
        self.put(S, 'towel', 40, 60, 'a soft white towel hanging by its loop', self.rect(0.6, 4, 38.8, 55.4, P['white'], 6) + self.rect(4, 44, 32, 5, s['pink'], 1, False)
                 + self.rect(16, 0.6, 8, 6, s['pink'], 2))
        self.put(S, 'towel_mask', 40, 60, 'the towel\'s shape, a white mask', self.rect(0, 0, 40, 60, P['white'], 6, False))
        broom = ''
        for i in range(6):
            x0 = 50 * i
            a = (-18, -10, 0, 10, 18, 0)[i]
            leaves = ''.join(self.ell(25 + 7 * math.cos(t), 56 + 10 * math.sin(t), 7, 10, (s['leaf'], s['bamboo'])[k % 2]) for k, t in enumerate((0.5, 1.6, 2.7, 3.8, 4.9, 6.0)))
            broom += '<g transform="rotate(%g %g 8)"><g transform="translate(%g 0)">' % (a, x0 + 25, x0) + self.rect(22, 2, 6, 44, s['wood'], 3) + leaves + '</g></g>'
        self.put(S + '/sprite_broom', 'broom_broom', 300, 80, 'a birch whisk: six frames of a swing, resting on the sixth', broom)
        self.put(S, 'broom_mask', 50, 80, 'the resting whisk\'s shape, a white mask', self.rect(6, 0, 38, 80, P['white'], 8, False))
        # The sandglass: six frames, all the sand above in the first, all of it below in the sixth.
        sand = ''
        for i in range(6):
            x0 = 30 * i
            top, low = 1 - i / 5, i / 5
            sand += self.rect(x0 + 0.6, 0.6, 28.8, 5, wood, 2) + self.rect(x0 + 0.6, 44.4, 28.8, 5, wood, 2)
            sand += self.path('M%g 6 H%g Q%g 20 %g 25 Q%g 30 %g 44 H%g Q%g 30 %g 25 Q%g 20 %g 6 Z' % (
                x0 + 4, x0 + 26, x0 + 26, x0 + 16, x0 + 26, x0 + 26, x0 + 4, x0 + 4, x0 + 14, x0 + 4, x0 + 4), s['sand_glass'])
            if top > 0:
                sand += self.path('M%g %g H%g Q%g 22 %g 24 Q%g 22 %g %g Z' % (x0 + 15 - 8 * top, 23 - 14 * top, x0 + 15 + 8 * top, x0 + 15 + 4 * top,
                                                                          x0 + 15, x0 + 15 - 4 * top, x0 + 15 - 8 * top, 23 - 14 * top), s['sand'], False)
            if 0 < i < 5:
                sand += self.rect(x0 + 14.4, 24, 1.2, 18, s['sand'], 0.6, False)
            if low > 0:
                sand += self.path('M%g 43 H%g Q%g %g %g %g Q%g %g %g 43 Z' % (x0 + 6, x0 + 24, x0 + 23, 43 - 12 * low, x0 + 15, 43 - 16 * low, x0 + 7,
                                                                         43 - 12 * low, x0 + 6), s['sand'], False)
        self.put(S + '/sprite_clock', 'sand_clock', 180, 50, 'six frames of a sandglass, its sand running from the top to the bottom', sand)


def main():
    def make(root):
        art = Art(palette(root))
        art.draw_reception()
        art.draw_decorations()
        art.draw_pool()
        art.draw_pool_props()
        art.draw_sauna()
        return art.files
    return run(make, 'spa_art.py')


if __name__ == '__main__':
    sys.exit(main())
