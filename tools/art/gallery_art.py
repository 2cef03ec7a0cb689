#!/usr/bin/env python3
"""Writes the gallery's drawings (room pieces, easel, drawing tools, brushes, stickers) as SVG
files in the house style under assets/art/. Run again after a change; the SVGs are committed."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svg import document  # noqa: E402


ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
ART = os.path.join(ROOT, "assets", "art")
INK = "#322018"
OW = 1.25


def light(c, f=0.35):
    c = c.lstrip("#")
    r, g, b = (int(c[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02x%02x%02x" % tuple(int(v + (255 - v) * f) for v in (r, g, b))


def write(path, w, h, title, body):
    full = os.path.join(ART, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(document(w, h, title, body))


def star_points(cx, cy, r_out, r_in, n=5, turn=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(turn + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return " ".join(pts)


def heart_path(cx, cy, s):
    return (f"M{cx:.2f} {cy + 0.42 * s:.2f} C{cx - 0.55 * s:.2f} {cy + 0.05 * s:.2f} {cx - 0.5 * s:.2f} {cy - 0.45 * s:.2f} "
            f"{cx:.2f} {cy - 0.2 * s:.2f} C{cx + 0.5 * s:.2f} {cy - 0.45 * s:.2f} {cx + 0.55 * s:.2f} {cy + 0.05 * s:.2f} {cx:.2f} {cy + 0.42 * s:.2f} Z")


def dog_head(cx, cy, s, fill):
    return (f'<ellipse cx="{cx - 0.33 * s:.2f}" cy="{cy - 0.1 * s:.2f}" rx="{0.16 * s:.2f}" ry="{0.28 * s:.2f}" fill="{fill}" stroke="{INK}" stroke-width="{OW}"/>'
            f'<ellipse cx="{cx + 0.33 * s:.2f}" cy="{cy - 0.1 * s:.2f}" rx="{0.16 * s:.2f}" ry="{0.28 * s:.2f}" fill="{fill}" stroke="{INK}" stroke-width="{OW}"/>'
            f'<circle cx="{cx:.2f}" cy="{cy:.2f}" r="{0.3 * s:.2f}" fill="{fill}" stroke="{INK}" stroke-width="{OW}"/>'
            f'<circle cx="{cx - 0.1 * s:.2f}" cy="{cy - 0.05 * s:.2f}" r="{0.04 * s:.2f}" fill="{INK}"/>'
            f'<circle cx="{cx + 0.1 * s:.2f}" cy="{cy - 0.05 * s:.2f}" r="{0.04 * s:.2f}" fill="{INK}"/>'
            f'<ellipse cx="{cx:.2f}" cy="{cy + 0.1 * s:.2f}" rx="{0.07 * s:.2f}" ry="{0.05 * s:.2f}" fill="{INK}"/>')


def room():
    g = "images/home/gallery/"
    write(g + "gallery_fence.svg", 27, 79, "a brass post of the rope fence",
          f'<rect x="10" y="6" width="7" height="66" rx="2" fill="#d9ad3c" stroke="{INK}" stroke-width="{OW}"/>'
          f'<rect x="11.5" y="8" width="2" height="60" fill="{light("#d9ad3c")}"/>'
          f'<circle cx="13.5" cy="6" r="5" fill="#d9ad3c" stroke="{INK}" stroke-width="{OW}"/>'
          f'<rect x="3" y="70" width="21" height="8" rx="3" fill="#b88a2a" stroke="{INK}" stroke-width="{OW}"/>')
    write(g + "gallery_rope.svg", 103, 40, "a red velvet rope sagging between two posts",
          f'<path d="M2 6 Q51.5 44 101 6" fill="none" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>'
          f'<path d="M2 6 Q51.5 44 101 6" fill="none" stroke="#b3262e" stroke-width="4.5" stroke-linecap="round"/>'
          f'<path d="M8 9 Q51.5 40 95 9" fill="none" stroke="{light("#b3262e")}" stroke-width="1.2" stroke-linecap="round"/>')
    write(g + "gallery_knot.svg", 9, 9, "the rope's end knot",
          f'<circle cx="4.5" cy="4.5" r="3.6" fill="#b3262e" stroke="{INK}" stroke-width="{OW}"/><circle cx="3.5" cy="3.5" r="1.2" fill="{light("#b3262e")}"/>')
    write(g + "gallery_sign.svg", 16, 12, "a small name plate under a painting",
          f'<rect x="1" y="1" width="14" height="10" rx="2" fill="#f7f1e4" stroke="{INK}" stroke-width="{OW}"/>'
          f'<rect x="4" y="4" width="8" height="1.5" fill="#a99a86"/><rect x="4" y="7" width="6" height="1.5" fill="#a99a86"/>')
    write(g + "gallery_frame.svg", 182, 203, "the gilt frame over a painting, open in the middle",
          f'<path d="M6 16 H176 V197 H6 Z M26 37 V177 H156 V37 Z" fill="#d9ad3c" fill-rule="evenodd" stroke="{INK}" stroke-width="{OW}"/>'
          f'<path d="M10 20 H172 V26 H10 Z" fill="{light("#d9ad3c")}"/>'
          f'<path d="M18 28 H164 V186 H18 Z M26 37 V177 H156 V37 Z" fill="#b88a2a" fill-rule="evenodd"/>')
    write("images/home/bedroom/desk/bedr_shadow_desk_6.svg", 26, 6, "the soft shadow under a post's foot",
          '<ellipse cx="13" cy="3" rx="12.5" ry="2.8" fill="#5a4636"/>')
    write(g + "gallery_floor.svg", 64, 64, "gallery floor tile: pale parquet",
          '<rect x="0" y="0" width="64" height="64" fill="#d8b98c"/><rect x="0" y="31" width="64" height="2" fill="#bf9c6c"/>'
          '<rect x="20" y="0" width="2" height="31" fill="#bf9c6c"/><rect x="44" y="33" width="2" height="31" fill="#bf9c6c"/>')
    write(g + "gallery_floor_border.svg", 64, 8, "gallery floor border", '<rect x="0" y="0" width="64" height="8" fill="#f4efe6"/>')
    write(g + "gallery_wall.svg", 64, 64, "gallery wall paint",
          '<rect x="0" y="0" width="64" height="64" fill="#ece4d6"/><rect x="0" y="0" width="6" height="64" fill="#e2d8c6"/>')
    write(g + "gallery_wall_tiles.svg", 64, 90, "gallery wall panelling",
          '<rect x="0" y="0" width="64" height="90" fill="#8a5a44"/><rect x="4" y="6" width="56" height="78" rx="3" fill="#9c6a52"/>')


def easel():
    d = "images/home/gallery/drawing/"
    wood = "#a0683c"
    write(d + "stand_top.svg", 101, 70, "the top of the easel holding the canvas",
          f'<rect x="44" y="2" width="13" height="66" rx="3" fill="{wood}" stroke="{INK}" stroke-width="{OW}"/>'
          f'<rect x="2" y="52" width="97" height="14" rx="4" fill="{wood}" stroke="{INK}" stroke-width="{OW}"/>'
          f'<rect x="6" y="55" width="88" height="3" fill="{light(wood)}"/>')
    write(d + "stand_bottom.svg", 162, 36, "the easel's shelf under the canvas",
          f'<rect x="2" y="4" width="158" height="16" rx="4" fill="{wood}" stroke="{INK}" stroke-width="{OW}"/>'
          f'<rect x="6" y="7" width="148" height="3" fill="{light(wood)}"/>'
          f'<rect x="74" y="18" width="14" height="16" rx="3" fill="{wood}" stroke="{INK}" stroke-width="{OW}"/>')
    write(d + "stand_leg.svg", 66, 41, "a foot of the easel",
          f'<path d="M56 2 L64 6 L14 39 L4 36 Z" fill="{wood}" stroke="{INK}" stroke-width="{OW}" stroke-linejoin="round"/>')
    ui = d + "ui/"
    on, off = "#5ac26e", "#f7f1e4"

    def button(name, size, icon):
        for state, bg in (("off", off), ("on", on)):
            r = size / 2
            write(ui + f"{name}_{state}.svg", size, size, f"the {name.replace('_', ' ')} button, {state}",
                  f'<circle cx="{r}" cy="{r}" r="{r - 1.2:.2f}" fill="{bg}" stroke="{INK}" stroke-width="{OW}"/>'
                  f'<circle cx="{r * 0.75:.2f}" cy="{r * 0.7:.2f}" r="{r * 0.3:.2f}" fill="{light(bg)}"/>' + icon(size))

    button("pencil", 35, lambda s: f'<path d="M9 26 L24 9 L27 12 L12 29 L8 30 Z" fill="#f2b630" stroke="{INK}" stroke-width="{OW}" stroke-linejoin="round"/>')
    button("rubber", 35, lambda s: f'<rect x="9" y="13" width="18" height="10" rx="2" transform="rotate(-30 17.5 17.5)" fill="#eca0be" stroke="{INK}" stroke-width="{OW}"/>')
    button("marker", 35, lambda s: f'<path d="M10 27 L22 10 L27 13 L15 30 Z" fill="#3c8fe0" stroke="{INK}" stroke-width="{OW}" stroke-linejoin="round"/>')
    button("brush_star", 32, lambda s: f'<polygon points="{star_points(16, 16.5, 9, 4)}" fill="#ffd75a" stroke="{INK}" stroke-width="{OW}"/>')
    button("brush_heart", 32, lambda s: f'<path d="{heart_path(16, 16, 20)}" fill="#e0453a" stroke="{INK}" stroke-width="{OW}"/>')
    button("brush_dog", 32, lambda s: dog_head(16, 17, 22, "#dea45c"))
    button("undo", 35, lambda s: f'<path d="M12 14 H21 A6 6 0 0 1 21 26 H13" fill="none" stroke="{INK}" stroke-width="2.5" stroke-linecap="round"/><path d="M8 14 L14 9 L14 19 Z" fill="{INK}"/>')
    button("new", 35, lambda s: f'<rect x="11" y="9" width="13" height="17" rx="2" fill="#ffffff" stroke="{INK}" stroke-width="{OW}"/>')
    button("paint_button", 35, lambda s: f'<ellipse cx="17.5" cy="18" rx="10" ry="8" fill="#f4efe6" stroke="{INK}" stroke-width="{OW}"/>'
           '<circle cx="13" cy="15" r="2" fill="#e0453a"/><circle cx="18" cy="13.5" r="2" fill="#ffd75a"/><circle cx="22.5" cy="16" r="2" fill="#3c8fe0"/>')
    button("stickers_button", 35, lambda s: f'<polygon points="{star_points(17.5, 18, 9, 4)}" fill="#8c50be" stroke="{INK}" stroke-width="{OW}"/>')
    bands = ["#e0453a", "#f49a3a", "#ffd75a", "#5ac26e", "#3c8fe0", "#8c50be"]
    write(ui + "rainbow.svg", 24, 24, "the rainbow colour swatch",
          "".join(f'<rect x="0" y="{i * 4}" width="24" height="4" fill="{c}"/>' for i, c in enumerate(bands)))
    write(d + "brush_size.svg", 55, 55, "the round plate under the brush preview",
          f'<circle cx="27.5" cy="27.5" r="26" fill="#f7f1e4" stroke="{INK}" stroke-width="{OW}"/>')
    write(d + "mask_stickers.svg", 224, 224, "the mask of the sticker list", '<rect x="0" y="0" width="224" height="224" rx="16" fill="#ffffff"/>')
    b = d + "brushes/"
    write(b + "circle_white.svg", 224, 224, "a white disc", f'<circle cx="112" cy="112" r="110" fill="#ffffff"/>')
    write(b + "circle_mask.svg", 224, 224, "the soft round mask of a brush dot",
          '<rect x="0" y="0" width="224" height="224" fill="#000000"/><circle cx="112" cy="112" r="100" fill="#ffffff"/>')
    wedge = "".join(
        f'<path d="M112 112 L{112 + 112 * math.cos(math.radians(a)):.2f} {112 + 112 * math.sin(math.radians(a)):.2f} '
        f'A112 112 0 0 1 {112 + 112 * math.cos(math.radians(a + 60)):.2f} {112 + 112 * math.sin(math.radians(a + 60)):.2f} Z" fill="{c}"/>'
        for a, c in zip(range(0, 360, 60), bands))
    write(b + "rainbow.svg", 224, 224, "the rainbow disc of the rainbow colour", wedge)
    variants = {"": "#ffffff", "_01": "#ffd75a", "_02": "#5ac26e", "_03": "#e0453a"}
    for suffix, c in variants.items():
        write(b + f"brush_star{suffix}.svg", 64, 64, "a star stamp", f'<polygon points="{star_points(32, 34, 30, 13)}" fill="{c}"/>')
        write(b + f"brush_heart{suffix}.svg", 64, 64, "a heart stamp", f'<path d="{heart_path(32, 32, 64)}" fill="{c}"/>')
        write(b + f"brush_dog{suffix}.svg", 64, 64, "a dog head stamp",
              f'<ellipse cx="12" cy="28" rx="9" ry="17" fill="{c}"/><ellipse cx="52" cy="28" rx="9" ry="17" fill="{c}"/><circle cx="32" cy="34" r="20" fill="{c}"/>')


def stickers():
    sizes = json.load(open(os.path.join(ROOT, "assets", "data", "leisure", "gallery.json")))["sticker_sizes"]
    colours = ["#e0453a", "#f49a3a", "#ffd75a", "#5ac26e", "#3c8fe0", "#8c50be", "#eca0be", "#dea45c", "#5ab4e6", "#74b84e"]
    kinds = ["star", "heart", "flower", "sun", "dog", "ball", "cloud", "bone", "fish", "leaf"]
    for n, (w, h) in enumerate(sizes, start=1):
        kind, c = kinds[(n - 1) % 10], colours[((n - 1) * 3) % 10]
        cx, cy, s = w / 2, h / 2, min(w, h) - 3
        if kind == "star":
            body = f'<polygon points="{star_points(cx, cy + 1, s / 2, s / 4.4)}" fill="{c}" stroke="{INK}" stroke-width="{OW}"/>'
        elif kind == "heart":
            body = f'<path d="{heart_path(cx, cy, s)}" fill="{c}" stroke="{INK}" stroke-width="{OW}"/>'
        elif kind == "flower":
            body = "".join(f'<circle cx="{cx + s * 0.27 * math.cos(math.radians(a)):.2f}" cy="{cy + s * 0.27 * math.sin(math.radians(a)):.2f}" r="{s * 0.2:.2f}" fill="{c}" stroke="{INK}" stroke-width="{OW}"/>' for a in range(0, 360, 72))
            body += f'<circle cx="{cx}" cy="{cy}" r="{s * 0.16:.2f}" fill="#ffd75a" stroke="{INK}" stroke-width="{OW}"/>'
        elif kind == "sun":
            body = f'<polygon points="{star_points(cx, cy, s / 2, s / 3, 10)}" fill="#f49a3a" stroke="{INK}" stroke-width="{OW}"/><circle cx="{cx}" cy="{cy}" r="{s * 0.28:.2f}" fill="#ffd75a" stroke="{INK}" stroke-width="{OW}"/>'
        elif kind == "dog":
            body = dog_head(cx, cy + s * 0.08, s * 0.95, "#dea45c")
        elif kind == "ball":
            body = f'<circle cx="{cx}" cy="{cy}" r="{s / 2:.2f}" fill="{c}" stroke="{INK}" stroke-width="{OW}"/><path d="M{cx - s / 2:.2f} {cy} Q{cx} {cy - s * 0.3:.2f} {cx + s / 2:.2f} {cy}" fill="none" stroke="#ffffff" stroke-width="2"/>'
        elif kind == "cloud":
            body = f'<path d="M{cx - s * 0.45:.2f} {cy + s * 0.2:.2f} A{s * 0.2:.2f} {s * 0.2:.2f} 0 0 1 {cx - s * 0.2:.2f} {cy - s * 0.1:.2f} A{s * 0.25:.2f} {s * 0.25:.2f} 0 0 1 {cx + s * 0.25:.2f} {cy - s * 0.05:.2f} A{s * 0.2:.2f} {s * 0.2:.2f} 0 0 1 {cx + s * 0.45:.2f} {cy + s * 0.2:.2f} Z" fill="#ffffff" stroke="{INK}" stroke-width="{OW}"/>'
        elif kind == "bone":
            body = (f'<rect x="{cx - s * 0.35:.2f}" y="{cy - s * 0.1:.2f}" width="{s * 0.7:.2f}" height="{s * 0.2:.2f}" fill="#f7f1e4" stroke="{INK}" stroke-width="{OW}"/>'
                    + "".join(f'<circle cx="{cx + dx * s * 0.38:.2f}" cy="{cy + dy * s * 0.13:.2f}" r="{s * 0.12:.2f}" fill="#f7f1e4" stroke="{INK}" stroke-width="{OW}"/>' for dx in (-1, 1) for dy in (-1, 1)))
        elif kind == "fish":
            body = f'<ellipse cx="{cx - s * 0.05:.2f}" cy="{cy}" rx="{s * 0.33:.2f}" ry="{s * 0.22:.2f}" fill="{c}" stroke="{INK}" stroke-width="{OW}"/><polygon points="{cx + s * 0.25:.2f},{cy} {cx + s * 0.48:.2f},{cy - s * 0.2:.2f} {cx + s * 0.48:.2f},{cy + s * 0.2:.2f}" fill="{c}" stroke="{INK}" stroke-width="{OW}"/><circle cx="{cx - s * 0.2:.2f}" cy="{cy - s * 0.05:.2f}" r="{s * 0.04:.2f}" fill="{INK}"/>'
        else:
            body = f'<path d="M{cx} {cy + s * 0.48:.2f} Q{cx - s * 0.5:.2f} {cy} {cx} {cy - s * 0.48:.2f} Q{cx + s * 0.5:.2f} {cy} {cx} {cy + s * 0.48:.2f} Z" fill="{c}" stroke="{INK}" stroke-width="{OW}"/><path d="M{cx} {cy + s * 0.4:.2f} V{cy - s * 0.35:.2f}" stroke="{INK}" stroke-width="1"/>'
        write(f"images/home/gallery/drawing/stickers/sticker_{n}.svg", w, h, f"sticker {n}: a {kind}", body)


def slider():
    write("images/interface/slider_sheet.svg", 47, 15, "the slider's parts side by side: track middle, right end, left end, fill and handle",
          '<rect x="0" y="5" width="8" height="5" fill="#e8dfcf"/>'
          f'<path d="M8 5 L12 5 Q15 5 15 7.5 Q15 10 12 10 L8 10 Z" fill="#e8dfcf" stroke="{INK}" stroke-width="0.8"/>'
          f'<path d="M24 5 L20 5 Q17 5 17 7.5 Q17 10 20 10 L24 10 Z" fill="#e8dfcf" stroke="{INK}" stroke-width="0.8"/>'
          '<rect x="24" y="5" width="8" height="5" fill="#f49a3a"/>'
          f'<circle cx="39.5" cy="7.5" r="6.5" fill="#5ac26e" stroke="{INK}" stroke-width="{OW}"/><circle cx="37.5" cy="5.5" r="2.5" fill="#9bdca8"/>')


if __name__ == "__main__":
    room()
    easel()
    stickers()
    slider()
