#!/usr/bin/env python3
"""Writes the pet's clip library: one anim_<name>.json per clip of the manifest.

    python3 tools/clip/clip_gen.py [--out assets/images/tolvy_spine/animations] [--only NAME]
                                       [--placeholders] [--check]

Each clip is built from the manifest entry (length, events, face frames, slot and colour keys,
draw-order keys), the shared poses of poses.json and a few motion templates. Bone values are
the pose that the clip moves through (start, optional held poses, end) plus the sum of its
motions; every motion is zero at its own ends, so a clip that starts and ends in one pose
loops without a jump, and clips that end and start in the same named pose join cleanly.
All key times lie on the 1/30 s grid. The output is committed, so the build never runs this.

The game's clip list (assets/data/def_animations.json) names more clips than the catalogue
gives; --placeholders rewrites the manifest's placeholder entries for them from
PLACEHOLDER_RULES, and --check also fails when those entries are out of date.
"""
import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SKELETON = os.path.join(ROOT, 'assets', 'images', 'tolvy_spine', 'tolvy_skeleton.json')
EASE = [0.25, 0, 0.75, 1]
KINDS = ('rotate', 'translate', 'scale')


def grid(t):
    return round(t * 30) / 30.0


def fmt(t):
    t = round(grid(t), 4)
    return int(t) if t == int(t) else t


def num(v):
    v = round(v, 3)
    return int(v) if v == int(v) else v


# ---- motions ----
# A motion moves one value of one bone timeline (rotate angle, translate x or y, scale x or y)
# by an offset that is 0 at its start and end. Forms in the manifest:
#   ["osc", bone, kind, axis, amplitude, peaks, t0, t1]   peaks alternate +a, -a, ... evenly
#   ["hold", bone, kind, axis, value, t0, t1, ramp]       eases to value, holds, eases back
#   ["beat", bone, kind, axis, amplitude, period, t0, t1] reaches a at 7/30 s into each period,
#                                                          holds it one frame (stepped), eases back
#   ["swing", bone, kind, axis, amplitude, beat, t0, t1]  +a, -a, ... on every beat, 0 at both ends
#   ["keys", bone, kind, axis, [[t, offset, "stepped"?], ...]]  offsets at given times; a timeline
#                                                          made of keys motions only is keyed at
#                                                          exactly those times (it may start late)
#   ["cycle", bone, kind, axis, amplitude, cycles, phase, t0, t1]  a sine of that many whole
#                                                          cycles, a*(sin(2pi(c*u + phase)) -
#                                                          sin(2pi*phase)) for u from 0 to 1, keyed
#                                                          on every frame without curves; the pose
#                                                          holds the sine's value at t0
# axis is "x", "y" or "xy" (both); rotate ignores it. t0/t1 default to 0 and the length; a
# negative t1 counts back from the length.

