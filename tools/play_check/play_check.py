#!/usr/bin/env python3
"""The scripted checks: the game played by scripts, headless, and what its dumps show checked.

    play_check.py --game TOLVY --out DIR [--root CHECKOUT] [--seed N] PLAN.json

Each folder beside this file is one check: a plan.json, the scripts it plays and a check.py.
The plan says, as data, what to run in DIR (emptied first), in order:

    {"test": "game_script_golf",
     "about": "what the check shows",
     "steps": [
       {"play": "tools/play_check/saved_game.script", "documents": "saved"},
       {"copy": "saved", "to": "golf_docs"},          (a folder or a file)
       {"play": "golf.script", "scene": "minigame_golf", "seed": 3, "documents": "golf_docs"},
       {"write": "golf_docs/extra.json", "text": "{}"},
       {"serve": "server_files"},                      (a loopback server for the rest of the plan)
       {"play": "menu.script", "set": {"more_games_host": "{host}"}, "documents": "m"},
       {"play": "menu.script", "documents": "m", "in": "deu"},   (dumps and screenshots in DIR/deu)
       {"check": "check.py", "args": ["{out}"]}]}

A play step runs the game with --headless --seed N [--scene NAME] --script FILE
--documents DIR (N: the step's "seed", else --seed's, 1 unless given); a game that fails stops the check. A file name with no folder is beside the plan, any other path is under the checkout, and
relative folders are under DIR. The check step runs check.py with its arguments ({out} is DIR)
and its exit status is the check's. check.py reads the dumps with the helpers below:

    from play_check import expect_names, named, paid_for_score, png_rows, report

A new game's check is a new folder here with these three kinds of file; tools/play_check/ctest.cmake
registers every plan.json under the name its "test" gives.
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


# ---- reading dumps ----

def loader(folder):
    """A function that reads the JSON file NAME of folder."""
    def load(name):
        with open(os.path.join(folder, name)) as f:
            return json.load(f)
    return load


def nodes(tree):
    """Every node of a dumped display tree, the root first."""
    yield tree
    for c in tree.get("children") or []:
        yield from nodes(c)


def named(dump):
    """The nodes of a dump's tree by name: {name: [node, ...]}."""
    out = {}
    for n in nodes(dump["tree"]):
        out.setdefault(n.get("name"), []).append(n)
    return out


def shown_names(tree):
    """The names of a dumped tree's shown nodes (a hidden node hides its children too)."""
    out = set()

    def walk(node):
        if node.get("visible", True):
            out.add(node.get("name", ""))
            for c in node.get("children") or []:
                walk(c)
    walk(tree)
    return out


def shown_nodes(node, shown=True):
    """The shown nodes of a dumped tree, the root first (a hidden or transparent node hides its
    children too)."""
    shown = shown and node.get("visible", True) and node.get("alpha", 1) > 0
    if shown:
        yield node
        for c in node.get("children") or []:
            yield from shown_nodes(c, shown)


def overlap(a, b):
    """Whether the bounds of two dumped nodes overlap."""
    return a["x"] < b["x"] + b["w"] and b["x"] < a["x"] + a["w"] and a["y"] < b["y"] + b["h"] and b["y"] < a["y"] + a["h"]


def need_shown(faults, doc, label, wanted):
    """A fault for each name of wanted that no shown node of the dump doc carries."""
    have = shown_names(doc["tree"])
    for n in wanted:
        if n not in have:
            faults.append(f"{label}: no shown object named {n}")


def coins(dump):
    """The coins of a dump's game state."""
    return dump["stats"].get("stats", {}).get("coins", dump["stats"].get("coins", 0))


# ---- comparing ----

def expect_names(faults, label, scene, dumps, names):
    """Each (dump, when) of dumps shows scene and has a node of each name."""
    for dump, when in dumps:
        if dump["scene"] != scene:
            faults.append("%s %s: scene %s" % (label, when, dump["scene"]))
        n = named(dump)
        for name in names:
            if name not in n:
                faults.append("%s %s: no %s" % (label, when, name))


def paid_for_score(faults, label, scores_file, scene, start, end, factor, missing_is_zero=False):
    """The game's coins grew from the dump start to the dump end by floor(score x factor /
    (250 / 11)), the score being scene's in the scores file."""
    if missing_is_zero and not os.path.exists(scores_file):
        score = 0
    else:
        with open(scores_file) as f:
            score = json.load(f).get(scene, 0)
    before = start["stats"].get("stats", {}).get("coins")
    after = end["stats"].get("stats", {}).get("coins")
    wanted = math.floor(score * factor / (250 / 11))
    if not isinstance(before, (int, float)) or after != before + wanted:
        faults.append("%s: coins %r before and %r after, %d more wanted" % (label, before, after, wanted))


def check_paid_for_score(faults, d, scene, start, home, factor):
    """The score the game stored in DIR/saved/scores.dat (a number, or a record with its score or
    best) paid floor(score x factor / (250 / 11)) coins between the dumps start and home."""
    scores = os.path.join(d, "saved", "scores.dat")
    score = None
    if os.path.exists(scores):
        try:
            score = json.load(open(scores)).get(scene)
        except ValueError:
            pass
    if isinstance(score, dict):
        score = score.get("score", score.get("best"))
    if isinstance(score, (int, float)):
        want = math.floor(score * factor / (250 / 11))
        if coins(home) - coins(start) != want:
            faults.append("home: coins grew by %r, not %r for score %r" % (coins(home) - coins(start), want, score))
    else:
        faults.append("no %s score in scores.dat (%r)" % (scene, score))


