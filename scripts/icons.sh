#!/usr/bin/env bash
# Redraws the icon's PNG sizes, and the Windows .ico made of them, from data/icons/orvista.svg (needs
# rsvg-convert, Debian's librsvg2-bin). They are kept in the tree, so the build needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" orvista.svg -o "orvista-$size.png"
done

# The Windows icon (orvista.exe's resource): the same PNGs in one .ico, each kept as PNG, which Windows
# reads from Vista on.
python3 - <<'PY'
import struct
sizes = [16, 22, 24, 32, 48, 64, 128, 256]
images = [open(f"orvista-{s}.png", "rb").read() for s in sizes]
out = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for size, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("orvista.ico", "wb").write(out + b"".join(images))
PY
