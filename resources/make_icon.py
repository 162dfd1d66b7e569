#!/usr/bin/env python3
"""Writes qiro.ico (16 colours, 32 x 32 and 16 x 16) and qiro-16.png, qiro-32.png from icon.txt."""
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]


def read_images(path):
    """Returns {size: rows}, each row a list of palette indexes or None for transparent."""
    images, rows, size = {}, None, None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("#") or not line.strip():
            continue
        if line.startswith("size "):
            size = int(line.split()[1])
            rows = images[size] = []
            continue
        if rows is None or len(line) != size or len(rows) == size:
            raise SystemExit(f"{path.name}:{number}: expected {size} characters a row, {size} rows")
        rows.append([None if c == "." else int(c, 16) for c in line])
    for size, rows in images.items():
        if len(rows) != size:
            raise SystemExit(f"{path.name}: the {size} x {size} image has {len(rows)} rows")
    return images


def dib(rows):
    """One icon image: BITMAPINFOHEADER, palette, 4-bit colours and 1-bit mask, bottom row first."""
    size = len(rows)
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor, mask = bytearray(), bytearray()
    for row in reversed(rows):
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, index in enumerate(row):
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
                index = 0
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        xor += line
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0,
                         16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def ico(images):
    sizes = sorted(images, reverse=True)
    blobs = [dib(images[s]) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for size, blob in zip(sizes, blobs):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def png(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    size = len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for index in row:
            raw += bytes((0, 0, 0, 0)) if index is None else bytes(PALETTE[index] + (255,))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    images = read_images(HERE / "icon.txt")
    if sorted(images) != [16, 32]:
        raise SystemExit("icon.txt must hold a 32 x 32 and a 16 x 16 image")
    (HERE / "qiro.ico").write_bytes(ico(images))
    for size, rows in images.items():
        (HERE / f"qiro-{size}.png").write_bytes(png(rows))


if __name__ == "__main__":
    main()
