#!/usr/bin/env python3
"""Checks the brewing tables: every recipe has three ingredients, no two recipes share their
set, each ingredient id is used by one or two recipes, only the pairs {5, 26} and {6, 12} are
shared by two recipes, every recipe's potion is a potion of the food table, and every image
the tables name has a drawing."""
import argparse
import itertools
import json
import os
import sys


def images(value):
    if isinstance(value, dict):
        if isinstance(value.get("image"), str):
            yield value["image"]
        for v in value.values():
            yield from images(v)
    elif isinstance(value, list):
        for v in value:
            yield from images(v)


def check(root):
    faults = []
    data = json.load(open(os.path.join(root, "assets/data/land/potions.json")))
    food = json.load(open(os.path.join(root, "assets/data/items_def_food.json")))
    rows, recipes = data["potion_ingredients"], data["potion_recipes"]
    if len(rows) < 31:
        faults.append(f"{len(rows)} ingredients, fewer than 31")
    sets = []
    for n, r in enumerate(recipes, 1):
        ids = r.get("ingredients", [])
        if len(ids) != 3:
            faults.append(f"recipe {n} has {len(ids)} ingredients")
        for i in ids:
            if not 1 <= i <= len(rows):
                faults.append(f"recipe {n} names ingredient {i}, which is no row")
        s = frozenset(ids)
        if s in sets:
            faults.append(f"recipe {n} has the same ingredients as recipe {sets.index(s) + 1}")
        sets.append(s)
        p = r.get("potion_id")
        if not isinstance(p, int) or not 1 <= p <= len(food) or not food[p - 1].get("is_potion"):
            faults.append(f"recipe {n}: potion_id {p} is not a potion of the food table")
        if r.get("separator") not in (None, "good", "bad", "special"):
            faults.append(f"recipe {n}: separator {r.get('separator')!r}")
    for i in range(1, 32):
        uses = sum(1 for s in sets if i in s)
        if uses not in (1, 2):
            faults.append(f"ingredient {i} is in {uses} recipes")
    shared = set()
    for a, b in itertools.combinations(range(len(sets)), 2):
        common = sets[a] & sets[b]
        for pair in itertools.combinations(sorted(common), 2):
            shared.add(pair)
    if shared != {(5, 26), (6, 12)}:
        faults.append(f"pairs shared by two recipes: {sorted(shared)}, not (5, 26) and (6, 12)")
    for n, row in enumerate(rows, 1):
        if row.get("kind") not in ("single", "combined", "swapped"):
            faults.append(f"ingredient {n}: kind {row.get('kind')!r}")
        if not isinstance(row.get("particle_id"), int) or not 1 <= row["particle_id"] <= 15:
            faults.append(f"ingredient {n}: particle_id {row.get('particle_id')!r}")
        if not row.get("variations"):
            faults.append(f"ingredient {n} has no looks")
    for img in sorted(set(images(data))):
        svg = os.path.join(root, "assets/art", img[:-4] + ".svg") if img.endswith(".png") else None
        if not svg or not os.path.exists(svg):
            faults.append(f"no drawing for {img}")
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    faults = check(ap.parse_args().root)
    for f in faults:
        print("brewing_check:", f)
    print(f"brewing_check: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
