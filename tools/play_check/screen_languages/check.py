#!/usr/bin/env python3
"""Checks what the screens draw in one language: check.py DIR LANG (the dumps are in DIR/LANG).

The table SCREENS lists every screen the scripts open, with the dump that describes it. On each,
every shown text of the screen's object must stay on the visible screen, inside the screen's
box and inside the box of the row or card it is written on, must not lie under a framed box or
any other picture drawn after it (a speech bubble) that is not part of its own box or button, and
must not overlap another text, a button it does not belong to, an icon (a
currency's coin, a reward's diamond) or a rule line. The bounds in a dump are where a node is
drawn, so what passes here is what the player sees.
"""
import json
import os
import re
import sys

def visible_screen(dump):
    """The part of the content the window shows (its letterboxed view), as the dump reports it."""
    s = dump["screen"]
    x, y = s["origin_x"], s["origin_y"]
    return (x, y, x + s["visible_width"], y + s["visible_height"])

# What a text must keep clear of: buttons by name (a text inside the button is its label).
BUTTON = re.compile(r"button|_close$|_next$|_prev$|^exit|cancel|^resume$|^end_game$|^pause$|"
                    r"^use_diamonds$|^accept$|arrow|^stand_")
SLACK = 1.0  # units two bounds may share
# The frames a HUD dialog is drawn in ("dialog" in the table): its first node of these names.
DIALOG_BOXES = ("bg_rect", "locked_rect", "frame")

# screen, its dump, the object that holds it (the last shown node of that name), the box its texts
# keep inside (a node of that name in the object, "dialog" for a HUD dialog's frame, None for the
# screen alone), the texts that stand outside the box by design (a text or an ancestor whose name
# starts so), and what the screen draws that the dump cannot see.
SCREENS = [
    ("start-up dialog", "startup.json", "age_gate_dialog", "bg_rect", ["privacy_text"], ""),
    ("tutorial page 1", "tutorial_1.json", "tutorial_dialog", "ui_bg_box", [], ""),
    ("tutorial page 2", "tutorial_2.json", "tutorial_dialog", "ui_bg_box", [], ""),
    ("tutorial page 3", "tutorial_3.json", "tutorial_dialog", "ui_bg_box", [], ""),
    ("tutorial page 4", "tutorial_4.json", "tutorial_dialog", "ui_bg_box", [], ""),
    ("tutorial page 5", "tutorial_5.json", "tutorial_dialog", "ui_bg_box", [], ""),
    ("daily rewards", "daily_rewards.json", "daily_reward_dialog", "bg_rect", [], ""),
    ("settings", "settings.json", "settings_overlay", "settings_frame", ["privacy_text", "version_label"], ""),
    ("local save info box", "info_box.json", "alert", "alert_box", [], ""),
    ("mini-game menu", "menu.json", "minigame_choose_menu", None, [],
     "names in the scrolled grid are checked where the grid shows them whole"),
    ("mini-game pause", "pause.json", "pause_popup", "ui_bg_box", [], ""),
    ("mini-game continue offer", "continue.json", "continue_popup", "ui_bg_box", [], ""),
    ("mini-game over", "game_over.json", "game_over_panel", None, [], ""),
    ("rate dialog", "rate.json", "rate_dialog", "dialog", [], ""),
    ("out of diamonds", "buy_more.json", "buy_more_dialog", "dialog", [], ""),
    ("food for a video", "video_reward.json", "reward_for_video_dialog", "dialog", [], ""),
    ("welcome back", "welcome_back.json", "welcome_back_dialog", "dialog", [], ""),
    ("quit", "quit.json", "want_to_exit_dialog", "dialog", [], ""),
    ("game finished", "finished.json", "game_finished_dialog", "dialog", [], ""),
    ("watch a video", "watch_video.json", "watch_video_dialog", "dialog", [], ""),
    ("no video", "video_error.json", "watch_video_dialog", "dialog", [], ""),
    ("game services error", "network_error.json", "gamenetwork_error_dialog", "dialog", [], ""),
    ("locked item", "locked.json", "locked_dialog", "dialog", [], ""),
    ("locked game", "locked_game.json", "locked_dialog", "dialog", [], ""),
    ("daily challenge", "challenge.json", "daily_challenge_popup", "dialog", [], ""),
    ("challenge reward", "challenge_reward.json", "challenge_reward_popup", "dialog", [], ""),
    ("level rewards", "level.json", "level_rewards_dialog", "dialog", [],
     "the coins of the double-coins button are one picture; DoubleCoins.TheWordsFitInTheYellowHalfBesideTheCoinsInEveryLanguage checks its words against it"),
    ("level-up", "level_up.json", "level_rewards_dialog", "dialog", [],
     "the coins of the double-coins button are one picture; DoubleCoins.TheWordsFitInTheYellowHalfBesideTheCoinsInEveryLanguage checks its words against it"),
    ("lottery letter", "letter.json", "letter_dialog", None, [], ""),
    ("sibling letter", "sibling_letter.json", "letter_dialog", None, [], ""),
    ("tree unlock", "tree.json", "tree_unlock_dialog", "dialog", [], ""),
    ("christmas", "christmas.json", "specials_dialog", "dialog", [], ""),
    ("too tired to visit", "potion.json", "too_tired_dialog", "dialog", [], ""),
    ("grow timer", "grow_timer.json", "grow_timer_dialog", "dialog", [], ""),
    ("hen timer", "hen_timer.json", "grow_timer_dialog", "dialog", [], ""),
    ("planting", "planting.json", "choose_grow_food_dialog", "dialog", ["level_badge_"], ""),
    ("food shop", "shop_food.json", "shop_food", None, [],
     "prices on the shelves out of the window are checked once dragged into it"),
    ("food shop, shelves dragged once", "shop_food_2.json", "shop_food", None, [], ""),
    ("food shop, shelves dragged twice", "shop_food_3.json", "shop_food", None, [], ""),
    ("food shop, shelves dragged three times", "shop_food_4.json", "shop_food", None, [], ""),
    ("food shop, shelves dragged four times", "shop_food_5.json", "shop_food", None, [], ""),
    ("potion shop", "shop_potions.json", "shop_potions", None, [], ""),
    ("potion shop, shelves dragged once", "shop_potions_2.json", "shop_potions", None, [], ""),
    ("potion shop, shelves dragged twice", "shop_potions_3.json", "shop_potions", None, [], ""),
    ("coin shop", "shop_coins.json", "shop_inapps", None, [], ""),
    ("wardrobe", "shop_wardrobe.json", "shop_wardrobe", None, [], ""),
    ("wardrobe, a hat chosen", "shop_wardrobe_item.json", "shop_wardrobe", None, [], ""),
    ("achievements", "achievements_1.json", "scene_achievements", "achievements_frame", [], ""),
    ("achievements, list dragged once", "achievements_2.json", "scene_achievements", "achievements_frame", [], ""),
    ("achievements, list dragged twice", "achievements_3.json", "scene_achievements", "achievements_frame", [], ""),
    ("achievements, list at its end", "achievements_4.json", "scene_achievements", "achievements_frame", [], ""),
    ("hospital potion offer", "hospital_offer.json", "too_tired_dialog", "dialog", [], ""),
    ("recipe book", "book.json", "potions_recipe", "parchment", [], "the recipes are pictures; the book has no text"),
    ("recipe book scrolled", "book_scrolled.json", "potions_recipe", "parchment", [], "the recipes are pictures; the book has no text"),
]


