#!/usr/bin/env python3
"""Writes examples/letter.atk: a short Andrew document, made up, with three
rasters among its text, as the README's -d examples use it. The first is the
10 by 2 image of the README's first example; the second is damaged in its
third row, as rasters in old archives are; the third, a ring drawn at half
scale, declares a scale of 32768 (0.5)."""

ID_TEXT = 538976288


def row_codes(packed):
    """A row's codes: runs of 0x00 and 0xFF as their letters, other bytes as
    two hex digits each, repeats and all."""
    codes, i = "", 0
    while i < len(packed):
        byte, n = packed[i], 1
        while byte in (0x00, 0xFF) and i + n < len(packed) and packed[i + n] == byte and n < 20:
            n += 1
        if byte == 0x00:
            codes += chr(102 + n)
        elif byte == 0xFF:
            codes += chr(70 + n)
        else:
            codes += "%02x" % byte
        i += n
    return codes + " |"


def raster(object_id, rows, width, scale=65536):
    lines = ["\\begindata{raster,%d}" % object_id,
             "2 0 %d %d 0 0 %d %d" % (scale, scale, width, len(rows)),
             "bits %d %d %d" % (object_id, width, len(rows))]
    for row in rows:
        packed = bytearray((width + 7) // 8)
        for x, bit in enumerate(row):
            packed[x // 8] |= bit << (7 - x % 8)
        lines.append(row_codes(packed))
    lines.append("\\enddata{raster,%d}" % object_id)
    lines.append("\\view{rasterview,%d,%d,0,0}" % (object_id, object_id % 1000 + 1))
    return lines


worked = [[0] * 10, [1, 0, 1, 0, 1, 0, 1, 0, 1, 1]]
damaged = raster(2, [[1] * 16, [1, 0] * 8, [1, 0] * 8, [0] * 16], 16)
damaged[5] = "a~ |"  # the third row, a digit and then a character that is no code
ring = [[1 if 22 <= ((x - 48) ** 2 + (y - 30) ** 2) ** 0.5 <= 28 else 0 for x in range(96)]
        for y in range(60)]

document = (["\\begindata{text,%d}" % ID_TEXT, "\\textdsversion{12}", "\\template{default}",
             "Dear reader,", "", "the first figure is the smallest there is:"]
            + raster(538976289, worked, 10)
            + ["", "The second came to us damaged:"] + damaged
            + ["", "and the third is drawn at half its size:"] + raster(5, ring, 96, 32768)
            + ["", "To write a begin line in the text, double its backslash:",
               "\\\\begindata{raster,1} is text, not a raster.",
               "\\enddata{text,%d}" % ID_TEXT])

with open("letter.atk", "w", newline="\n") as out:
    out.write("\n".join(document) + "\n")
