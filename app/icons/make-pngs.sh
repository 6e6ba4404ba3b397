#!/bin/sh
# Renders kelvane.svg as the PNG icons beside it, kelvane-NN.png for each size the icon
# themes look in (hicolor/NNxNN/apps). The PNGs are committed, so that a build needs no
# SVG renderer; run this again after a change to the SVG (rsvg-convert: librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio kelvane.svg --output "kelvane-$size.png"
done
