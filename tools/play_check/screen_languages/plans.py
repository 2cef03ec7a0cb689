#!/usr/bin/env python3
"""Writes the seven plans of the screen check, one folder per language beside this one:
tools/play_check/screen_languages_<code>/plan.json. Run it after changing the steps below."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
# The language codes by their place in the language list (`default_language`).
LANGUAGES = {"eng": 1, "deu": 2, "fra": 3, "spa": 4, "ptb": 5, "por": 6, "ita": 7}
# The scripts in order, with the scene each starts in (none: the first start) and any settings
# of its own; they share one documents folder, so the first start's game goes on in the rest.
STEPS = [
    ("first_run.script", None, {}),
    ("home.script", "home_livingroom", {"local_game_services": True, "is_gpgs_platform": True}),
    ("stand.script", "dialog_stand", {}),
    ("menu.script", "minigame_choose_menu", {}),
    ("frame.script", "minigame_frame_stand", {}),
    ("shops.script", "home_livingroom", {}),
    ("achievements.script", "scene_achievements", {}),
    ("hospital.script", "home_hospital_reception", {}),
    ("book.script", "home_tolvyland", {}),
]


def plan(code, number):
    steps = []
    for script, scene, extra in STEPS:
        step = {"play": "tools/play_check/screen_languages/" + script}
        if scene:
            step["scene"] = scene
        step["seed"] = 4
        step["set"] = dict({"use_device_language": False, "default_language": number}, **extra)
        step["documents"] = "docs"
        step["in"] = code
        steps.append(step)
    steps.append({"check": "tools/play_check/screen_languages/check.py", "args": ["{out}", code]})
    return {
        "test": "game_script_screen_languages_" + code,
        "about": "Every screen of the table in tools/play_check/screen_languages/check.py opened in language "
                 "%d (%s): each text stays on the screen and inside its box and keeps clear of the other texts, "
                 "the buttons, the pictures beside it and the rule lines." % (number, code),
        "steps": steps,
    }


def main():
    for code, number in LANGUAGES.items():
        folder = os.path.join(os.path.dirname(HERE), "screen_languages_" + code)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "plan.json"), "w") as f:
            json.dump(plan(code, number), f, indent=2, ensure_ascii=False)
            f.write("\n")


if __name__ == "__main__":
    main()
