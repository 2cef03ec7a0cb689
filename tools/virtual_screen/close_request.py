#!/usr/bin/env python3
"""The window's close request (WM_DELETE_WINDOW, as a window manager sends it) ends the game in
a real window on this X display, in several states, with the game saved; run under xvfb-run
(no window manager):

    close_request.py GAME ROOT OUT

For each state the game starts in a window on a documents folder of its own, the check waits
for the state to be reached (a line of the game's log), sends the close request and waits for
the game to end (status 0, within a generous bound). The save must then hold a last play time
no earlier than the request. Two states write the sound into a pipe that is never read, so the
sound device's writer is stuck: one in a room, one suspended (the window lost its focus); one
writes it into a pipe read a little at a time, so that the writer sleeps in every write, with the
potion shop open."""
import base64
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwindow  # noqa: E402

START_S = 300  # for the window and the state to come (a sanitizer build on a busy machine)
EXIT_S = 120  # for the game to end once asked


def saved_last_play_time(docs):
    db = sqlite3.connect(os.path.join(docs, "tolvy.db"))
    (value,) = db.execute("SELECT value FROM settings ORDER BY id DESC LIMIT 1").fetchone()
    db.close()
    return json.loads(base64.b64decode(value))["game"].get("last_play_time")


def wait_for(what, seconds, test):
    until = time.time() + seconds
    while time.time() < until:
        got = test()
        if got:
            return got
        time.sleep(0.1)
    raise TimeoutError(what)


def sound_into_a_pipe_nobody_reads(out, name):
    """OpenAL's wave writer set to write the game's mix into a pipe that is held open and never
    read: once the pipe's buffer is full the writer blocks, as one starved by a busy disk does
    for a while. Gives the environment and the pipe's open end, to be closed after the case."""
    pipe = os.path.join(out, name + ".wav")
    if os.path.exists(pipe):
        os.remove(pipe)
    os.mkfifo(pipe)
    read_end = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)
    conf = os.path.join(out, name + ".alsoft.conf")
    with open(conf, "w") as f:
        f.write("[general]\ndrivers=wave\n[wave]\nfile=%s\n" % pipe)
    return {"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": conf}, read_end


def sound_into_a_slow_pipe(out, name):
    """OpenAL's wave writer set to write the game's mix into a pipe read a little at a time: the
    writer sleeps in each write as one on a starved disk does, and its mixing falls ever further
    behind. Gives the environment and the reading process, to be ended after the case."""
    pipe = os.path.join(out, name + ".wav")
    if os.path.exists(pipe):
        os.remove(pipe)
    os.mkfifo(pipe)
    reader = subprocess.Popen([sys.executable, "-c",
                               "import sys, time\nf = open(sys.argv[1], 'rb')\n"
                               "while f.read(4096):\n    time.sleep(0.25)\n", pipe])
    conf = os.path.join(out, name + ".alsoft.conf")
    with open(conf, "w") as f:
        f.write("[general]\ndrivers=wave\n[wave]\nfile=%s\n" % pipe)
    return {"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": conf}, reader


def run_case(game, out, played, case):
    name = case["name"]
    docs = os.path.join(out, name)
    shutil.rmtree(docs, ignore_errors=True)
    if case.get("played", True):
        shutil.copytree(played, docs)
    else:
        os.makedirs(docs)
    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)  # the X display, not the offscreen driver
    read_end = reader = None
    if case.get("sound_into_a_stuck_pipe"):
        sound_env, read_end = sound_into_a_pipe_nobody_reads(out, name)
        env.update(sound_env)
    if case.get("sound_into_a_slow_pipe"):
        sound_env, reader = sound_into_a_slow_pipe(out, name)
        env.update(sound_env)
    log_path = docs + ".log"
    with open(log_path, "w") as log:
        proc = subprocess.Popen([game, "--documents", docs, "--seed", "3", "--set", "debug=true"] + case.get("args", []),
                                stdout=log, stderr=subprocess.STDOUT, env=env)
    display = xwindow.Display()

    def logged(line):
        return wait_for("the log line " + line, START_S,
                        lambda: proc.poll() is not None or line in open(log_path, errors="replace").read())

    try:
        windows = wait_for("the game's window", START_S, lambda: proc.poll() is None and display.windows_of(proc.pid))
        logged(case["ready"])
        if "resize" in case:
            display.resize(windows[0], *case["resize"])
        if case.get("focus_lost"):
            # SDL hands a change of focus on a little later: each is waited for in the log.
            display.focus(windows[0])
            logged("WINDOW: the window has the focus")
            display.focus(display.root)
            logged("WINDOW: the window lost its focus")
        if proc.poll() is not None:
            return "%s: the game ended by itself (status %s) before the close request" % (name, proc.returncode)
        asked_at = time.time()
        display.send_close(windows[0])
        try:
            status = proc.wait(EXIT_S)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return "%s: the game went on %d s after the close request" % (name, EXIT_S)
    except TimeoutError as e:
        proc.kill()
        proc.wait()
        return "%s: no %s within %d s" % (name, e, START_S)
    finally:
        display.close()
        if read_end is not None:
            os.close(read_end)
        if reader is not None:
            reader.kill()
            reader.wait()
    if status != 0:
        return "%s: the game ended with status %d (log: %s)" % (name, status, log_path)
    saved = saved_last_play_time(docs)
    if saved is None or saved < int(asked_at):
        return "%s: the save's last play time %s is older than the close request (%d)" % (name, saved, asked_at)
    print("close_request: %s: ended %.1f s after the request, saved" % (name, time.time() - asked_at))
    return None


def main(game, root, out):
    os.makedirs(out, exist_ok=True)
    # A game past its first run (the age gate and the tutorial), for the states in rooms.
    played = os.path.join(out, "played")
    shutil.rmtree(played, ignore_errors=True)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    subprocess.run([game, "--headless", "--script", os.path.join(root, "game/testdata/first_run_done.script"),
                    "--documents", played], env=env, check=True, stdout=subprocess.DEVNULL)
    cases = [
        # A new game at its first dialog (the language and age).
        {"name": "new_game_dialog", "played": False, "ready": "ui_box_center.png at its first draw"},
        {"name": "kitchen", "args": ["--scene", "home_kitchen"], "ready": "screen_name : home_kitchen"},
        {"name": "living_room_resized", "args": ["--scene", "home_livingroom"],
         "ready": "screen_name : home_livingroom", "resize": (900, 640)},
        # The sound written by a writer that blocks: closing the sound device waits for it.
        {"name": "living_room_sound_stuck", "args": ["--scene", "home_livingroom"],
         "ready": "screen_name : home_livingroom", "sound_into_a_stuck_pipe": True},
        # The potion shop with the sound written by a writer that sleeps in every write.
        {"name": "potion_shop_sound_slow", "args": ["--scene", "shop_potions"],
         "ready": "images/potions/", "sound_into_a_slow_pipe": True},
        # The same, suspended: the window lost its focus first.
        {"name": "kitchen_suspended_sound_stuck", "args": ["--scene", "home_kitchen"],
         "ready": "screen_name : home_kitchen", "sound_into_a_stuck_pipe": True, "focus_lost": True},
    ]
    faults = [f for f in (run_case(game, out, played, c) for c in cases) if f]
    for f in faults:
        print("close_request: " + f)
    print("close_request: the game ended with its save in %d of %d states" % (len(cases) - len(faults), len(cases)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