def report(faults, count=True, prefix=""):
    """Prints each fault (and their number); answers the exit status."""
    for f in faults:
        print(prefix + f)
    if count:
        print("%d faults" % len(faults))
    return 1 if faults else 0


def png_rows(path):
    """The rows of an 8-bit RGB or RGBA PNG (not interlaced, as the game writes them): a list of
    rows, each a list of (r, g, b, a) tuples, top row first."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG" % path)
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("%s: only 8-bit RGB or RGBA, not interlaced" % path)
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        px = [tuple(line[x * bpp:x * bpp + bpp]) + ((255,) if bpp == 3 else ()) for x in range(w)]
        rows.append(px)
    return rows


# ---- running a plan ----

def _path(p, plan_dir, root):
    return os.path.join(plan_dir, p) if os.sep not in p else os.path.join(root, p)


def plain_png(name, w=56, h=77):
    """A PNG of one colour (taken from the name), for a served picture the folder lacks."""
    import struct
    import zlib
    c = zlib.crc32(name.encode())
    rgb = bytes(((c >> 16) & 255, (c >> 8) & 255, c & 255))
    raw = b"".join(b"\x00" + rgb * w for _ in range(h))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def serve(folder):
    """Serves the folder's files on a free loopback port for the rest of the plan; "{host}" in
    a served file reads as the server's host and port, and a picture (".png") the folder lacks
    is answered with a plain one. A file NAME.delay beside NAME holds the seconds its answer
    waits (a request still under way when the game quits). Answers "127.0.0.1:PORT"."""
    import http.server
    import threading
    import time

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            path = os.path.normpath(os.path.join(folder, self.path.split("?")[0].lstrip("/")))
            inside = path.startswith(os.path.abspath(folder))
            if inside and os.path.isfile(path + ".delay"):
                with open(path + ".delay") as f:
                    time.sleep(float(f.read().strip() or 0))
            if inside and path.endswith(".png") and not os.path.isfile(path):
                body = plain_png(os.path.basename(path))
            elif not inside or not os.path.isfile(path):
                self.send_error(404)
                return
            else:
                with open(path, "rb") as f:
                    body = f.read()
            if not path.endswith(".png"):
                body = body.replace(b"{host}", ("127.0.0.1:%d" % self.server.server_port).encode())
            try:
                self.send_response(200)
                self.send_header("Content-Type", "image/png" if path.endswith(".png") else "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the game went away without waiting for the answer

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "127.0.0.1:%d" % server.server_port


def run(plan_file, game, out, root, seed=None, pause=0):
    """Plays the plan into `out`; `seed` seeds the play steps that name no seed of their own;
    `pause` seconds pass before each play step after the first (as on a slow machine)."""
    plan_dir = os.path.dirname(os.path.abspath(plan_file))
    with open(plan_file) as f:
        plan = json.load(f)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    here = lambda p: os.path.join(out, p)
    served = {}
    played = 0
    for step in plan["steps"]:
        if "serve" in step:
            served["host"] = serve(_path(step["serve"], plan_dir, root))
        elif "play" in step:
            if pause and played:
                time.sleep(pause)
            played += 1
            cmd = [game, "--headless"]
            if "seed" in step or seed is not None:
                cmd += ["--seed", str(step.get("seed", seed))]
            if "scene" in step:
                cmd += ["--scene", step["scene"]]
            for key, value in step.get("set", {}).items():
                text = value if isinstance(value, str) else json.dumps(value)
                cmd += ["--set", "%s=%s" % (key, text.replace("{host}", served.get("host", "")))]
            cmd += ["--script", _path(step["play"], plan_dir, root), "--documents", here(step["documents"])]
            cwd = here(step["in"]) if "in" in step else out
            os.makedirs(cwd, exist_ok=True)
            status = subprocess.call(cmd, cwd=cwd)
            if status != 0:
                print("play_check: %s ended with status %d" % (step["play"], status))
                return 1
        elif "copy" in step:
            # From the plan's output folder, or with "from_plan" from the plan's own files.
            src = _path(step["copy"], plan_dir, root) if step.get("from_plan") else here(step["copy"])
            if os.path.isdir(src):
                shutil.copytree(src, here(step["to"]))
            else:
                shutil.copyfile(src, here(step["to"]))
        elif "write" in step:
            with open(here(step["write"]), "w") as f:
                f.write(step["text"])
        elif "check" in step:
            args = [a.replace("{out}", out) for a in step.get("args", ["{out}"])]
            env = dict(os.environ, PYTHONPATH=os.pathsep.join([HERE, plan_dir] + [os.environ.get("PYTHONPATH", "")]))
            status = subprocess.call([sys.executable, _path(step["check"], plan_dir, root)] + args, cwd=out, env=env)
            if status != 0:
                return status
        else:
            print("play_check: a step of no known kind: %r" % (step,))
            return 2
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    # A step that names no seed is seeded too: unseeded, the game seeds its random source from
    # the clock's seconds, and a plan would play differently from one second to the next.
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("plan")
    a = ap.parse_args()
    return run(a.plan, os.path.abspath(a.game), os.path.abspath(a.out), os.path.abspath(a.root), seed=a.seed)


if __name__ == "__main__":
    sys.exit(main())
