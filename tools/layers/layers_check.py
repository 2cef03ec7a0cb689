#!/usr/bin/env python3
"""Checks that includes run down the layers.

The layers, lowest first, are read from the table under the heading "The layers" in README.md: each
row names one or more folders, and a file may include only files of its own row or a row
above it in the table (a lower layer). Tests (*_test.cpp, *test_support.hpp) sit beside the
code they test and may include anything. A lower layer that must reach up does so through an
interface it owns; the few includes allowed to run up anyway are the hooks listed in
ALLOWED below, each with why.

Also fails on two parts that depend on each other, each way it can be seen as text:
- two files that include each other;
- two sources of which each calls, by its qualified name (`ns::f(`, `Class::f(`), a function
  that only the other defines: a circle the linker closes though no include shows it;
- two Python scripts under tools/ that import each other, an import inside a function too.

Prints each fault as FILE:LINE: ... and a closing count; exits 1 on any fault.
"""
import argparse
import os
import re
import sys

# Includes allowed to run up the layers: (including file, included file) -> why.
ALLOWED = {
    ("game/lib_ads/lib_ads_v2_settings.cpp", "game/devtools/simulated_ads.hpp"):
        "the developer builds' simulated networks stand in for the adapters when asked",
}

# Folders whose sub-folders are one part each (a mini-game): a part's files include their own
# folder, the shared one named first here and the layers below, never another part's folder nor
# the registrations beside them; the shared folder includes no part. Tests too: a test that
# plays several parts stands beside the registrations. The folders named last stand above the
# parts (the games menu shows each game) and may include them.
SEALED = {"game/minigames": ("frame", {"menu"})}

INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:engine|game)/[^"]+)"')
# A function defined at the start of a line with a qualified name, its body opened on that line.
DEFINITION = re.compile(r'^(?:[\w:<>,&*]+\s+)*[&*]?((?:\w+::)+~?\w+)\s*\(.*\{\s*$')
QUALIFIED_CALL = re.compile(r'\b((?:\w+::)+~?\w+)\s*\(')
PY_IMPORT = re.compile(r'^\s*(?:import\s+([\w, ]+?)(?:\s+as\s+\w+)?|from\s+(\w+)\s+import\b.*)\s*(?:#.*)?$')


def read_layers(readme):
    """The folder of each layer, lowest first, from the README's layer table."""
    rows, on = [], False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                on = line.lstrip("#").strip() == "The layers"
                continue
            if not on or not line.startswith("|"):
                continue
            first = line.split("|")[1].strip()
            if not first or set(first) <= set("-: ") or first == "layer":
                continue
            rows.append(re.findall(r"`([^`]+)`", first))
    if not rows:
        sys.exit(f"layers_check: no table under the heading 'The layers' in {readme}")
    return rows


def folder_of(path, folders):
    """The longest listed folder that holds the path, or None."""
    best = None
    for f in folders:
        if path == f or path.startswith(f.rstrip("/") + "/"):
            if best is None or len(f) > len(best):
                best = f
    return best


def is_test(path):
    base = os.path.basename(path)
    return base.endswith(("_test.cpp", "_fuzz.cpp")) or "test_support" in base or base.startswith("fuzz_")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    rows = read_layers(os.path.join(root, "README.md"))
    rank = {}
    for i, row in enumerate(rows):
        for folder in row:
            rank[folder.rstrip("/")] = i
    folders = list(rank)

    includes = {}  # file -> [(line number, included file)]
    faults = []
    for top in ("engine", "game"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".hpp")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                lst = []
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            lst.append((n, m.group(1)))
                includes[rel] = lst
                if folder_of(rel, folders) is None:
                    faults.append(f"{rel}:1: its folder is not in the README's layer table")

    used_allowed = set()
    for rel, lst in sorted(includes.items()):
        if is_test(rel):
            continue
        src = folder_of(rel, folders)
        if src is None:
            continue
        for n, inc in lst:
            dst = folder_of(inc, folders)
            if dst is None or rank[dst] <= rank[src]:
                continue
            if (rel, inc) in ALLOWED:
                used_allowed.add((rel, inc))
                continue
            faults.append(f"{rel}:{n}: includes {inc}, a layer above ({src} under {dst})")

    for pair in sorted(set(ALLOWED) - used_allowed):
        if pair[0] not in includes:
            continue
        faults.append(f"{pair[0]}:1: the allowed hook to {pair[1]} is not used any more: drop it from the list")

    faults += sealed_faults(includes)

    # Two files that include each other.
    for rel, lst in sorted(includes.items()):
        for n, inc in lst:
            back = [m for m, j in includes.get(inc, []) if j == rel]
            if back and rel < inc:
                faults.append(f"{rel}:{n}: includes {inc}, which includes it back (line {back[0]})")
    faults += call_circles(root, includes)
    faults += python_circles(root)

    for f in faults:
        print(f)
    print(f"layers_check: {len(includes)} files, {len(rows)} layers, {len(ALLOWED)} allowed hooks, {len(faults)} faults")
    return 1 if faults else 0


def sealed_faults(includes):
    """Includes from one part of a sealed folder into another part, or into the folder itself."""
    out = []
    for parent, (shared, above) in SEALED.items():
        prefix = parent + "/"
        for rel, lst in sorted(includes.items()):
            if not rel.startswith(prefix) or "/" not in rel[len(prefix):]:
                continue
            part = rel[len(prefix):].split("/")[0]
            if part in above:
                continue
            for n, inc in lst:
                if not inc.startswith(prefix):
                    continue
                rest = inc[len(prefix):]
                other = rest.split("/")[0] if "/" in rest else None
                if other == part or (other == shared and part != shared):
                    continue
                allowed = f"{prefix}{part}/" + ("" if part == shared else f" and {prefix}{shared}/")
                out.append(f"{rel}:{n}: includes {inc}; a file of {prefix}{part}/ includes only {allowed} there")
    return out


def call_circles(root, includes):
    """Two sources of which each calls, by a qualified name, a function that only the other
    defines."""
    texts, defined = {}, {}
    for rel in sorted(includes):
        if not rel.endswith(".cpp") or is_test(rel):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            texts[rel] = f.read().split("\n")
        for line in texts[rel]:
            m = DEFINITION.match(line)
            if m:
                defined.setdefault(m.group(1), set()).add(rel)
    owner = {name: next(iter(files)) for name, files in defined.items() if len(files) == 1}
    calls = {}  # (caller, defining file) -> (line, name) of the first call
    for rel, lines in texts.items():
        for n, line in enumerate(lines, 1):
            if DEFINITION.match(line):
                continue
            for m in QUALIFIED_CALL.finditer(line):
                other = owner.get(m.group(1))
                if other and other != rel:
                    calls.setdefault((rel, other), (n, m.group(1)))
    out = []
    for (a, b), (n, name) in sorted(calls.items()):
        if a < b and (b, a) in calls:
            bn, bname = calls[(b, a)]
            out.append(f"{a}:{n}: calls {name}, defined in {b}, and {b}:{bn} calls {bname}, defined here: "
                       "the two depend on each other")
    return out


def python_circles(root):
    """Two scripts of one folder under tools/ that import each other."""
    imports = {}  # script -> {imported script: line}
    for dirpath, dirs, files in os.walk(os.path.join(root, "tools")):
        dirs[:] = [d for d in dirs if d not in ("testdata", "__pycache__")]  # fixtures are not the tools
        names = {os.path.splitext(f)[0] for f in files if f.endswith(".py")}
        for name in sorted(files):
            if not name.endswith(".py"):
                continue
            rel = os.path.relpath(os.path.join(dirpath, name), root)
            found = {}
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = PY_IMPORT.match(line)
                    if not m:
                        continue
                    mods = [x.strip() for x in (m.group(1) or m.group(2)).split(",")]
                    for mod in mods:
                        mod = mod.split()[0] if mod else mod
                        if mod in names and mod != os.path.splitext(name)[0]:
                            found.setdefault(os.path.join(os.path.dirname(rel), mod + ".py"), n)
            imports[rel] = found
    out = []
    for rel, found in sorted(imports.items()):
        for other, n in sorted(found.items()):
            back = imports.get(other, {}).get(rel)
            if back and rel < other:
                out.append(f"{rel}:{n}: imports {other}, which imports it back (line {back})")
    return out


if __name__ == "__main__":
    sys.exit(main())