def bounds(n):
    return (n["x"], n["y"], n["x"] + n["w"], n["y"] + n["h"])


def overlap(a, b, texts=False):
    """Whether the bounds share more than SLACK across and down; with texts, the line boxes may
    also share the air above and below their letters (a fifth of the shorter one)."""
    down = max(SLACK, 0.2 * min(a[3] - a[1], b[3] - b[1])) if texts else SLACK
    return min(a[2], b[2]) - max(a[0], b[0]) > SLACK and min(a[3], b[3]) - max(a[1], b[1]) > down


def inside(a, box):
    return a[0] >= box[0] - SLACK and a[1] >= box[1] - SLACK and a[2] <= box[2] + SLACK and a[3] <= box[3] + SLACK


def shown(tree):
    """(node, its ancestors, the clip of its nearest scroll view or None) of each shown node."""
    out = []

    def walk(n, up, clip):
        if not n.get("visible", True) or n.get("alpha", 1) <= 0:
            return
        out.append((n, up, clip))
        if n.get("type") in ("scroll_view", "container"):
            clip = bounds(n)
        for c in n.get("children") or []:
            walk(c, up + [n], clip)
    walk(tree, [], None)
    return out


def last_named(tree, name):
    found = None
    for n, _, _ in shown(tree):
        if n.get("name") == name:
            found = n
    return found


