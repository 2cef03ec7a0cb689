#!/usr/bin/env python3
"""Reads the dumps of cooking_pie.script, cooking_pizza.script and cooking_exit.script (in the
folder given) and says what is wrong with them."""
import json
import os
import sys


def nodes(tree, out):
    out.setdefault(tree["name"], []).append(tree)
    for child in tree.get("children", []):
        nodes(child, out)
    return out


def dish(doc):
    return doc.get("stats", {}).get("game", {}).get("cooking_mng")


def main(folder):
    faults = []
    load = lambda name: json.load(open(os.path.join(folder, name)))
    pie_start, lattice, pie_after = load("pie-start.json"), load("pie-lattice.json"), load("pie-kitchen-after.json")
    pizza_start, toppings, pizza_after = load("pizza-start.json"), load("pizza-toppings.json"), load("pizza-kitchen-after.json")
    exit_recipe, exit_kitchen = load("exit-recipe.json"), load("exit-kitchen.json")
    seen = nodes(pie_start["tree"], {})
    for name in ("flour", "milk", "bowl", "spoon", "model", "pie_dough_1", "jam", "nutella", "cheesecream",
                 "pie_polygon_1", "pie_polygon_6", "milk_item_off", "milk_item_empty", "exit", "next", "worktop"):
        if name not in seen:
            faults.append("pie: no " + name + " at the start")
    top = nodes(lattice["tree"], {})
    if not any(n["visible"] for n in top.get("next", [])):
        faults.append("pie: the next button is not shown after the sixth strip")
    if pie_after["scene"] != "home_kitchen" or dish(pie_after) != "pie":
        faults.append("pie: the next button did not hand \"pie\" to home_kitchen")
    seen = nodes(pizza_start["tree"], {})
    for name in ("flour", "water", "bowl", "spoon", "pizza", "pizza_dough_1", "roller", "sauce", "cheese", "plate",
                 "spice_1", "spice_2", "spice_3", "mushroom_1", "olive_1", "ham_1", "bowl_flour_4", "exit", "next"):
        if name not in seen:
            faults.append("pizza: no " + name + " at the start")
    top = nodes(toppings["tree"], {})
    if "cheese_spot_5" not in top:
        faults.append("pizza: no fifth piece of cheese on the pizza")
    if "flour_11" not in top:
        faults.append("pizza: the worktop was not floured (fewer than eleven piles)")
    if not any(n["visible"] for n in top.get("next", [])):
        faults.append("pizza: the next button is not shown after five pieces of cheese")
    if pizza_after["scene"] != "home_kitchen" or dish(pizza_after) != "pizza":
        faults.append("pizza: the next button did not hand \"pizza\" to home_kitchen")
    if exit_recipe["scene"] != "cooking_pie":
        faults.append("exit: the recipe did not open")
    if exit_kitchen["scene"] != "home_kitchen" or dish(exit_kitchen) not in (None, ""):
        faults.append("exit: the home button did not go back to the kitchen with nothing recorded")
    for f in faults:
        print("cooking_recipes: " + f)
    print("cooking_recipes: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
