#!/bin/sh
# render_svg.sh RSVG_CONVERT SVG PNG HD_PNG
# Renders one drawing at its own size (1x) and at twice that size (the "-hd" image). Both are
# written beside their targets first and moved in only when both rendered, so a drawing that
# fails leaves no picture behind and the build step fails with its file name.
set -u
rsvg=$1 svg=$2 png=$3 hd=$4
mkdir -p "$(dirname "$png")" || exit 1
if "$rsvg" -o "$png.part" "$svg" && "$rsvg" -z 2 -o "$hd.part" "$svg"; then
  mv -f "$png.part" "$png" && mv -f "$hd.part" "$hd" && exit 0
fi
rm -f "$png.part" "$hd.part" "$png" "$hd"
echo "art: cannot render $svg" >&2
exit 1
