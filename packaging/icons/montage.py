#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Puts rendered icons side by side in one PNG, for a person to look at them.

Usage: montage.py OUT.png ICON.png...

The top band shows each icon at its own size on a light and on a dark background; the lower
band shows each one enlarged to the largest size, pixel for pixel, so that the pixels of the
small sizes can be judged. Needs only the Python standard library (8-bit RGBA or RGB PNGs, as
rsvg-convert writes them).
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA PNGs without interlace")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return width, height, rows


def write_png(path, width, height, pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def blend(under, over):
    a = over[3] / 255
    return tuple(round(o * a + u * (1 - a)) for o, u in zip(over[:3], under))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2])
    icons = [read_png(p) for p in argv[2:]]
    gap = 16
    big = max(w for w, _, _ in icons)
    small_width = sum(w for w, _, _ in icons) + gap * (len(icons) + 1)
    width = max(small_width * 2, len(icons) * (big + gap) + gap)
    small_band = max(h for _, h, _ in icons) + 2 * gap
    height = small_band + big + 2 * gap
    light, dark = (240, 240, 240), (48, 48, 48)
    canvas = [[light if x < width // 2 or y >= small_band else dark for x in range(width)]
              for y in range(height)]
    for half in (0, width // 2):
        x = half + gap
        for w, h, rows in icons:
            for y in range(h):
                for i in range(w):
                    canvas[gap + y][x + i] = blend(canvas[gap + y][x + i], rows[y][i])
            x += w + gap
    x = gap
    for w, h, rows in icons:
        scale = big // w
        for y in range(h * scale):
            for i in range(w * scale):
                cy, cx = small_band + gap + y, x + i
                canvas[cy][cx] = blend(canvas[cy][cx], rows[y // scale][i // scale])
        x += big + gap
    write_png(argv[1], width, height, canvas)


if __name__ == "__main__":
    main(sys.argv)
