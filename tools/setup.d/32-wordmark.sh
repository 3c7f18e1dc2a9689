#!/usr/bin/env bash
# The corporate wordmark of the 3D view and the maps (never committed): "TAVRIN" in square block
# letters over a rule, white and black on a transparent ground, drawn with Python's standard library.
set -euo pipefail
base="$TAVRIN_ROOT/assets/brand/wordmark"
white="$base/corporate-wordmark-lg-tr-white/corporate-wordmark-lg-tr-white.png"
black="$base/corporate-wordmark-lg-tr-black/corporate-wordmark-lg-tr-black.png"
[ -f "$white" ] && [ -f "$black" ] && exit 0
mkdir -p "$(dirname "$white")" "$(dirname "$black")"
python3 - "$white.partial" "$black.partial" <<'PY'
import struct, sys, zlib
glyphs = {
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
}
cell = 16
word = "TAVRIN"
columns = len(word) * 6 - 1              # five columns a letter, one between letters
width = (columns + 2) * cell             # one cell of margin each side
height = round(width * 24.223255 / 84.0)  # the drawn aspect, 84 x 24.223255
top = cell
ink = [[False] * width for _ in range(height)]
for n, letter in enumerate(word):
    for row, bits in enumerate(glyphs[letter]):
        for col, bit in enumerate(bits):
            if bit != "1":
                continue
            x0, y0 = (1 + n * 6 + col) * cell, top + row * cell
            for y in range(y0, y0 + cell):
                for x in range(x0, x0 + cell):
                    ink[y][x] = True
rule_top = top + 8 * cell + cell // 2
for y in range(rule_top, min(height - cell // 2, rule_top + cell // 2)):
    for x in range(cell, width - cell):
        ink[y][x] = True
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
def write(path, colour):
    rows = b"".join(b"\0" + b"".join(bytes(colour) + (b"\xff" if px else b"\0") for px in line) for line in ink)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)
write(sys.argv[1], (255, 255, 255))
write(sys.argv[2], (8, 8, 8))
PY
mv "$white.partial" "$white"
mv "$black.partial" "$black"
