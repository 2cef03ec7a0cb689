#!/usr/bin/env python3
"""Sets stats of the save in a documents folder: give_stats.py DOCUMENTS NAME=AMOUNT ..."""
import sys

from save_doc import edit_save


def main(documents, pairs):
    values = {name: int(amount) for name, amount in (p.split("=", 1) for p in pairs)}
    edit_save(documents, lambda doc: doc["stats"].update(values))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