class Motion:
    def __init__(self, spec, length):
        form, bone, kind, axis = spec[:4]
        self.bone, self.kind, self.axis = bone, kind, axis
        args = list(spec[4:])
        self.points = []  # (time, offset)
        self.stepped = set()
        self.exact = False
        self.linear = False
        if form == 'osc':
            amp, peaks = args[0], int(args[1])
            t0, t1 = self._span(args[2:4], length)
            self.points.append((t0, 0.0))
            for i in range(peaks):
                self.points.append((t0 + (i + 0.5) * (t1 - t0) / peaks, amp if i % 2 == 0 else -amp))
            self.points.append((t1, 0.0))
        elif form == 'hold':
            value = args[0]
            t0, t1 = self._span(args[1:3], length)
            ramp = args[3] if len(args) > 3 else min(0.2, (t1 - t0) / 3)
            self.points += [(t0, 0.0), (t0 + ramp, value), (t1 - ramp, value), (t1, 0.0)]
        elif form == 'beat':
            amp, period = args[0], args[1]
            t0, t1 = self._span(args[2:4], length)
            t = t0
            self.points.append((t0, 0.0))
            while t + period <= t1 + 1e-6:
                self.points += [(t + 7 / 30, amp), (t + 8 / 30, amp), (t + period, 0.0)]
                self.stepped.add(round(grid(t + 7 / 30), 4))
                t += period
        elif form == 'swing':
            amp, beat = args[0], args[1]
            t0, t1 = self._span(args[2:4], length)
            n = int(round((t1 - t0) / beat))
            for k in range(n + 1):
                v = 0.0 if k in (0, n) else (amp if k % 2 else -amp)
                self.points.append((t0 + k * beat, v))
        elif form == 'cycle':
            amp, cycles, phase = args[0], args[1], args[2]
            if cycles != int(cycles) or cycles < 1:
                raise ValueError('a cycle motion needs a whole number of cycles')
            t0, t1 = self._span(args[3:5], length)
            frames = int(round((t1 - t0) * 30))
            for i in range(frames + 1):
                u = i / frames
                self.points.append((t0 + i / 30, amp * (math.sin(2 * math.pi * (cycles * u + phase)) -
                                                        math.sin(2 * math.pi * phase))))
            self.points[-1] = (self.points[-1][0], 0.0)  # exactly 0, not a rounding error away
            self.linear = True
        elif form == 'keys':
            for k in args[0]:
                self.points.append((k[0], k[1]))
                if len(k) > 2 and k[2] == 'stepped':
                    self.stepped.add(round(grid(k[0]), 4))
            self.exact = True
        else:
            raise ValueError('unknown motion ' + form)
        self.points = [(grid(t), v) for t, v in self.points]

    @staticmethod
    def _span(args, length):
        t0 = args[0] if len(args) > 0 and args[0] is not None else 0
        t1 = args[1] if len(args) > 1 and args[1] is not None else length
        if t1 < 0:
            t1 = length + t1
        return t0, t1

    def times(self):
        return [t for t, _ in self.points]

    def value(self, t):
        pts = self.points
        if self.exact:
            if t <= pts[0][0]:
                return pts[0][1]
            if t >= pts[-1][0]:
                return pts[-1][1]
        elif t <= pts[0][0] or t >= pts[-1][0]:
            return 0.0
        for tp, vp in pts:
            if abs(tp - t) < 1e-4:
                return vp
        for (ta, va), (tb, vb) in zip(pts, pts[1:]):
            if ta <= t <= tb:
                if tb - ta < 1e-9:
                    return vb
                if round(ta, 4) in self.stepped:
                    return va
                f = (t - ta) / (tb - ta)
                f = f * f * (3 - 2 * f)
                return va + (vb - va) * f
        return 0.0


