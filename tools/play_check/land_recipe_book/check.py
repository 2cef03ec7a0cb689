#!/usr/bin/env python3
"""Checks the dumps of book.script in the folder given: the recipe book shown with its three
chapter headings and a row for each of the fifteen recipes, its list scrolled by the drag, and
the book hidden after the tap beside it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from play_check import loader, nodes  # noqa: E402


def named(doc, name):
    return [n for n in nodes(doc["tree"]) if n.get("name") == name]


def main(folder):
    load = loader(folder)
    faults = []
    opened, scrolled, closed = load("book_open.json"), load("book_scrolled.json"), load("book_closed.json")
    book = named(opened, "potions_recipe")
    if not book or not book[0].get("visible"):
        faults.append("the recipe sheet did not open the book")
    for chapter in ("chapter_good", "chapter_bad", "chapter_special"):
        if not named(opened, chapter):
            faults.append("no heading %s" % chapter)
    rows = [n for n in nodes(opened["tree"]) if str(n.get("name", "")).startswith("row_")]
    if len(rows) != 15:
        faults.append("%d recipe rows, not 15" % len(rows))
    def content_y(doc):
        return [c.get("y") for n in named(doc, "recipes_list") for c in n.get("children") or [] if c.get("type") == "group"]
    first, later = content_y(opened), content_y(scrolled)
    if not first or not later or None in first + later or not later[0] < first[0]:
        faults.append("the drag did not scroll the list: %r then %r" % (first, later))
    shut = named(closed, "potions_recipe")
    if not shut or shut[0].get("visible"):
        faults.append("the tap beside the parchment did not close the book")
    for f in faults:
        print("land_recipe_book:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
