#!/usr/bin/env python3
"""Checks brew.script's dumps and documents in the folder given: the three plants picked, their
ingredients thrown into the cauldron as one recipe, the fire lit, the potion collected once into
the food stock and the ingredients used up."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from play_check import loader  # noqa: E402

RECIPES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets", "data", "land",
                       "potions.json")


def drawn_order(tree):
    """The display paths of a dumped tree in drawing order (children after their parent)."""
    out = []

    def walk(node, path):
        here = path + "/" + str(node.get("name"))
        out.append(here)
        for c in node.get("children") or []:
            walk(c, here)
    walk(tree, "")
    return out


def table_over_pet(dump):
    """Faults when the pet seated at the ingredient table is drawn over the table's items."""
    order = drawn_order(dump["tree"])
    pet = [i for i, p in enumerate(order) if p.endswith("/world/character/character")]
    slots = [i for i, p in enumerate(order) if "/potion_table/main/food_items/" in p and p.endswith(("/tag_group_2", "/food_item_2"))]
    if not pet or not slots:
        return ["no seated pet or no middle slot of the ingredient table in the dump"]
    if min(slots) < pet[0]:
        return ["the seated pet is drawn over the ingredient table's middle slot and its count"]
    return []


def main(folder):
    load = loader(folder)
    faults = []
    faults += table_over_pet(load("table.json"))
    game = lambda name: load(name)["stats"].get("game", {})
    first = game("at_cauldron.json").get("ing_growing")
    start = game("picked_first.json").get("ing_growing")
    if not isinstance(start, list) or len(start) != 2:
        faults.append("the first pull did not pick one of the three plants")
    if game("picked_all.json").get("ing_growing") != []:
        faults.append("plants are left after the three pulls")
    full = game("filled.json").get("cauldron")
    recipes = json.load(open(RECIPES))["potion_recipes"]
    recipe = [r for r in recipes if isinstance(full, list) and sorted(r["ingredients"]) == sorted(full)]
    if not recipe:
        faults.append("the cauldron holds no recipe's three: %r" % (full,))
    if game("done.json").get("cauldron_fire") != 1:
        faults.append("the fire was not lit")
    if "cauldron" in game("collected.json"):
        faults.append("the cauldron was not emptied by collecting")
    owned = json.load(open(os.path.join(folder, "docs", "lib_stats_owned.json")))
    before = json.load(open(os.path.join(folder, "owned_before.json")))
    qty = lambda stock, potion: stock.get("food", {}).get(potion, {}).get("qty", 0)
    if recipe:
        # The potion joins the stock once (the day's gift may bring one of the same as well).
        potion = str(recipe[0]["potion_id"])
        if qty(owned, potion) < qty(before, potion) + 1:
            faults.append("the potion %s did not join the food stock (%r -> %r)" % (potion, qty(before, potion), qty(owned, potion)))
        log = os.path.join(folder, "docs", "analytics_firebase_analytics.jsonl")
        collected = [r for r in map(json.loads, open(log)) if r.get("name") == "collect_potion"] if os.path.exists(log) else []
        if len(collected) != 1:
            faults.append("the potion was collected %d times" % len(collected))
        for i in full:
            if owned.get("ingredients", {}).get(str(i), {}).get("qty") != 0:
                faults.append("ingredient %d was not used up" % i)
    if first is None:
        faults.append("no growing plants in the game data")
    for f in faults:
        print("land_brewing:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
