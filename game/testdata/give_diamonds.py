#!/usr/bin/env python3
"""Sets the diamonds of the save in a documents folder: give_diamonds.py DOCUMENTS AMOUNT."""
import sys

from save_doc import edit_save


def main(documents, amount):
    edit_save(documents, lambda doc: doc["stats"].__setitem__("diamonds", amount))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
