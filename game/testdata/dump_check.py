"""What the scripted checks of the shops share: reading a dump, the names in its display tree,
and the report of what is wrong (one line each; the exit status 1 when anything is)."""
import json
import os


def loader(folder):
    return lambda name: json.load(open(os.path.join(folder, name)))


def names(tree, out=None):
    out = set() if out is None else out
    out.add(tree["name"])
    for child in tree.get("children", []):
        names(child, out)
    return out


def closed_faults(closed):
    return ["the close button left the overlay " + str(closed["overlay"])] if closed["overlay"] else []


def report(faults):
    for f in faults:
        print(f)
    return 1 if faults else 0
