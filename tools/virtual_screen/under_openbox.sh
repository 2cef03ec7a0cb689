#!/bin/sh
# Runs a command on this X display (one from xvfb-run) under openbox, a small window manager
# that draws a title bar and borders about each window, and ends with the command's status.
# Usage: under_openbox.sh COMMAND [ARG...]
openbox >/dev/null 2>&1 &
wm=$!
# The manager is ready once the root window names its check window.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "under_openbox: openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.1
done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
