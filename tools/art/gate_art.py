#!/usr/bin/env python3
"""Draws the parental gate's panel, keypad and buttons, the notice strip's close button and
the more-games fallback icons in the house style (assets/art/STYLE.md).

    tools/art/gate_art.py        (writes the SVGs under assets/art/)
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "art")
INK, W = "#322018", 1.25
WHITE, CREAM = "#ffffff", "#f7f1e4"
GREEN, GREEN_L = "#5ac26e", "#9bdca8"
RED, RED_L = "#e0453a", "#eb8a82"
TEAL, TEAL_L = "#4fa9a0", "#8fcac4"
GOLD, GOLD_L = "#e6b040", "#eed08c"
SKY, SKY_L = "#8fd0f2", "#bfe6f9"
GREY, GREY_L = "#d9d2c4", "#e6e1d8"
PINK, SKIN, HAIR = "#f4a6c8", "#f2c9a0", "#7a5234"


def write(rel, w, h, title, body):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write(f"  <title>{title}</title>\n")
        for line in body:
            f.write("  " + line + "\n")
        f.write("</svg>\n")


def rrect(x, y, w, h, r, fill, stroke=True, ident=None):
    s = f' stroke="{INK}" stroke-width="{W}"' if stroke else ""
    i = f' id="{ident}"' if ident else ""
    return f'<rect{i} x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill}"{s}/>'


# Digit strokes on a 10 x 16 box (polylines), drawn as round-capped ink strokes.
DIGITS = {
    "0": ["M5 0.5 C1 0.5 0.5 4 0.5 8 C0.5 12 1 15.5 5 15.5 C9 15.5 9.5 12 9.5 8 C9.5 4 9 0.5 5 0.5 Z"],
    "1": ["M2 3.5 L5.5 0.5 L5.5 15.5", "M2 15.5 L9 15.5"],
    "2": ["M1 4 C1 1.5 3 0.5 5 0.5 C7.5 0.5 9 2 9 4.2 C9 7 5 9.5 1 15.5 L9.5 15.5"],
    "3": ["M1 2 C2 1 3.5 0.5 5 0.5 C7.5 0.5 9 2 9 4 C9 6.2 7 7.6 4.5 7.6 C7.5 7.6 9.5 9.2 9.5 11.6 C9.5 14 7.5 15.5 5 15.5 C3.2 15.5 1.8 14.8 0.8 13.6"],
    "4": ["M7 15.5 L7 0.5 L0.5 11 L9.5 11"],
    "5": ["M9 0.5 L1.5 0.5 L1 7 C2 6.2 3.4 5.8 5 5.8 C7.8 5.8 9.5 7.8 9.5 10.6 C9.5 13.5 7.5 15.5 4.8 15.5 C3 15.5 1.6 14.8 0.6 13.8"],
    "6": ["M8.5 1.5 C7.6 0.8 6.5 0.5 5.4 0.5 C2.2 0.5 0.5 3.6 0.5 8.6 C0.5 13 2.2 15.5 5 15.5 C7.8 15.5 9.5 13.4 9.5 10.6 C9.5 7.8 7.8 6 5.2 6 C3 6 1.4 7.2 0.6 9"],
    "7": ["M0.5 0.5 L9.5 0.5 L3.5 15.5"],
    "8": ["M5 7.6 C2.6 7.6 1 6.2 1 4 C1 1.8 2.7 0.5 5 0.5 C7.3 0.5 9 1.8 9 4 C9 6.2 7.4 7.6 5 7.6 C2.2 7.6 0.5 9.3 0.5 11.6 C0.5 14 2.4 15.5 5 15.5 C7.6 15.5 9.5 14 9.5 11.6 C9.5 9.3 7.8 7.6 5 7.6 Z"],
    "9": ["M1.5 14.5 C2.4 15.2 3.5 15.5 4.6 15.5 C7.8 15.5 9.5 12.4 9.5 7.4 C9.5 3 7.8 0.5 5 0.5 C2.2 0.5 0.5 2.6 0.5 5.4 C0.5 8.2 2.2 10 4.8 10 C7 10 8.6 8.8 9.4 7"],
}


def glyph(paths, cx, cy, scale=1.0, colour=INK, width=2.4):
    tx, ty = cx - 5 * scale, cy - 8 * scale
    return [f'<path d="{d}" transform="translate({tx} {ty}) scale({scale})" fill="none" stroke="{colour}" '
            f'stroke-width="{width / scale:.2f}" stroke-linecap="round" stroke-linejoin="round"/>' for d in paths]


def key(face, light):
    return [rrect(1.5, 1.5, 55, 27, 4, face, ident="key"),
            f'<path d="M6 5.5 H40" stroke="{light}" stroke-width="2.2" stroke-linecap="round"/>']


def cross(cx, cy, r, colour=WHITE, width=3):
    return [f'<path d="M{cx - r} {cy - r} L{cx + r} {cy + r} M{cx + r} {cy - r} L{cx - r} {cy + r}" stroke="{colour}" '
            f'stroke-width="{width}" stroke-linecap="round"/>']


def parents_frame(ox, f):
    """One frame of the two parents waving (the arm of the one on the right swings)."""
    swing = [-30, -10, 10, -10][f]
    out = []
    # Left parent: a round head and a body.
    out.append(f'<path d="M{ox + 6} 45 C{ox + 6} 33 {ox + 10} 28 {ox + 17} 28 C{ox + 24} 28 {ox + 28} 33 {ox + 28} 45 Z" '
               f'fill="{TEAL}" stroke="{INK}" stroke-width="{W}"/>')
    out.append(f'<circle cx="{ox + 17}" cy="19" r="8" fill="{SKIN}" stroke="{INK}" stroke-width="{W}"/>')
    out.append(f'<path d="M{ox + 9} 18 C{ox + 9} 11 {ox + 25} 11 {ox + 25} 18 C{ox + 22} 14 {ox + 12} 14 {ox + 9} 18 Z" '
               f'fill="{HAIR}"/>')
    # Right parent, a little taller, with long hair and a waving arm.
    out.append(f'<path d="M{ox + 29} 45 C{ox + 29} 31 {ox + 33} 25 {ox + 40} 25 C{ox + 47} 25 {ox + 51} 31 {ox + 51} 45 Z" '
               f'fill="{PINK}" stroke="{INK}" stroke-width="{W}"/>')
    out.append(f'<path d="M{ox + 31} 22 C{ox + 30} 8 {ox + 50} 8 {ox + 49} 22 L{ox + 49} 27 L{ox + 31} 27 Z" fill="{HAIR}" '
               f'stroke="{INK}" stroke-width="{W}"/>')
    out.append(f'<circle cx="{ox + 40}" cy="17" r="7.5" fill="{SKIN}" stroke="{INK}" stroke-width="{W}"/>')
    out.append(f'<path d="M{ox + 48} 33 L{ox + 54} 24" transform="rotate({swing} {ox + 48} 33)" stroke="{SKIN}" '
               f'stroke-width="4" stroke-linecap="round"/>')
    # Eyes.
    for ex in (ox + 14.5, ox + 19.5, ox + 37.5, ox + 42.5):
        cy = 19.5 if ex < ox + 28 else 17.5
        out.append(f'<circle cx="{ex}" cy="{cy}" r="1" fill="{INK}"/>')
    return out


def main():
    d = "images/parental_gate/"
    write(d + "bg.svg", 183, 265, "the gate's panel: a cream card with a teal header band",
          [rrect(1.5, 1.5, 180, 262, 8, CREAM, ident="panel"),
           f'<path id="header" d="M2.2 60 V9.5 A7.3 7.3 0 0 1 9.5 2.2 H173.5 A7.3 7.3 0 0 1 180.8 9.5 V60 Z" fill="{TEAL}"/>',
           f'<path d="M10 9 H120" stroke="{TEAL_L}" stroke-width="3" stroke-linecap="round"/>',
           f'<path d="M2 60 H181" stroke="{INK}" stroke-width="{W}"/>',
           rrect(1.5, 1.5, 180, 262, 8, "none")])
    frames = []
    for f in range(4):
        frames += parents_frame(f * 56, f)
    write(d + "age_gate.svg", 224, 46, "two parents, one of them waving, in four frames", frames)
    write(d + "cancel_big.svg", 41, 41, "a round red close button with a white cross",
          [f'<circle id="button" cx="20.5" cy="20.5" r="17" fill="{RED}" stroke="{INK}" stroke-width="{W}"/>',
           f'<path d="M10 15 A11 11 0 0 1 20 8" fill="none" stroke="{RED_L}" stroke-width="2.6" stroke-linecap="round"/>']
          + cross(20.5, 20.5, 6.5, width=3.6))
    write(d + "button_inactive.svg", 58, 30, "a keypad key at rest", key(WHITE, GREY_L))
    write(d + "button_active.svg", 58, 30, "a keypad key pressed down", key(GOLD, GOLD_L))
    write(d + "button_back.svg", 58, 30, "the delete key at rest", key(GREY, GREY_L))
    for n, paths in DIGITS.items():
        write(d + f"{n}.svg", 58, 30, f"the digit {n}", glyph(paths, 29, 15, 1.0))
    write(d + "back.svg", 58, 30, "a delete arrow pointing left",
          [f'<path d="M18 15 L24 9 H38 A2 2 0 0 1 40 11 V19 A2 2 0 0 1 38 21 H24 Z" fill="{WHITE}" stroke="{INK}" '
           f'stroke-width="{W}" stroke-linejoin="round"/>'] + cross(31, 15, 2.6, colour=INK, width=1.8))
    write(d + "cancel.svg", 85, 30, "the red Cancel button with a cross",
          [rrect(1.5, 1.5, 82, 27, 8, RED, ident="button"),
           f'<path d="M8 7 H50" stroke="{RED_L}" stroke-width="2.2" stroke-linecap="round"/>'] + cross(42.5, 15, 6, width=3.4))
    write(d + "continue.svg", 85, 30, "the green Continue button with a tick",
          [rrect(1.5, 1.5, 82, 27, 8, GREEN, ident="button"),
           f'<path d="M8 7 H50" stroke="{GREEN_L}" stroke-width="2.2" stroke-linecap="round"/>',
           f'<path d="M35 15.5 L40.5 21 L51 9.5" fill="none" stroke="{WHITE}" stroke-width="3.6" stroke-linecap="round" '
           f'stroke-linejoin="round"/>'])
    write("images/gdpr_notice/cancel.svg", 25, 25, "a small round close button for the notice strip",
          [f'<circle id="button" cx="12.5" cy="12.5" r="10.5" fill="{WHITE}" stroke="{INK}" stroke-width="{W}"/>']
          + cross(12.5, 12.5, 4, colour=INK, width=2.4))

    # The more-games grid's badges: a new game's star and the download arrow.
    import math
    pts = []
    for k in range(16):
        r = 13.5 if k % 2 == 0 else 9.5
        a = math.pi * k / 8 - math.pi / 2
        pts.append("%.2f %.2f" % (15 + r * math.cos(a), 15 + r * math.sin(a)))
    write("images/interface/new.svg", 30, 30, "a red star badge marking a new game",
          [f'<path id="badge" d="M{" L".join(pts)} Z" fill="{RED}" stroke="{INK}" stroke-width="{W}" stroke-linejoin="round"/>',
           f'<circle cx="15" cy="15" r="4.5" fill="{WHITE}"/>'])
    write("images/interface/ui_icon_download.svg", 25, 25, "a round green badge with a white arrow pointing down",
          [f'<circle id="badge" cx="12.5" cy="12.5" r="10.5" fill="{GREEN}" stroke="{INK}" stroke-width="{W}"/>',
           f'<path d="M6 9 A7 7 0 0 1 11 5.2" fill="none" stroke="{GREEN_L}" stroke-width="2" stroke-linecap="round"/>',
           f'<path d="M12.5 6.5 V17 M8 13 L12.5 17.5 L17 13" fill="none" stroke="{WHITE}" stroke-width="2.6" '
           f'stroke-linecap="round" stroke-linejoin="round"/>'])

    # The fallback games: a card with a picture and a name strip, one colour each.
    games = [("tolvy_farm", GREEN, GREEN_L, "a barn"), ("tolvy_space", "#4a5aa8", "#8e98cc", "a rocket"),
             ("tolvy_cafe", GOLD, GOLD_L, "a cup"), ("tolvy_ocean", SKY, SKY_L, "a fish"),
             ("tolvy_garden", "#b9a7e0", "#d5cbee", "a flower"), ("tolvy_puzzle", RED, RED_L, "a puzzle piece"),
             ("tolvy_racer", TEAL, TEAL_L, "a wheel")]
    pictures = {
        "a barn": f'<path d="M14 44 V28 L27.5 18 L41 28 V44 Z" fill="{RED}" stroke="{INK}" stroke-width="{W}" stroke-linejoin="round"/>'
                  f'<rect x="23" y="33" width="9" height="11" fill="{WHITE}" stroke="{INK}" stroke-width="{W}"/>',
        "a rocket": f'<path d="M27.5 14 C33 20 34 30 32 40 H23 C21 30 22 20 27.5 14 Z" fill="{WHITE}" stroke="{INK}" stroke-width="{W}"/>'
                    f'<circle cx="27.5" cy="27" r="3" fill="{SKY}" stroke="{INK}" stroke-width="{W}"/>'
                    f'<path d="M24 40 L27.5 47 L31 40 Z" fill="{GOLD}" stroke="{INK}" stroke-width="{W}"/>',
        "a cup": f'<path d="M16 26 H36 V36 A8 8 0 0 1 28 44 H24 A8 8 0 0 1 16 36 Z" fill="{WHITE}" stroke="{INK}" stroke-width="{W}"/>'
                 f'<path d="M36 29 A4 4 0 0 1 36 37" fill="none" stroke="{INK}" stroke-width="2"/>',
        "a fish": f'<path d="M12 31 C18 22 32 22 38 31 C32 40 18 40 12 31 Z" fill="{GOLD}" stroke="{INK}" stroke-width="{W}"/>'
                  f'<path d="M38 31 L45 25 V37 Z" fill="{GOLD}" stroke="{INK}" stroke-width="{W}" stroke-linejoin="round"/>'
                  f'<circle cx="19" cy="29.5" r="1.4" fill="{INK}"/>',
        "a flower": "".join(f'<circle cx="{27.5 + dx}" cy="{30 + dy}" r="5" fill="{PINK}" stroke="{INK}" stroke-width="{W}"/>'
                            for dx, dy in ((0, -7), (7, 0), (0, 7), (-7, 0))) +
                    f'<circle cx="27.5" cy="30" r="4" fill="{GOLD}" stroke="{INK}" stroke-width="{W}"/>',
        "a puzzle piece": f'<path d="M16 22 H24 A4 4 0 1 1 31 22 H39 V30 A4 4 0 1 0 39 37 V44 H16 Z" fill="{WHITE}" stroke="{INK}" '
                          f'stroke-width="{W}" stroke-linejoin="round"/>',
        "a wheel": f'<circle cx="27.5" cy="31" r="12" fill="{INK}"/><circle cx="27.5" cy="31" r="6" fill="{GREY}" '
                   f'stroke="{INK}" stroke-width="{W}"/>',
    }
    for name, colour, light, what in games:
        write(f"cross/{name}.svg", 56, 77, f"the icon of another game: {what} on a coloured card",
              [rrect(2, 2, 52, 73, 8, colour, ident="card"),
               f'<path d="M9 9 H30" stroke="{light}" stroke-width="3" stroke-linecap="round"/>',
               f'<g transform="translate(0 9)">' + pictures[what] + "</g>"])


if __name__ == "__main__":
    main()
