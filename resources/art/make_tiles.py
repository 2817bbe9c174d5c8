#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the four gauge tiles k1.bmp .. k4.bmp (16 x 32, 16 colours, 4 bits per pixel).

Each tile is a bevelled cell: a face colour inside two one-pixel rings. Where the rings meet at
a corner, the bottom/right edge wins, so the light and dark edges meet on the diagonal the way
a raised or sunken cell looks on screen.

Usage: make_tiles.py [output folder]   (default: ../bitmaps next to this script)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bmp4 import bmp_4  # noqa: E402

WIDTH = 16
HEIGHT = 32

# Indices into the 16-colour palette of bmp4.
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
    return bmp_4(WIDTH, HEIGHT, lambda x, y: pixel(tile, x, y))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "bitmaps")
    os.makedirs(folder, exist_ok=True)
    for name, tile in TILES.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as out:
            out.write(bmp_bytes(tile))


if __name__ == "__main__":
    main()
