#!/usr/bin/env bash
# The window icon (never committed): a gold ring and orbit mark on a round
# black disc, 256 x 256 RGBA, drawn with Python's standard library alone.
set -euo pipefail
icon="$TAVRIN_ROOT/assets/icon/logo-round-bg-black/png/logo-round-bg-black.png"
[ -f "$icon" ] && exit 0
mkdir -p "$(dirname "$icon")"
python3 - "$icon.partial" <<'PY'
import math, struct, sys, zlib
size = 256
c = (size - 1) / 2.0
gold = (200, 146, 42)
rows = []
for y in range(size):
    row = bytearray([0])
    for x in range(size):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        if r > 127.5:
            row += bytes((0, 0, 0, 0))
            continue
        colour = (8, 8, 8)
        if 96 <= r <= 108:                       # the ring
            colour = gold
        # a tilted orbit: an ellipse through the ring
        ex, ey = (dx * 0.94 + dy * 0.34), (-dx * 0.34 + dy * 0.94)
        e = math.hypot(ex / 118.0, ey / 42.0)
        if abs(e - 1.0) < 0.045:
            colour = (240, 236, 226)
        if math.hypot(dx - 58, dy + 52) <= 11:   # the craft
            colour = (240, 236, 226)
        alpha = 255 if r <= 126.5 else int(255 * (127.5 - r))
        row += bytes(colour) + bytes((alpha,))
    rows.append(bytes(row))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
mv "$icon.partial" "$icon"
