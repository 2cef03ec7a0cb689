#!/usr/bin/env python3
"""Every text key the game's code names is listed in text_keys.json and carried by every
language table; a key one table lacks would show as nothing, or as the key, in that language.

    text_keys_check.py --root CHECKOUT [--sources DIR]

The code's keys are the string literals given to the text lookups (lang_text, get_text,
text_of, dialog_text, new_dialog_text, add_title); a literal that ends in "_" is the start of
a key the code completes, and is not checked.
"""
import argparse
import json
import os
import re
import sys

LOOKUP = re.compile(r'\b(?:lang_text|get_text|text_of|dialog_text|new_dialog_text|add_title)\(\s*"([a-z][a-z0-9_]*)"')


def code_keys(folder):
    keys = {}
    for base, _, files in os.walk(folder):
        for f in sorted(files):
            if not f.endswith(".cpp") or f.endswith("_test.cpp"):
                continue
            path = os.path.join(base, f)
            with open(path, encoding="utf-8") as src:
                for n, line in enumerate(src, 1):
                    for k in LOOKUP.findall(line):
                        if not k.endswith("_"):
                            keys.setdefault(k, "%s:%d" % (os.path.relpath(path, folder), n))
    return keys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--sources")
    a = ap.parse_args()
    lang_dir = os.path.join(a.root, "assets", "languages")
    listed = set(json.load(open(os.path.join(lang_dir, "text_keys.json")))["texts"])
    tables = {}
    for e in json.load(open(os.path.join(lang_dir, "languages.json"))):
        tables[e["file"]] = json.load(open(os.path.join(lang_dir, e["file"] + ".json"), encoding="utf-8"))
    faults = []
    for key, where in sorted(code_keys(a.sources or os.path.join(a.root, "game")).items()):
        if key not in listed:
            faults.append("%s (%s) is not in text_keys.json" % (key, where))
        for name, table in tables.items():
            entry = table.get(key)
            if not isinstance(entry, dict) or not isinstance(entry.get("text"), str) or not entry["text"]:
                faults.append("%s (%s) has no text in %s" % (key, where, name))
    for f in faults:
        print(f)
    print("text keys: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
