#!/usr/bin/env python3
"""Renders examples/hello.pbm: "Hello, world" in a 5x7 pixel font, each font
pixel drawn as a 6x6 block with slightly ragged edges, like a line of 12-point
text scanned at 300 dpi. Raw PBM (P4)."""
import random

FONT = {
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "l": ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    ",": ["00000", "00000", "00000", "00000", "01100", "00100", "01000"],
    " ": ["00000"] * 7,
    "w": ["00000", "00000", "10001", "10001", "10101", "10101", "01010"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "d": ["00001", "00001", "01101", "10011", "10001", "10011", "01101"],
}
TEXT = "Hello, world"
SCALE, MARGIN = 6, 12

rng = random.Random(1986)
width = MARGIN * 2 + len(TEXT) * 6 * SCALE
height = MARGIN * 2 + 7 * SCALE
pixels = [[0] * width for _ in range(height)]
for i, ch in enumerate(TEXT):
    for gy, line in enumerate(FONT[ch]):
        for gx, bit in enumerate(line):
            if bit != "1":
                continue
            for y in range(gy * SCALE, (gy + 1) * SCALE):
                for x in range(gx * SCALE, (gx + 1) * SCALE):
                    edge = y % SCALE in (0, SCALE - 1) or x % SCALE in (0, SCALE - 1)
                    if not edge or rng.random() > 0.15:
                        pixels[MARGIN + y][MARGIN + i * 6 * SCALE + x] = 1

with open("hello.pbm", "wb") as out:
    out.write(b"P4\n# Hello, world: 12-point text at 300 dpi\n%d %d\n" % (width, height))
    for row in pixels:
        packed = bytearray((width + 7) // 8)
        for x, bit in enumerate(row):
            packed[x // 8] |= bit << (7 - x % 8)
        out.write(bytes(packed))
