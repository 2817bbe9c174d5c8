# SPDX-License-Identifier: MIT
"""The classic 16-colour palette and the uncompressed BMP writer of both art scripts.

A file is BITMAPFILEHEADER + BITMAPINFOHEADER (+ palette) + pixel rows, the rows bottom-up and
each padded to 4 bytes. bmp_4 writes 16-colour pictures (4 bits per pixel, two pixels a byte,
the left one in the high nibble); bmp_file puts the headers around rows of any depth.
"""

import struct

# In index order, as (red, green, blue).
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


def bmp_file(width, height, bits, palette, pixels, colours_used):
    """The whole file: headers, the palette as bytes (empty for 24 bits) and the pixel rows."""
    offset = 14 + 40 + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels),
                              2835, 2835, colours_used, 0)
    return file_header + info_header + palette + pixels


def bmp_4(width, height, index_at):
    """A 16-colour file; index_at(x, y) gives the palette index of a pixel, y = 0 at the top."""
    row_bytes = (width * 4 + 31) // 32 * 4
    data = bytearray()
    for y in reversed(range(height)):  # BMP rows run bottom-up
        nibbles = [index_at(x, y) for x in range(width)]
        if len(nibbles) % 2:
            nibbles.append(0)
        row = bytearray(hi << 4 | lo for hi, lo in zip(nibbles[0::2], nibbles[1::2]))
        row += b"\0" * (row_bytes - len(row))
        data += row
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return bmp_file(width, height, 4, palette, bytes(data), len(PALETTE))