# Named motion sets that many clips share; each takes the clip length.
def macro(name, length):
    beats = max(1, round(length / 2))
    m = {
        'breath': [['osc', 'body', 'scale', 'x', 0.035, 1]],
        'breath2': [['osc', 'body', 'scale', 'x', 0.035, 2]],
        'ears': [['osc', 'ear_l', 'rotate', '', 5, 2], ['osc', 'ear_r', 'rotate', '', -4, 2]],
        'ears_slow': [['osc', 'ear_l', 'rotate', '', 4, 1], ['osc', 'ear_r', 'rotate', '', -3, 1]],
        'wag': [['osc', 'tail', 'rotate', '', 14, max(2, round(length / 0.2)) // 2 * 2]],
        'wag_slow': [['osc', 'tail', 'rotate', '', 10, 2 * beats]],
        'sway': [['osc', 'body', 'rotate', '', 3, 2]],
        'head_sway': [['osc', 'head', 'rotate', '', 4, 2]],
        'weight': [['osc', 'r_leg_mid', 'rotate', '', 6, 2], ['osc', 'l_leg', 'rotate', '', -5, 2]],
        'brow_up': [['hold', 'eyebrow_r', 'translate', 'y', 6, 0.1, -0.1]],
        'leg_tap': [['osc', 'r_leg_mid', 'rotate', '', 10, 2]],
        'tail_up': [['hold', 'tail', 'rotate', '', 18, 0.1, -0.1]],
        'bounce': [['osc', 'hip', 'translate', 'y', 6, 2 * beats]],
    }
    if name == 'gallop':
        return gallop(length)
    if name not in m:
        raise ValueError('unknown motion set ' + name)
    return m[name]


# The run in profile: a gallop of one stride every 1/3 s. Per bone its swing and its phase in the
# stride; the pose "run" holds every bone where the stride starts, so clips of whole strides
# start and end in it and join in any order. A quarter into the stride the pet flies, forelegs
# reaching forward and hind legs stretched back; three quarters in it gathers them under it.
GALLOP = [  # bone, kind, axis, swing, phase
    ('hip', 'translate', 'y', 8, 0), ('body', 'rotate', '', 5, 0), ('head', 'rotate', '', -4, 0),
    ('r_arm_upper', 'rotate', '', 40, 0), ('l_arm_upper', 'rotate', '', 40, 0.07),
    ('r_arm', 'rotate', '', 30, 0.75), ('l_arm', 'rotate', '', 30, 0.82),
    ('r_leg_upper', 'rotate', '', -35, 0), ('l_leg_upper', 'rotate', '', -35, 0.07),
    ('r_leg_mid', 'rotate', '', 25, 0.25), ('l_leg_mid', 'rotate', '', 25, 0.32),
    ('r_leg', 'rotate', '', 15, 0.5), ('l_leg', 'rotate', '', 15, 0.57),
    ('tail', 'rotate', '', 12, 0.6), ('ear_r', 'rotate', '', 10, 0.85), ('ear_l', 'rotate', '', 8, 0.85),
]


def gallop(length):
    strides = round(length * 3)
    if abs(strides - length * 3) > 0.01:
        raise ValueError('a gallop lasts a whole number of strides of 1/3 s')
    return [['cycle', bone, kind, axis, swing, strides, phase] for bone, kind, axis, swing, phase in GALLOP]


def parse_frames(text):
    """"e1 e6 e1" (spread over the clip) or "0:e1 0.2:e6 end:e1" (timed) to a list."""
    if not isinstance(text, str):
        return text
    out = []
    for tok in text.split():
        if ':' in tok:
            t, n = tok.split(':', 1)
            out.append([t if t == 'end' else float(t), n])
        else:
            out.append(tok)
    return out


def parse_motion(m):
    """A motion given as text: "osc tail rotate - 14 4 0.1 -0.1" or
    "keys head rotate - 0:0 0.5:8 1:0:s" (s marks a stepped key)."""
    if not isinstance(m, str) or ' ' not in m:
        return m
    tok = m.split()
    spec = [tok[0], tok[1], tok[2], '' if tok[3] == '-' else tok[3]]
    if tok[0] == 'keys':
        keys = []
        for k in tok[4:]:
            parts = k.split(':')
            key = [float(parts[0]), float(parts[1])]
            if len(parts) > 2:
                key.append('stepped')
            keys.append(key)
        return spec + [keys]
    return spec + [float(v) for v in tok[4:]]


def face_times(frames, length):
    """Times for a list of face frames: given [time, name] pairs stay; bare names are spread
    over the clip, a blink ("e6") lasting a fifth of a second."""
    frames = parse_frames(frames)
    if not frames:
        return []
    if all(isinstance(f, list) for f in frames):
        return [(grid(t if t != 'end' else length), n) for t, n in frames]
    n = len(frames)
    times = [grid(i * length / n) for i in range(n)]
    for i in range(n - 1):
        if frames[i] == 'e6' and times[i + 1] - times[i] > 0.2:
            times[i + 1] = grid(times[i] + 0.2)
    out, last = [], -1
    for t, f in zip(times, frames):
        t = max(t, grid(last + 1 / 30)) if last >= 0 else t
        out.append((t, f))
        last = t
    return out


def attachment_keys(pairs):
    return [{'time': fmt(t), 'name': n} for t, n in pairs]


TEMPLATES = {  # placeholder clips that the game names but that no catalogue lists
    'idle': {'eyes': 'e1 e1 e6 e1', 'mouth': 'mm_1', 'brows': '1', 'motions': ['breath', 'ears_slow', 'wag_slow']},
    'wave': {'eyes': 'e1 e7 e1', 'mouth': 'mm_11', 'brows': '1', 'arm': '0:2 end:1',
             'motions': ['hold l_arm_upper rotate - 100 0 -0.0333 0.2', 'osc l_arm rotate - 20 6 0.2 -0.2', 'wag']},
    'excited': {'eyes': 'e7 e8 e7', 'mouth': 'ml_4 mm_11', 'brows': '1', 'motions': ['bounce', 'wag', 'ears']},
    'walk': {'eyes': 'e1', 'mouth': 'mm_1', 'brows': '1',
             'motions': ['osc r_leg_upper rotate - 20 2', 'osc l_leg_upper rotate - -20 2', 'osc r_arm_upper rotate - -18 2',
                         'osc l_arm_upper rotate - 18 2', 'osc hip translate y 4 4', 'osc tail rotate - 10 4']},
    'hop': {'eyes': 'e7', 'mouth': 'mm_11', 'brows': '1', 'motions': ['osc hip translate y 30 1', 'osc tail rotate - 15 2']},
    'sad': {'eyes': 'e3', 'mouth': 'mm_5', 'brows': '2',
            'motions': ['hold ear_l rotate - -15', 'hold ear_r rotate - 15', 'hold tail rotate - -30', 'hold head rotate - -8']},
    'happy': {'eyes': 'e7 e7 e1 e7', 'mouth': 'mm_2', 'brows': '1', 'motions': ['breath', 'ears', 'wag', 'head_sway']},
    'angry': {'start': 'angry_rest', 'eyes': 'e4', 'mouth': 'mm_6', 'brows': '3', 'motions': ['breath2', 'osc head rotate - 3 4']},
    'sick': {'eyes': 'e2 e2 e6 e2', 'mouth': 'mm_9', 'brows': '2',
             'motions': ['hold head rotate - -6', 'hold ear_l rotate - -10', 'hold ear_r rotate - 10', 'hold tail rotate - -25', 'breath']},
    'tired': {'eyes': 'e3 e6 e3', 'mouth': 'mm_4', 'brows': '2',
              'motions': ['hold head rotate - -10', 'osc body scale x 0.04 1', 'hold ear_l rotate - -8', 'hold ear_r rotate - 8']},
    'no': {'eyes': 'e4 e1', 'mouth': 'mm_5', 'brows': '2', 'motions': ['osc head rotate - 8 6 0.2 -0.2', 'hold ear_l rotate - 12']},
    'eat': {'eyes': 'e1 e7 e1', 'mouth': 'mm_3 mm_11 mm_3 mm_11 mm_1', 'brows': '1',
            'motions': ['osc head rotate - -8 4', 'osc body rotate - -3 2', 'wag_slow']},
    'touch': {'eyes': 'e1 e1 e6 e1', 'mouth': 'mm_1', 'brows': '1',
              'motions': ['hold l_arm_upper rotate - 60', 'hold l_arm rotate - 25', 'osc l_arm rotate - 15 2 0.3 -0.3',
                          'hold head rotate - 4', 'wag_slow']},
    'talk': {'eyes': 'e1 e1 e6 e1', 'mouth': 'ms_3 ms_1 ms_5 ms_2 mm_1', 'brows': '1',
             'motions': ['head_sway', 'osc l_arm_upper rotate - 12 2', 'wag_slow']},
    'dance': {'eyes': 'e7 e1 e7', 'mouth': 'mm_2', 'brows': '1',
              'motions': ['bounce', 'sway', 'wag', 'osc l_arm_upper rotate - 30 4', 'osc r_arm_upper rotate - -30 4']},
    'run': {'eyes': 'e1', 'mouth': 'mm_2', 'brows': '1',
            'motions': ['osc r_leg_upper rotate - 32 2', 'osc l_leg_upper rotate - -32 2', 'osc r_arm_upper rotate - -28 2',
                        'osc l_arm_upper rotate - 28 2', 'osc hip translate y 8 4', 'osc tail rotate - 14 4', 'hold body rotate - -6']},
    'limp': {'eyes': 'e3', 'mouth': 'mm_5', 'brows': '2',
             'motions': ['osc r_leg_upper rotate - 10 2', 'osc l_leg_upper rotate - -16 2', 'osc hip translate y 6 2',
                         'hold head rotate - -6', 'hold tail rotate - -25']},
    'swim': {'eyes': 'e1', 'mouth': 'mm_1', 'brows': '1',
             'motions': ['osc r_arm_upper rotate - 30 4', 'osc l_arm_upper rotate - -30 4', 'osc r_leg_upper rotate - 20 4',
                         'osc l_leg_upper rotate - -20 4', 'osc hip translate y 5 2']},
    'sit': {'start': 'seated', 'single_keys': True, 'eyes': 'e1 e1 e6 e1', 'mouth': 'mm_1', 'brows': '1',
            'motions': ['breath', 'ears_slow', 'osc tail rotate - 6 2']},
    'sit_happy': {'start': 'seated', 'single_keys': True, 'eyes': 'e7 e1 e7', 'mouth': 'mm_2', 'brows': '1',
                  'motions': ['breath', 'ears', 'head_sway', 'osc tail rotate - 8 4']},
    'sit_sad': {'start': 'seated', 'single_keys': True, 'eyes': 'e3', 'mouth': 'mm_5', 'brows': '2',
                'motions': ['breath', 'hold head rotate - -8', 'hold ear_l rotate - -12', 'hold ear_r rotate - 12']},
    'pedal': {'start': 'seated', 'single_keys': True, 'eyes': 'e1', 'mouth': 'mm_2', 'brows': '1',
              'motions': ['osc l_leg_mid rotate - 25 4', 'osc r_leg_mid rotate - -25 4', 'osc hip translate y 3 4']},
    'lie': {'start': 'lie', 'single_keys': True, 'eyes': 'e1 e1 e6 e1', 'mouth': 'mm_1', 'brows': '1',
            'motions': ['breath', 'ears_slow', 'osc tail rotate - 8 2']},
    'sleep': {'start': 'lie', 'single_keys': True, 'eyes': 'e6', 'mouth': 'mm_1', 'brows': '1',
              'motions': ['breath', 'osc head rotate - 2 1']},
    'bed': {'start': 'bed_lie', 'eyes': 'e1 e1 e6 e1', 'mouth': 'mm_1', 'brows': '1', 'motions': ['breath', 'ears_slow'],
            'hide': ['dirt2_body', 'shoe_r_up', 'r_doctor_arm_upper', 'r_dirt2_leg_middle', 'tail', 'body', 'r_arm_down', 'top']},
}

# Placeholder clips for the names of the game's clip list that the catalogue does not give:
# the first rule whose words all occur in the name as whole parts between underscores (or, for
# "note:" words, equal the row's note) picks the template and the length. --placeholders
# writes one manifest entry per such name.
STEPS = {1: [[0.0333, 'step', 'free_channel'], [0.5333, 'step', 'free_channel']],
         0.6667: [[0.0333, 'step', 'free_channel'], [0.3667, 'step', 'free_channel']]}
PLACEHOLDER_RULES = [
    ('note:in_bed', 'bed', 2), ('sleep', 'sleep', 2.6667), ('hammock', 'lie', 2.3333), ('dog_house', 'lie', 2.3333),
    ('lie_down', 'lie', 2.3333), ('nightmare', 'sleep', 2.6667),
    ('bicycle', 'pedal', 1.3333), ('angry', 'angry', 2), ('sick walk', 'limp', 1), ('walk_sick', 'limp', 1),
    ('walk_broken', 'limp', 1), ('run_sad', 'limp', 0.6667), ('walk', 'walk', 1), ('run', 'run', 0.6667),
    ('swim', 'swim', 1.3333), ('sauna pleased', 'sit_happy', 2), ('sauna smile', 'sit_happy', 2), ('sauna', 'sit', 2),
    ('school touch', 'touch', 1.6667), ('school', 'sit', 2), ('picnic eat', 'eat', 1.6667), ('picnic need', 'sit_sad', 2),
    ('picnic', 'sit', 2), ('use_toilet', 'sit', 1.6667), ('sit', 'sit', 2), ('sofa', 'sit', 2), ('pool', 'sit', 2),
    ('chair_fall_hurt', 'sad', 1.2), ('chair_fall', 'hop', 0.8), ('drop_out', 'hop', 0.8), ('jump', 'hop', 0.8),
    ('catapult', 'hop', 0.8), ('monster', 'hop', 0.8), ('shark_attack', 'hop', 0.8), ('dance', 'dance', 2),
    ('eat_no', 'no', 1.2), ('deny', 'no', 1.2), ('bad', 'sick', 1.6667), ('wrong', 'sick', 1.6667), ('fail', 'sad', 1.2),
    ('eat', 'eat', 1.6667), ('coconut beg', 'excited', 1.6), ('sick', 'sick', 2), ('dr', 'sick', 2),
    ('gym', 'excited', 1.6), ('hello', 'wave', 1.6667),
    ('note:tired', 'tired', 2), ('need', 'tired', 2), ('hungry', 'tired', 2), ('happy', 'happy', 2),
    ('pleased', 'happy', 2), ('cuddle', 'happy', 2), ('came_home', 'happy', 2), ('accept', 'happy', 2),
    ('heal', 'happy', 2), ('friend_visit', 'wave', 1.6667), ('waving', 'wave', 1.6667), ('selfie', 'wave', 1.6667),
    ('hanging', 'excited', 1.6), ('tutorial', 'talk', 2), ('phone', 'talk', 2), ('reception', 'talk', 2),
    ('receptionist', 'talk', 2), ('security', 'talk', 2), ('nurse', 'talk', 2), ('wait_for_command', 'idle', 2),
    ('touch', 'touch', 1.6667), ('open', 'touch', 1.6667), ('pick_up', 'touch', 1.6667), ('collect', 'touch', 1.6667),
    ('take', 'touch', 1.6667), ('brush', 'touch', 1.6667), ('clean', 'touch', 1.6667), ('load', 'touch', 1.6667),
    ('turn', 'touch', 1.6667), ('set_fire', 'touch', 1.6667), ('potion', 'touch', 1.6667), ('oven', 'touch', 1.6667),
    ('change_furniture', 'touch', 1.6667), ('flush', 'touch', 1.6667), ('hands', 'touch', 1.6667),
    ('coconut', 'touch', 1.6667), ('chair', 'touch', 1.6667), ('art_gallery', 'idle', 2), ('music', 'dance', 2),
    ('', 'idle', 2),
]


# Clip events the game listens for on placeholder clips: the phone rings, then the call's
# caller (or a shop word the pet turns into one); eating trash spits it out; the pet leaves the
# flea bath at the hop's take-off.
PLACEHOLDER_EVENTS = {
    'dr_flea_jump_01': [[0.2, 'ch_action']],
    'dr_flea_jump_02': [[0.2, 'ch_action']],
    'phone_call_01': [[0.2, 'phone_ring_1'], [1.6, 'ch_action', 'food']],
    'phone_call_02': [[0.2, 'phone_ring_1'], [1.6, 'ch_action', 'friend']],
    'eat_trash_01': [[1.2, 'spit_out']],
    'eat_trash_02': [[1.2, 'spit_out']],
}


def placeholder(row):
    """The manifest entry of a placeholder clip for one row of the game's clip list."""
    name, note = row['name'], row.get('note', '').replace(' ', '_')
    for words, template, length in PLACEHOLDER_RULES:
        if all((note == w[5:]) if w.startswith('note:') else ('_%s_' % w in '_%s_' % name) for w in words.split()):
            entry = {'name': name, 'family': 'placeholder', 'template': template, 'length': length}
            if template in ('walk', 'run', 'limp') and length in STEPS:
                entry['events'] = STEPS[length]
            if name in PLACEHOLDER_EVENTS:
                entry['events'] = PLACEHOLDER_EVENTS[name]
            return entry
    raise ValueError('no rule for ' + name)


def with_placeholders(text, rows):
    """The manifest text with its placeholder entries rewritten: one for every listed name that
    no other entry gives, after the other clips, in the file's layout (one clip a line); and
    how many there are."""
    lines = [l for l in text.split('\n') if '"family": "placeholder"' not in l]
    text = '\n'.join(lines)
    known = {c['name'] for c in json.loads(text.replace(',\n ]', '\n ]'))['clips']}
    new = []
    for r in rows:
        if r['name'] not in known:
            known.add(r['name'])
            new.append(placeholder(r))
    tail = '\n ]\n}\n'
    text = text.rstrip('\n').rstrip() + '\n'
    assert text.endswith(tail), 'unexpected end of ' + manifest_path
    body = text[:-len(tail)].rstrip(',')
    return body + ''.join(',\n' + json.dumps(e) for e in new) + tail, len(new)


def expand(entry, defaults):
    """The entry with its family's defaults and its template filled in."""
    full = dict(TEMPLATES.get(entry.get('template'), {}))
    full.update(defaults.get(entry['family'], {}))
    full.update(entry)
    if full.get('extras'):
        keys = '0:0 end:0' if full['length'] > 0 else '0:0'
        full['slots'] = dict(full.get('slots', {}), r_extra=keys, l_extra=keys)
    return full


_BLANKET = []


def blanket_slots():
    """The slots a blanket covers: every slot that is not on the head or a bone under it (the
    body's layers, the neck, the arms, the legs and the tail)."""
    if not _BLANKET:
        skeleton = json.load(open(SKELETON))
        parent = {b['name']: b.get('parent') for b in skeleton['bones']}

        def under_head(bone):
            while bone:
                if bone == 'head':
                    return True
                bone = parent.get(bone)
            return False
        _BLANKET.extend(s['name'] for s in skeleton['slots'] if not under_head(s['bone']))
    return _BLANKET


def hidden_slots(entry):
    """The slots a clip hides. A clip that hides the body has the pet under a blanket: all that
    the blanket covers is hidden with it, so no leg or tail is left drawn without its body."""
    hide = list(entry.get('hide', []))
    if 'body' in hide:
        hide += [s for s in blanket_slots() if s not in hide]
    return hide


def build_clip(entry, poses):
    length = entry['length']
    # The pose track: start pose, held poses, end pose.
    track = [(0.0, entry.get('start', 'stand'))]
    via = entry.get('via', [])
    if isinstance(via, str):
        via = [(float(v.split(':')[0]), v.split(':')[1]) for v in via.split()]
    for t, p in via:
        track.append((grid(t), p))
    track.append((length, entry.get('end', track[-1][1] if via else entry.get('start', 'stand'))))
    motions = []
    for m in entry.get('motions', []):
        m = parse_motion(m)
        for spec in (macro(m, length) if isinstance(m, str) else [m]):
            motions.append(Motion(spec, length))

    # Which bone timelines the clip keys.
    timelines = {}
    for _, p in track:
        for bone, kinds in poses[p].items():
            for k in kinds:
                timelines.setdefault((bone, k), [])
    for m in motions:
        timelines.setdefault((m.bone, m.kind), []).append(m)
    for bone in entry.get('bones', []):
        if not any(b == bone for b, _ in timelines):
            timelines[(bone, 'rotate')] = []
    windows = entry.get('pose_window', {})  # bone -> time at which it reaches the end pose
    single = entry.get('single_keys', False)  # pose-only timelines get one key, at 0

    def pose_value(p, bone, kind):
        v = poses[p].get(bone, {}).get(kind)
        if v is None:
            return 0.0 if kind == 'rotate' else ([0.0, 0.0] if kind == 'translate' else [1.0, 1.0])
        return v

    def base(bone, kind, t):
        if bone in windows:
            t = min(length, t * length / windows[bone])
        for (ta, pa), (tb, pb) in zip(track, track[1:]):
            if ta <= t <= tb:
                va, vb = pose_value(pa, bone, kind), pose_value(pb, bone, kind)
                f = 0 if tb - ta < 1e-9 else (t - ta) / (tb - ta)
                f = f * f * (3 - 2 * f)
                if kind == 'rotate':
                    return va + (vb - va) * f
                return [a + (b - a) * f for a, b in zip(va, vb)]
        return pose_value(track[-1][1], bone, kind)

    hold_times = [t for t, _ in track]
    bones_out = {}
    for (bone, kind), ms in sorted(timelines.items(), key=lambda kv: (kv[0][0], KINDS.index(kv[0][1]))):
        in_pose = any(bone in poses[p] and kind in poses[p][bone] for _, p in track)
        if ms and all(m.exact for m in ms) and not in_pose:
            times = set()
        elif bone in windows:
            times = {0.0, windows[bone]}
        elif single and not ms:
            times = {0.0}
        else:
            times = set(hold_times) | {0.0, length}
        for m in ms:
            times |= set(m.times())
        times = sorted({round(grid(t), 4) for t in times if -1e-9 <= round(grid(t), 4) <= length + 1e-9})
        stepped = set().union(*[m.stepped for m in ms]) if ms else set()
        keys = []
        for t in times:
            v = base(bone, kind, t)
            if kind == 'rotate':
                v = v + sum(m.value(t) for m in ms)
                key = {'time': fmt(t), 'angle': num(v)}
            else:
                v = list(v)
                for m in ms:
                    d = m.value(t)
                    if 'x' in m.axis:
                        v[0] += d
                    if 'y' in m.axis:
                        v[1] += d
                key = {'time': fmt(t), 'x': num(v[0]), 'y': num(v[1])}
            keys.append(key)
        linear = '%s %s' % (bone, kind) in entry.get('linear', []) or any(m.linear for m in ms)
        for key in keys[:-1]:
            if round(grid(key['time']), 4) in stepped:
                key['curve'] = 'stepped'
            elif not linear:
                key['curve'] = EASE
        if kind == 'rotate' and bone in entry.get('wrap', []):
            # Every other key a full turn further: the pose is the same, and playback must
            # still take the shorter way between keys.
            for i, key in enumerate(keys):
                if i % 2:
                    key['angle'] = num(key['angle'] + 360)
        bones_out.setdefault(bone, {})[kind] = keys

    slots_out = {}
    eyes = face_times(entry.get('eyes', []), length)
    if eyes:
        slots_out['head'] = {'attachment': attachment_keys(eyes)}
        lashes = face_times(entry['lashes'], length) if 'lashes' in entry else eyes
        slots_out['head_eyelashes'] = {'attachment': attachment_keys(lashes)}
    mouth = face_times(entry.get('mouth', []), length)
    if mouth:
        slots_out['mouth'] = {'attachment': attachment_keys(mouth)}
    brows = entry.get('brows')
    if isinstance(brows, str):  # "2" or "0:2 0.7:3": the same numbers on both brows
        brows = {side: ' '.join(('%s:eyebrow_%s_%s' % (tok.split(':')[0], side, tok.split(':')[1])) if ':' in tok
                                 else '0:eyebrow_%s_%s' % (side, tok) for tok in brows.split()) for side in 'rl'}
    if brows:
        r = face_times(brows.get('r', []), length)
        l = face_times(brows.get('l', []), length)
        if r:
            slots_out['eyebrow1'] = {'attachment': attachment_keys(r)}
        if l:
            slots_out['eyebrow_1'] = {'attachment': attachment_keys(l)}
    tongue = entry.get('tongue', [0] if eyes else [])
    if isinstance(tongue, str):
        tongue = [t if t == 'end' else float(t) for t in tongue.split()]
    if tongue:
        slots_out['explosion0/tongue'] = {'attachment': [{'time': fmt(length if t == 'end' else t), 'name': '0'} for t in tongue]}
    for slot, keys in entry.get('slots', {}).items():
        slots_out[slot] = {'attachment': attachment_keys(face_times(keys, length))}
    if entry.get('arm'):  # the lower left arm and its dirt layer switch together
        keys = face_times(entry['arm'], length)
        slots_out['l_arm_down'] = {'attachment': attachment_keys([(t, 'l_arm_down_' + n) for t, n in keys])}
        if not entry.get('arm_only'):
            slots_out['l_dirt2_arm_paw'] = {'attachment': attachment_keys([(t, 'l_disrt_arm_paw_' + n) for t, n in keys])}
    for slot in hidden_slots(entry):
        keys = [{'time': 0, 'color': 'ffffff00', 'curve': 'stepped'}]
        if length > 0:
            keys.append({'time': fmt(length), 'color': 'ffffff00'})
        slots_out.setdefault(slot, {})['color'] = keys

    doc = {'bones': bones_out}
    if slots_out:
        doc['slots'] = slots_out
    if entry.get('events'):
        evs = []
        for ev in entry['events']:
            e = {'time': fmt(ev[0]), 'name': ev[1]}
            if len(ev) > 2:
                e['string'] = ev[2]
            evs.append(e)
        doc['events'] = evs
    order = entry.get('draw_order', [0, length] if length > 0 else [0])
    if isinstance(order, str):
        order = [float(t) for t in order.split()]
    if order:
        doc['drawOrder'] = [{'time': fmt(t)} for t in order]
    return doc


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', default=os.path.join(ROOT, 'assets', 'images', 'tolvy_spine', 'animations'))
    ap.add_argument('--only')
    ap.add_argument('--check', action='store_true', help='write nothing; exit 1 when a written clip or the placeholder entries are stale')
    ap.add_argument('--placeholders', action='store_true',
                    help="first rewrite the manifest's placeholder entries for assets/data/def_animations.json")
    args = ap.parse_args()
    manifest_path = os.path.join(HERE, 'manifest.json')
    manifest_text = open(manifest_path).read()
    rows = json.load(open(os.path.join(ROOT, 'assets', 'data', 'def_animations.json')))
    wanted, placeholders = with_placeholders(manifest_text, rows)
    if args.placeholders and wanted != manifest_text:
        with open(manifest_path, 'w') as f:
            f.write(wanted)
        manifest_text = wanted
        print('%d placeholder clips in the manifest' % placeholders)
    manifest = json.loads(manifest_text)
    poses = json.load(open(os.path.join(HERE, 'poses.json')))['poses']
    poses.setdefault('stand', {})
    if not args.check:
        os.makedirs(args.out, exist_ok=True)
    count, stale = 0, []
    for entry in manifest['clips']:
        if args.only and args.only != entry['name']:
            continue
        doc = build_clip(expand(entry, manifest.get('family_defaults', {})), poses)
        text = json.dumps(doc, separators=(',', ':')) + '\n'
        path = os.path.join(args.out, 'anim_%s.json' % entry['name'])
        if args.check:
            if not os.path.exists(path) or open(path).read() != text:
                stale.append(entry['name'])
            continue
        with open(path, 'w') as f:
            f.write(text)
        count += 1
    if args.check:
        for name in stale:
            print('stale: anim_%s.json (run tools/clip/clip_gen.py)' % name)
        if wanted != manifest_text:
            print('stale: the placeholder entries of manifest.json (run tools/clip/clip_gen.py --placeholders)')
        print('%d stale clips' % len(stale))
        sys.exit(1 if stale or wanted != manifest_text else 0)
    print('%d clips written' % count)


if __name__ == '__main__':
    main()
