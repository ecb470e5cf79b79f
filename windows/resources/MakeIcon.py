#!/usr/bin/env python3
"""Writes the saver's icon: one 32x32 image in 16 colours, horizontal colour stripes.

    MakeIcon.py output.ico

Layout of the file (all little-endian):

    ICONDIR        6 bytes   reserved 0, type 1 (icon), 1 image
    ICONDIRENTRY  16 bytes   32, 32, 16 colours, 0, 1 plane, 4 bits, size, offset 22
    BITMAPINFOHEADER 40      height 64: the colour image and the mask stacked
    palette       16 x 4     blue, green, red, 0
    colour image  32 rows x 16 bytes, bottom row first, two pixels a byte (high nibble left)
    mask          32 rows x 4 bytes, all 0: every pixel opaque
"""
import struct
import sys

SIZE = 32
STRIPE_ROWS = 2  # 16 stripes of 2 rows, one per palette colour

# The 16 colours of the standard VGA palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]


def icon_bytes():
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    rows = []
    for bottom_up in range(SIZE):
        top_down = SIZE - 1 - bottom_up
        index = (top_down // STRIPE_ROWS) % len(PALETTE)
        rows.append(bytes([(index << 4) | index]) * (SIZE // 2))
    colour = b"".join(rows)
    mask = bytes(SIZE * SIZE // 8)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         len(colour) + len(mask), 0, 0, 16, 0)
    image = header + palette + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: MakeIcon.py output.ico\n")
        return 2
    with open(sys.argv[1], "wb") as out:
        out.write(icon_bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
