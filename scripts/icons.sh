#!/usr/bin/env bash
# Redraws the icon's PNG sizes from data/icons/orvista.svg (needs rsvg-convert, Debian's librsvg2-bin). The
# PNGs are kept in the tree, so the build needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" orvista.svg -o "orvista-$size.png"
done
