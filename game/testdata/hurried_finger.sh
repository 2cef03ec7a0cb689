#!/bin/sh
# The hurried finger's scripted check: hurried_finger.sh TOLVY DOCUMENTS TESTDATA. A new game past
# its first run; before each place the save gets 5000 coins, 300 diamonds and level 10.
set -e
tolvy="$1" docs="$2" data="$3"
rm -rf "$docs" hurried_*.json hurried_*.png
"$tolvy" --headless --script "$data/first_run_done.script" --documents "$docs"
for place in exchange:shop_inapps food:shop_food wardrobe:shop_wardrobe editor:home_livingroom archer:minigame_archer; do
  python3 "$data/give_stats.py" "$docs" coins=5000 diamonds=300 level=10
  "$tolvy" --headless --scene "${place#*:}" --script "$data/hurried_${place%%:*}.script" --documents "$docs"
done
python3 "$data/hurried_check.py" .
