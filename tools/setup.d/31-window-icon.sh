#!/usr/bin/env bash
# The round mark (never committed): a gold ring and a tilted orbit on a round disc, 256 x 256 RGBA,
# drawn with Python's standard library alone. The window icon and the launcher's dark-theme logo are
# the mark on a black disc; the launcher's light-theme logo is the same mark on a white disc.
set -euo pipefail
icon="$TAVRIN_ROOT/assets/icon/logo-round-bg-black/png/logo-round-bg-black.png"
logo="$TAVRIN_ROOT/assets/brand/logo"
dark="$logo/logo-round-bg-black/png/logo-round-bg-black-2x.png"
light="$logo/logo-round-bg-white/png/logo-round-bg-white-2x.png"
[ -f "$icon" ] && [ -f "$dark" ] && [ -f "$light" ] && exit 0
mkdir -p "$(dirname "$icon")" "$(dirname "$dark")" "$(dirname "$light")"
python3 - "$icon.partial" "$dark.partial" "$light.partial" <<'PY'
import math, struct, sys, zlib
size = 256
c = (size - 1) / 2.0
gold = (200, 146, 42)

def draw(ground, line):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            if r > 127.5:
                row += bytes((0, 0, 0, 0))
                continue
            colour = ground
            if 96 <= r <= 108:                       # the ring
                colour = gold
            # a tilted orbit: an ellipse through the ring
            ex, ey = (dx * 0.94 + dy * 0.34), (-dx * 0.34 + dy * 0.94)
            e = math.hypot(ex / 118.0, ey / 42.0)
            if abs(e - 1.0) < 0.045:
                colour = line
            if math.hypot(dx - 58, dy + 52) <= 11:   # the craft
                colour = line
            alpha = 255 if r <= 126.5 else int(255 * (127.5 - r))
            row += bytes(colour) + bytes((alpha,))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    return png + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")

on_black = draw((8, 8, 8), (240, 236, 226))
on_white = draw((250, 249, 246), (24, 24, 24))
for path, png in ((sys.argv[1], on_black), (sys.argv[2], on_black), (sys.argv[3], on_white)):
    open(path, "wb").write(png)
PY
mv "$icon.partial" "$icon"
mv "$dark.partial" "$dark"
mv "$light.partial" "$light"
