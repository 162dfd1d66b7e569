#!/usr/bin/env python3
"""Writes installer-side.bmp, the installer's 164 x 314 welcome and finish picture, from the
program's icon in resources/icon.txt: the card box drawn large on a pale blue ground."""
import pathlib
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # leave no cache in resources/
sys.path.insert(0, str(HERE.parent / "resources"))
from make_icon import PALETTE, read_images  # noqa: E402

WIDTH, HEIGHT = 164, 314
SCALE = 4
TOP = 72
# Pale at the top, a little deeper at the foot, so that the white page beside it stands apart.
GROUND_TOP, GROUND_FOOT = (0xEE, 0xF2, 0xFA), (0xC4, 0xD0, 0xEA)
NAVY = PALETTE[4]


def ground(y):
    t = y / (HEIGHT - 1)
    return tuple(round(a + (b - a) * t) for a, b in zip(GROUND_TOP, GROUND_FOOT))


def picture(icon):
    rows = [[ground(y)] * WIDTH for y in range(HEIGHT)]
    left = (WIDTH - len(icon) * SCALE) // 2
    for y, row in enumerate(icon):
        for x, index in enumerate(row):
            if index is None:
                continue
            for dy in range(SCALE):
                line = rows[TOP + y * SCALE + dy]
                line[left + x * SCALE:left + (x + 1) * SCALE] = [PALETTE[index]] * SCALE
    # A navy band at the foot, the colour of the box.
    for y in range(HEIGHT - 12, HEIGHT):
        rows[y] = [NAVY] * WIDTH
    return rows


def bmp(rows):
    """A 24-bit Windows bitmap, bottom row first, each row padded to four bytes."""
    stride = (len(rows[0]) * 3 + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray(b"".join(bytes((b, g, r)) for r, g, b in row))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, len(rows[0]), len(rows), 1, 24, 0, len(pixels), 2835,
                         2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0,
                              14 + len(header))
    return file_header + header + bytes(pixels)


def main():
    icon = read_images(HERE.parent / "resources" / "icon.txt")[32]
    (HERE / "installer-side.bmp").write_bytes(bmp(picture(icon)))


if __name__ == "__main__":
    main()
