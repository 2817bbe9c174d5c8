#!/usr/bin/env python3
"""Writes the four gauge tiles k1.bmp .. k4.bmp (16 x 32, 16 colours, 4 bits per pixel).

Each tile is a bevelled cell: a face colour inside two one-pixel rings. Where the rings meet at
a corner, the bottom/right edge wins, so the light and dark edges meet on the diagonal the way
a raised or sunken cell looks on screen.

Usage: make_tiles.py [output folder]   (default: ../bitmaps next to this script)
"""

import os
import struct
import sys

WIDTH = 16
HEIGHT = 32

# The classic 16-colour palette, in index order, as (red, green, blue).
PALETTE = [
    (0, 0, 0),        # 0 black
    (128, 0, 0),      # 1 dark red
    (0, 128, 0),      # 2 dark green
    (128, 128, 0),    # 3 dark yellow
    (0, 0, 128),      # 4 dark blue
    (128, 0, 128),    # 5 dark magenta
    (0, 128, 128),    # 6 dark cyan
    (192, 192, 192),  # 7 light grey
    (128, 128, 128),  # 8 dark grey
    (255, 0, 0),      # 9 red
    (0, 255, 0),      # 10 green
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 magenta
    (0, 255, 255),    # 14 cyan
    (255, 255, 255),  # 15 white
]
BLACK, DARK_RED, DARK_GREEN, DARK_BLUE = 0, 1, 2, 4
LIGHT_GREY, DARK_GREY, RED, GREEN, WHITE = 7, 8, 9, 10, 15

# name: (face, top/left outer, top/left inner, bottom/right outer, bottom/right inner)
TILES = {
    # empty cell, raised
    "k1": (LIGHT_GREY, WHITE, LIGHT_GREY, BLACK, DARK_GREY),
    # progress, sunken
    "k2": (DARK_BLUE, BLACK, DARK_GREY, WHITE, DARK_BLUE),
    # failure, sunken
    "k3": (RED, BLACK, DARK_RED, WHITE, RED),
    # success, sunken
    "k4": (GREEN, BLACK, DARK_GREEN, WHITE, GREEN),
}


def pixel(tile, x, y):
    face, tl_outer, tl_inner, br_outer, br_inner = tile
    ring = min(x, y, WIDTH - 1 - x, HEIGHT - 1 - y)
    if ring >= 2:
        return face
    bottom_right = x == WIDTH - 1 - ring or y == HEIGHT - 1 - ring
    if ring == 0:
        return br_outer if bottom_right else tl_outer
    return br_inner if bottom_right else tl_inner


def bmp_bytes(tile):
    row_bytes = (WIDTH * 4 + 31) // 32 * 4
    rows = []
    for y in reversed(range(HEIGHT)):  # BMP rows run bottom-up
        row = bytearray()
        for x in range(0, WIDTH, 2):
            row.append(pixel(tile, x, y) << 4 | pixel(tile, x + 1, y))
        row.extend(b"\0" * (row_bytes - len(row)))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(pixels),
                              2835, 2835, len(PALETTE), 0)
    return file_header + info_header + palette + pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "bitmaps")
    os.makedirs(folder, exist_ok=True)
    for name, tile in TILES.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(bmp_bytes(tile))


if __name__ == "__main__":
    main()
