#!/usr/bin/env bash
# Opens every scene of the game headless for a few seconds with the debug log on and prints the
# lines that say a sound file was missing ("a tone stands in"); fails when there is one.
#     tools/sound_gen/tour.sh build/test/tolvy [SECONDS]
set -uo pipefail
game="$1"
seconds="${2:-4}"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
docs="$(mktemp -d)"
scenes="$("$game" --headless --scene '?' --documents "$docs" 2>&1 | sed -n 's/.*the scenes are: //p' | tr -d ',')"
missing=0
for s in $scenes; do
  rm -rf "$docs"/*
  lines="$("$game" --headless --scene "$s" --seconds "$seconds" --set debug=true --documents "$docs" 2>&1 | grep 'a tone stands in')"
  if [ -n "$lines" ]; then
    echo "$s: $lines"
    missing=1
  fi
done
rm -rf "$docs"
echo "tour: $(echo $scenes | wc -w) scenes"
exit "$missing"
