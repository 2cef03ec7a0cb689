#!/usr/bin/env bash
# Runs the game executable as a player would from a shell and checks what it answers.
# usage: cli_check.sh TOLVY CASE     (each case is one CTest test)
set -uo pipefail
tolvy="$1"
case_name="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

fail() { echo "FAIL $case_name: $*"; echo "--- output:"; cat "$work/out" 2>/dev/null; exit 1; }

# Starts a long headless run, waits until the game is running, sends the signal and
# expects the conventional status and the saved session.
signal_case() {
  local sig="$1" want="$2"
  "$tolvy" --headless --documents "$work/docs" --seconds 100000 >"$work/out" 2>&1 &
  local pid=$!
  for _ in $(seq 1 300); do
    grep -q "Woof" "$work/out" 2>/dev/null && [ -f "$work/docs/session.dat" ] && break
    sleep 0.1
  done
  sleep 0.5
  kill -"$sig" "$pid"
  wait "$pid"
  local rc=$?
  [ "$rc" -eq "$want" ] || fail "exit status $rc, not $want"
  grep -q "the run ends, the game is saved" "$work/out" || fail "no line saying the run ended"
}

case "$case_name" in
  unknown_scene)
    "$tolvy" --headless --documents "$work/docs" --scene nowhere >"$work/out" 2>&1
    rc=$?
    [ "$rc" -eq 2 ] || fail "exit status $rc, not 2"
    grep -q "there is no scene nowhere" "$work/out" || fail "no message naming the scene"
    grep -q "home_livingroom" "$work/out" || fail "the existing scenes are not listed"
    ;;
  headless_picture_beside_the_save)
    "$tolvy" --headless --documents "$work/docs" --seconds 0.2 >"$work/out" 2>&1 || fail "exit status $?"
    [ -z "$(ls -A "$work" | grep -v -e '^docs$' -e '^out$')" ] || fail "files in the working folder: $(ls -A)"
    [ -f "$work/docs/tolvy-headless.png" ] || fail "no picture in the documents folder"
    grep -q "docs/tolvy-headless.png" "$work/out" || fail "the output does not say where the picture is"
    ;;
  headless_is_quiet)
    env -u ALSOFT_DRIVERS -u SDL_AUDIODRIVER "$tolvy" --headless --documents "$work/docs" --seconds 3 >"$work/out" 2>&1 ||
      fail "exit status $?"
    ! grep -q -e "ALSA" -e "AL lib" -e "AUDIO" "$work/out" || fail "audio lines in a headless run"
    ;;
  lock_cannot_be_taken)
    # A folder or a link at the lock file's name: the game does not start, and says why and what to do.
    for what in folder link; do
      rm -rf "$work/docs"
      mkdir -p "$work/docs"
      if [ "$what" = folder ]; then mkdir "$work/docs/tolvy.lock"; else ln -s "$work/elsewhere" "$work/docs/tolvy.lock"; fi
      "$tolvy" --headless --documents "$work/docs" --seconds 0.2 >"$work/out" 2>&1
      rc=$?
      [ "$rc" -eq 1 ] || fail "$what: exit status $rc, not 1"
      grep -q "cannot lock its documents folder" "$work/out" || fail "$what: no message saying the folder cannot be locked"
      grep -q "remove .*tolvy.lock" "$work/out" || fail "$what: the message does not say what to do"
      [ ! -e "$work/docs/tolvy.db" ] && [ ! -e "$work/elsewhere" ] || fail "$what: the refused game wrote files"
    done
    ;;
  quit_with_an_alert_open)
    # The privacy alert stays open; the script's quit ends the run at once with the game saved.
    printf 'wait 2000\ntap @privacy_button\nwait 500\ndump alert.json\nquit\n' >"$work/quit.script"
    timeout 60 "$tolvy" --headless --documents "$work/docs" --script "$work/quit.script" >"$work/out" 2>&1
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit status $rc, not 0"
    grep -q '"alert_box"' "$work/alert.json" || fail "no alert was open at the quit"
    [ -f "$work/docs/tolvy.db" ] && [ -f "$work/docs/session.dat" ] || fail "the game was not saved"
    ;;
  documents_not_a_folder)
    # A headless run goes on unsaved: one line says so and where the writers' failures went.
    : >"$work/file"
    "$tolvy" --headless --documents "$work/file" --seconds 1 --screenshot "$work/shot.png" >/dev/null 2>"$work/out" ||
      fail "exit status $?"
    [ "$(grep -c "will not be saved" "$work/out")" -eq 1 ] || fail "not one line saying the game will not be saved"
    ! grep -v "^MAIN: " "$work/out" | grep -q . || fail "lines besides the game's own"
    log="$(sed -n 's/.*what fails to be written is in \(.*\))$/\1/p' "$work/out")"
    [ -f "$log" ] && grep -q "LIB_STATS" "$log" || fail "the writers' failures are not in the log $log"
    rm -f "$log"
    ;;
  unsaved_log_beside_a_link)
    # A link planted at the name the log once had (the run's own pid) leaves the file it points
    # to untouched: the log gets a fresh name of its own, a plain file only the player reads.
    mkdir "$work/tmp"
    printf "the player's own file\n" >"$work/victim"
    : >"$work/file"
    TMPDIR="$work/tmp" sh -c 'ln -s "$2" "$TMPDIR/tolvy-unsaved-$$.log" && exec "$1" --headless --documents "$3" --seconds 1 --screenshot "$4"' \
      sh "$tolvy" "$work/victim" "$work/file" "$work/shot.png" >/dev/null 2>"$work/out" || fail "exit status $?"
    [ "$(cat "$work/victim")" = "the player's own file" ] || fail "the linked file was written: $(head -c 200 "$work/victim")"
    log="$(sed -n 's/.*what fails to be written is in \(.*\))$/\1/p' "$work/out")"
    [ -f "$log" ] && [ ! -L "$log" ] || fail "no log of its own at the name it printed: $log"
    [ "$(stat -c %a "$log")" = 600 ] || fail "the log is readable by others: $(stat -c %a "$log")"
    grep -q "LIB_STATS" "$log" || fail "the writers' failures are not in the log $log"
    ;;
  sigterm_saves) signal_case TERM 143 ;;
  sigint_saves) signal_case INT 130 ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "ok $case_name"
