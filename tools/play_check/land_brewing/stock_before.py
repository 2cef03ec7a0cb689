#!/usr/bin/env python3
"""Keeps the food and ingredient stock of the saved game in the folder given as
owned_before.json, so the check counts what the brewing added rather than what a new game owns."""
import os
import shutil
import sys


def main(folder):
    src = os.path.join(folder, "docs", "lib_stats_owned.json")
    if not os.path.exists(src):
        print("land_brewing: no stock in %s" % src)
        return 1
    shutil.copyfile(src, os.path.join(folder, "owned_before.json"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