def check_screen(faults, label, dump, root_name, box_name, outside):
    root = last_named(dump["tree"], root_name)
    if root is None:
        faults.append("%s: no shown %s" % (label, root_name))
        return
    parts = shown(root)
    screen = visible_screen(dump)
    box = None
    if box_name:
        names = DIALOG_BOXES if box_name == "dialog" else (box_name,)
        b = [n for n, _, _ in parts if n.get("name") in names]
        if not b:
            faults.append("%s: no box %s" % (label, " or ".join(names)))
            return
        box_name = b[0]["name"]
        box = bounds(b[0])
    texts, keep_clear, icons, boxes, pictures = [], [], [], [], []
    for order, (n, up, clip) in enumerate(parts):
        # An icon a scroll view hides is not drawn over anything.
        if n.get("type") == "image" and "icon" in (n.get("name") or "") and (clip is None or inside(bounds(n), clip)):
            icons.append(n)
        if n.get("type") == "text" and str(n.get("text", "")).strip():
            # A row a scroll view shows in part, or scrolls away, is not on the screen yet.
            if clip is None or inside(bounds(n), clip):
                texts.append((n, up, order))
        elif n.get("type") in ("image", "rect") and not n.get("children"):
            # Any picture drawn after a text may cover it (a speech bubble, a badge).
            if n.get("type") == "image" and (clip is None or inside(bounds(n), clip)):
                pictures.append((n, order, up))
            # The pieces of a framed box (its group "box") hide what was drawn before them.
            framed = next((up[k - 1].get("name") or "box" for k in range(len(up) - 1, 0, -1)
                           if up[k].get("name") == "box"), None)
            if framed is not None and (clip is None or inside(bounds(n), clip)):
                boxes.append((n, order, framed))
            # A button is as big as what it draws: its pictures, not its group's bounds.
            named = [a["name"] for a in up + [n] if BUTTON.search(a.get("name") or "")]
            if named:
                keep_clear.append((n, "button " + named[0], named[0]))
            elif n["h"] <= 2 and n["w"] >= 40:
                keep_clear.append((n, "rule line", None))
    for i, (t, up, order) in enumerate(texts):
        tb, what = bounds(t), "%r" % t["text"][:40]
        if not inside(tb, screen):
            faults.append("%s: %s leaves the screen (%.0f..%.0f x %.0f..%.0f)" % ((label, what) + (tb[0], tb[2], tb[1], tb[3])))
        by_design = any((a.get("name") or "").startswith(o) for a in up + [t] for o in outside)
        if box and not by_design and not inside(tb, box):
            faults.append("%s: %s leaves its box %s" % (label, what, box_name))
        # A row or card whose first picture is a box of its own keeps its texts inside that box.
        first = next((c for c in up[-1].get("children") or [] if c.get("visible", True)), None) if up else None
        if first is not None and first.get("name") == "ui_bg_box" and not inside(tb, bounds(first)):
            faults.append("%s: %s leaves the box it is written on" % (label, what))
        # The air above and below a line's letters may touch an icon; its letters may not.
        for icon in icons:
            if overlap(tb, bounds(icon), texts=True) and not inside(tb, bounds(icon)):
                faults.append("%s: %s runs under the picture %s" % (label, what, icon["name"]))
        hidden = {name for piece, drawn, name in boxes if drawn > order and overlap(tb, bounds(piece), texts=True)}
        # A picture drawn over the text hides letters, unless it is part of the box or the
        # button the text is written on (its pieces share the text's group).
        mine = {id(a) for a in up}
        over = [pic.get("name") or (pic_up[-1].get("name") if pic_up else "") or "?" for pic, drawn, pic_up in pictures
                if drawn > order and overlap(tb, bounds(pic), texts=True) and not (pic_up and id(pic_up[-1]) in mine)
                and not any(a.get("name") == "box" for a in pic_up)]
        if over:
            faults.append("%s: %s lies under the picture %s drawn over it" % (label, what, ", ".join(sorted(set(over)))))
        for name in sorted(hidden):
            faults.append("%s: %s is hidden under the box %s drawn over it" % (label, what, name))
        for o, _, _ in texts[i + 1:]:
            if o["text"] != t["text"] and overlap(tb, bounds(o), texts=True):
                faults.append("%s: %s overlaps %r" % (label, what, o["text"][:40]))
        under = {a.get("name") for a in up}
        seen = set()
        for k, kind, button in keep_clear:
            if button in under or kind in seen or not overlap(tb, bounds(k)):
                continue
            seen.add(kind)
            faults.append("%s: %s runs under the %s" % (label, what, kind))


def main():
    d, lang = sys.argv[1], sys.argv[2]
    folder = os.path.join(d, lang)
    faults = []
    for label, dump_file, root, box, outside, _ in SCREENS:
        path = os.path.join(folder, dump_file)
        if not os.path.exists(path):
            faults.append("%s: no dump %s" % (label, dump_file))
            continue
        with open(path) as f:
            check_screen(faults, label, json.load(f), root, box, outside)
    for f in faults:
        print("%s: %s" % (lang, f))
    print("%s: %d screens, %d faults" % (lang, len(SCREENS), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
