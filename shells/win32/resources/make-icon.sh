#!/usr/bin/env bash
# Draws the program's icon (a small dark cyan calculator in the window's own
# colours) and writes it as one 48 x 48, 32-bit image: quvenda.ico.
set -euo pipefail
cd "$(dirname "$0")"
png=$(mktemp --suffix=.png)
trap 'rm -f "$png"' EXIT
convert -size 48x48 xc:none \
  -fill '#006060' -draw 'roundrectangle 3,1 44,46 7,7' \
  -fill '#008080' -draw 'roundrectangle 4,2 43,45 6,6' \
  -fill white -stroke '#004848' -strokewidth 1 -draw 'rectangle 9,7 38,17' -stroke none \
  -fill '#ff0000' -draw 'rectangle 24,10 35,14' -draw 'rectangle 13,12 20,12' \
  -fill '#ffff00' -draw 'roundrectangle 9,22 18,29 2,2' -draw 'roundrectangle 20,22 29,29 2,2' \
  -fill '#00ff00' -draw 'roundrectangle 31,22 38,40 2,2' \
  -fill '#ffff00' -draw 'roundrectangle 9,33 18,40 2,2' -draw 'roundrectangle 20,33 29,40 2,2' \
  -define png:color-type=6 "$png"
convert "$png" quvenda.ico
