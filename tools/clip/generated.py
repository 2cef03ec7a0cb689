"""Writes a generator's JSON documents into a folder, or with --check says which are stale;
and the bone timelines the figures' generators key their clips with.

    sys.exit(generated.write_or_check(OUT, outputs(), 'tools/clip/sheep_gen.py'))
"""
import json
import os
import sys


def write_or_check(folder, documents, tool, argv=None):
    """documents: file name -> JSON value, or a text written as it is (a drawing). Answers the exit
    status: 1 when --check finds one stale."""
    check = '--check' in (sys.argv[1:] if argv is None else argv)
    stale = []
    for name, doc in documents.items():
        path = os.path.join(folder, name)
        text = doc if isinstance(doc, str) else json.dumps(doc, indent=1) + '\n'
        if check:
            if not os.path.exists(path) or open(path).read() != text:
                stale.append(name)
        else:
            os.makedirs(folder, exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
    if stale:
        print('out of date (run %s): %s' % (tool, ', '.join(stale)))
        return 1
    return 0


# ---- bone timelines: keys as (time, value...) tuples ----

def rot(*keys):
    return {'rotate': [{'time': t, 'angle': a} for t, a in keys]}


def move(*keys):
    return {'translate': [{'time': t, 'x': x, 'y': y} for t, x, y in keys]}


def scale(*keys):
    return {'scale': [{'time': t, 'x': x, 'y': y} for t, x, y in keys]}


def merge(*parts):
    """One bone's timelines from several: {'rotate': ...} and {'scale': ...} together."""
    out = {}
    for p in parts:
        out.update(p)
    return out
