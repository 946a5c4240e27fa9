#!/bin/sh
# Renders the converter's icon (app/desktop/icons/hicolor/scalable/apps/
# tarnwick.svg) into the PNG sizes of the icon theme, next to it. Run it after
# changing the SVG and commit the PNGs; the build does not need rsvg-convert
# (Debian: librsvg2-bin).
set -eu
cd "$(dirname "$0")/../app/desktop/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" scalable/apps/tarnwick.svg -o "${size}x${size}/apps/tarnwick.png"
done
