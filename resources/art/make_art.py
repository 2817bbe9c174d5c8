#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program's pictures and writes them as uncompressed BMP files.

  bitmaps/  config, config1, params, params1, send, send1   100 x 100 buttons, 24 bits
            kcon, kcon1, kpar, kpar1, ksen, ksen1           36 x 36 buttons, 24 bits
            oben (192 x 36), status (300 x 30)              sunken panels, 24 bits
            switch (113 x 31), box (113 x 32), logo (160 x 90)   16 colours
  icons/    myicon.bmp (32 x 32, 16 colours)

Every picture is drawn from rectangles, lines, ellipses, polygons and a small pixel font, so
the output depends on nothing but this file: running it twice gives the same bytes.

Usage: make_art.py [output folder]
  Without a folder the files go to ../bitmaps and ../icons next to this script; with one,
  all files go into that folder, to compare them before replacing the committed ones.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# ---------------------------------------------------------------------------------------------
# Colours

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
FACE = (192, 192, 192)
SHADOW = (128, 128, 128)

# The classic 16-colour palette of the gauge tiles; the 16-colour pictures use these only.
from bmp4 import PALETTE, bmp_file, bmp_4 as bmp_4_indexed  # noqa: E402
P_BLACK, P_DARK_RED, P_DARK_GREEN, P_DARK_YELLOW = PALETTE[0:4]
P_DARK_BLUE, P_DARK_MAGENTA, P_DARK_CYAN, P_LIGHT_GREY = PALETTE[4:8]
P_DARK_GREY, P_RED, P_GREEN, P_YELLOW = PALETTE[8:12]
P_BLUE, P_MAGENTA, P_CYAN, P_WHITE = PALETTE[12:16]

# The 24-bit pictures' own colours.
CASE = (232, 228, 214)         # monitor housing
CASE_LIGHT = (252, 250, 242)
CASE_DARK = (166, 160, 144)
SCREEN = (0, 84, 140)
SCREEN_LIGHT = (60, 140, 196)
WINDOW_TITLE = (0, 0, 128)
TEXT = (72, 72, 72)
PHONE = (204, 44, 36)
PHONE_LIGHT = (244, 112, 96)
PHONE_DARK = (140, 24, 20)
KEY = (246, 240, 232)
BOX_TOP = (236, 236, 240)
BOX_FRONT = (208, 208, 214)
BOX_SIDE = (150, 150, 158)
LED_GREEN = (0, 224, 0)
LED_YELLOW = (255, 216, 0)
SKIN = (255, 216, 172)
SKIN_DARK = (214, 156, 110)
OUTLINE = (40, 32, 24)
CUFF = (250, 250, 250)
SLEEVE = (40, 80, 184)
ARROW = (232, 32, 24)
ARROW_LIGHT = (255, 128, 96)
SHEETS = [(255, 176, 176), (255, 236, 128), (168, 224, 160), (164, 204, 255)]
SHEET_TOP = (255, 255, 255)
FORM_HEAD = (0, 0, 144)
FORM_FIELD = (224, 236, 255)

# ---------------------------------------------------------------------------------------------
# Drawing


class Canvas:
    """A picture as rows of (r, g, b); an origin shifts all drawing, a clip box limits it."""

    def __init__(self, width, height, colour):
        self.width = width
        self.height = height
        self.rows = [[colour] * width for _ in range(height)]
        self.ox = 0
        self.oy = 0
        self.clip = (0, 0, width - 1, height - 1)

    def get(self, x, y):
        return self.rows[y][x]

    def set(self, x, y, colour):
        x += self.ox
        y += self.oy
        cx0, cy0, cx1, cy1 = self.clip
        if cx0 <= x <= cx1 and cy0 <= y <= cy1:
            self.rows[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), both included."""
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0, colour)
        self.rect(x0, y1, x1, y1, colour)
        self.rect(x0, y0, x0, y1, colour)
        self.rect(x1, y0, x1, y1, colour)

    def boxed(self, x0, y0, x1, y1, fill, outline):
        self.rect(x0, y0, x1, y1, outline)
        if x1 - x0 >= 2 and y1 - y0 >= 2:
            self.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

    def line(self, x0, y0, x1, y1, colour, width=1):
        """A Bresenham line; a wider one is drawn with a square pen of that size."""
        dx = abs(x1 - x0)
        dy = -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        lo = -(width // 2)
        hi = lo + width - 1
        while True:
            self.rect(x0 + lo, y0 + lo, x0 + hi, y0 + hi, colour)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polyline(self, points, colour, width=1):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], colour, width)

    def polygon(self, points, colour, outline=None):
        """Fills the polygon through the given pixels; with an outline, draws its edges too."""
        pts = [(x + 0.5, y + 0.5) for x, y in points]
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for xa, xb in zip(xs[0::2], xs[1::2]):
                x = int(xa - 0.5)
                while x + 0.5 < xb:
                    if x + 0.5 >= xa:
                        self.set(x, y, colour)
                    x += 1
        if outline is not None:
            self.polyline(list(points) + [points[0]], outline)

    def ellipse(self, cx, cy, rx, ry, colour):
        """Fills the ellipse around (cx, cy), in pixel-edge units: pixel 3 has its centre at 3.5."""
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                u = (x + 0.5 - cx) / rx
                v = (y + 0.5 - cy) / ry
                if u * u + v * v <= 1.0:
                    self.set(x, y, colour)

    def round_rect(self, x0, y0, x1, y1, r, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                qx = min(max(x, x0 + r), x1 - r)
                qy = min(max(y, y0 + r), y1 - r)
                if (x - qx) ** 2 + (y - qy) ** 2 <= (r + 0.35) ** 2:
                    self.set(x, y, colour)

    def outlined_round_rects(self, rects, fill, outline):
        """Round rectangles (x0, y0, x1, y1, r) drawn as one shape with a common outline."""
        for x0, y0, x1, y1, r in rects:
            self.round_rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, r + 1, outline)
        for x0, y0, x1, y1, r in rects:
            self.round_rect(x0, y0, x1, y1, r, fill)

    def sprite(self, x, y, lines, colours):
        """Pixel art: one string per row, one character per pixel; '.' leaves the pixel."""
        for j, row in enumerate(lines):
            for i, ch in enumerate(row):
                if ch != ".":
                    self.set(x + i, y + j, colours[ch])

    def text(self, x, y, string, colour, font, bold=False, spacing=1):
        for ch in string:
            glyph = font[ch]
            for j, row in enumerate(glyph):
                for i, bit in enumerate(row):
                    if bit == "#":
                        self.set(x + i, y + j, colour)
                        if bold:
                            self.set(x + i + 1, y + j, colour)
            x += len(glyph[0]) + spacing + (1 if bold else 0)

    def text_width(self, string, font, bold=False, spacing=1):
        w = sum(len(font[ch][0]) + spacing + (1 if bold else 0) for ch in string)
        return w - spacing

    def bevel(self, x0, y0, x1, y1, rings):
        """Rings (top/left colour, bottom/right colour) from the outside in; where they meet at
        a corner the bottom/right colour wins, as on a lit 3D edge."""
        for k, (tl, br) in enumerate(rings):
            a0, b0, a1, b1 = x0 + k, y0 + k, x1 - k, y1 - k
            self.rect(a0, b0, a1, b0, tl)
            self.rect(a0, b0, a0, b1, tl)
            self.rect(a0, b1, a1, b1, br)
            self.rect(a1, b0, a1, b1, br)


# Bold 5 x 7 letters for labels, 3 x 5 digits for the switch numbers.
FONT_5X7 = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "i": [".#", "..", "##", ".#", ".#", ".#", ".#"],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
}
FONT_3X5 = {
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "##.", "..#", "##."],
    "6": [".##", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
}

# ---------------------------------------------------------------------------------------------
# Files


def bmp_24(canvas):
    row_bytes = (canvas.width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in reversed(range(canvas.height)):  # BMP rows run bottom-up
        row = bytearray()
        for r, g, b in canvas.rows[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    return bmp_file(canvas.width, canvas.height, 24, b"", bytes(data), 0)


def bmp_4(canvas):
    index = {colour: i for i, colour in enumerate(PALETTE)}
    # A KeyError means a colour off the palette.
    return bmp_4_indexed(canvas.width, canvas.height, lambda x, y: index[canvas.rows[y][x]])


# ---------------------------------------------------------------------------------------------
# Button frames

RAISED_LARGE = [(WHITE, BLACK), (WHITE, SHADOW)]
RAISED_SMALL = [(WHITE, BLACK), (FACE, SHADOW)]
PRESSED = [(BLACK, WHITE), (SHADOW, FACE)]


def button(size, pressed, draw_motif):
    """A button picture: the bevel, and the motif moved down/right when the button is held."""
    c = Canvas(size, size, FACE)
    large = size > 50
    c.bevel(0, 0, size - 1, size - 1, PRESSED if pressed else (RAISED_LARGE if large else
                                                                 RAISED_SMALL))
    c.clip = (2, 2, size - 3, size - 3)
    if pressed:
        c.ox = c.oy = 2 if large else 1
    draw_motif(c)
    return c


# ---------------------------------------------------------------------------------------------
# Motif parts, large (for the 100 x 100 buttons)


def monitor_large(c, x, y, w, h, screen):
    """A monitor whose housing spans (x, y) .. (x+w-1, y+h-1), on a foot below it."""
    x1, y1 = x + w - 1, y + h - 1
    cx = x + w // 2
    # foot and neck
    c.boxed(cx - 6, y1, cx + 5, y1 + 4, CASE_DARK, OUTLINE)
    c.polygon([(cx - 14, y1 + 9), (cx - 10, y1 + 4), (cx + 9, y1 + 4), (cx + 13, y1 + 9)],
              CASE, OUTLINE)
    c.rect(cx - 12, y1 + 8, cx + 11, y1 + 8, CASE_DARK)
    # housing with a lit top/left and a shaded bottom/right
    c.round_rect(x, y, x1, y1, 2, OUTLINE)
    c.round_rect(x + 1, y + 1, x1 - 1, y1 - 1, 1, CASE)
    c.rect(x + 2, y + 1, x1 - 2, y + 1, CASE_LIGHT)
    c.rect(x + 1, y + 2, x + 1, y1 - 2, CASE_LIGHT)
    c.rect(x + 2, y1 - 1, x1 - 2, y1 - 1, CASE_DARK)
    c.rect(x1 - 1, y + 2, x1 - 1, y1 - 2, CASE_DARK)
    # screen, set into the housing
    sx0, sy0, sx1, sy1 = x + 5, y + 5, x1 - 5, y1 - 8
    c.rect(sx0 - 1, sy0 - 1, sx1 + 1, sy0 - 1, CASE_DARK)
    c.rect(sx0 - 1, sy0 - 1, sx0 - 1, sy1 + 1, CASE_DARK)
    c.rect(sx0, sy1 + 1, sx1 + 1, sy1 + 1, CASE_LIGHT)
    c.rect(sx1 + 1, sy0, sx1 + 1, sy1 + 1, CASE_LIGHT)
    c.boxed(sx0, sy0, sx1, sy1, SCREEN, OUTLINE)
    c.rect(sx0 + 1, sy0 + 1, sx0 + 3, sy0 + 1, SCREEN_LIGHT)
    c.rect(sx0 + 1, sy0 + 1, sx0 + 1, sy0 + 3, SCREEN_LIGHT)
    screen(c, sx0 + 1, sy0 + 1, sx1 - 1, sy1 - 1)
    # power light and switch under the screen
    c.rect(x1 - 9, y1 - 4, x1 - 8, y1 - 3, LED_GREEN)
    c.boxed(x1 - 6, y1 - 5, x1 - 4, y1 - 3, CASE_DARK, OUTLINE)
    c.rect(x + 6, y1 - 4, x + 14, y1 - 4, CASE_DARK)


def screen_dialog(c, x0, y0, x1, y1):
    """A window on the screen: title bar, two lines of text and a button."""
    wx0, wy0, wx1, wy1 = x0 + 4, y0 + 3, x1 - 5, y1 - 3
    c.rect(wx0 + 2, wy0 + 2, wx1 + 2, wy1 + 2, (0, 44, 80))  # its shadow
    c.boxed(wx0, wy0, wx1, wy1, FACE, BLACK)
    c.rect(wx0 + 1, wy0 + 1, wx1 - 1, wy0 + 4, WINDOW_TITLE)
    c.rect(wx1 - 4, wy0 + 2, wx1 - 2, wy0 + 3, FACE)
    for k, length in enumerate((18, 13)):
        yy = wy0 + 8 + 3 * k
        c.rect(wx0 + 3, yy, min(wx0 + 3 + length, wx1 - 3), yy, TEXT)
    bx0, by0 = wx0 + 3, wy1 - 6
    c.rect(bx0, by0, bx0 + 10, by0 + 4, BLACK)
    c.rect(bx0, by0, bx0 + 9, by0 + 3, WHITE)
    c.rect(bx0 + 1, by0 + 1, bx0 + 9, by0 + 3, SHADOW)
    c.rect(bx0 + 1, by0 + 1, bx0 + 8, by0 + 2, FACE)


def screen_sending(c, x0, y0, x1, y1):
    """The screen while sending: a window with a progress bar and lines of text."""
    wx0, wy0, wx1, wy1 = x0 + 3, y0 + 3, x1 - 4, y1 - 3
    c.rect(wx0 + 2, wy0 + 2, wx1 + 2, wy1 + 2, (0, 44, 80))
    c.boxed(wx0, wy0, wx1, wy1, FACE, BLACK)
    c.rect(wx0 + 1, wy0 + 1, wx1 - 1, wy0 + 4, WINDOW_TITLE)
    for k, length in enumerate((16, 11)):
        yy = wy0 + 8 + 3 * k
        c.rect(wx0 + 3, yy, min(wx0 + 3 + length, wx1 - 3), yy, TEXT)
    gx0, gy0, gx1 = wx0 + 3, wy1 - 6, wx1 - 3
    c.rect(gx0, gy0, gx1, gy0, SHADOW)
    c.rect(gx0, gy0, gx0, gy0 + 4, SHADOW)
    c.rect(gx0 + 1, gy0 + 4, gx1, gy0 + 4, WHITE)
    c.rect(gx1, gy0 + 1, gx1, gy0 + 4, WHITE)
    c.rect(gx0 + 1, gy0 + 1, gx0 + (gx1 - gx0) * 2 // 3, gy0 + 3, WINDOW_TITLE)


def phone_large(c, x, y):
    """A desk telephone 42 wide and 30 high, its handset on top, keys on the front."""
    # body: a wedge, wider at the bottom
    body = [(x + 6, y + 9), (x + 35, y + 9), (x + 41, y + 29), (x + 0, y + 29)]
    c.polygon(body, PHONE, OUTLINE)
    c.line(x + 7, y + 10, x + 34, y + 10, PHONE_LIGHT)
    c.line(x + 6, y + 11, x + 2, y + 27, PHONE_LIGHT)
    c.rect(x + 1, y + 28, x + 40, y + 28, PHONE_DARK)
    c.line(x + 35, y + 11, x + 39, y + 27, PHONE_DARK)
    # cradle under the handset
    c.boxed(x + 4, y + 7, x + 11, y + 10, PHONE_DARK, OUTLINE)
    c.boxed(x + 30, y + 7, x + 37, y + 10, PHONE_DARK, OUTLINE)
    # handset: two cups joined by a grip
    c.outlined_round_rects([(x + 1, y + 1, x + 40, y + 5, 2),
                            (x + 0, y + 2, x + 12, y + 8, 3),
                            (x + 29, y + 2, x + 41, y + 8, 3)], PHONE, OUTLINE)
    c.rect(x + 4, y + 2, x + 37, y + 2, PHONE_LIGHT)
    c.rect(x + 2, y + 7, x + 10, y + 7, PHONE_DARK)
    c.rect(x + 31, y + 7, x + 39, y + 7, PHONE_DARK)
    # key field, 4 x 3 keys
    c.boxed(x + 13, y + 13, x + 28, y + 27, PHONE_DARK, OUTLINE)
    for row in range(4):
        for col in range(3):
            kx = x + 15 + col * 4
            ky = y + 15 + row * 3
            c.rect(kx, ky, kx + 2, ky + 1, KEY)
    # a display strip left of the keys
    c.boxed(x + 5, y + 14, x + 11, y + 18, (160, 200, 160), OUTLINE)


def adapter_large(c, x, y):
    """The terminal adapter: a flat box 30 wide with a top, front and side, and lights."""
    d = 5  # depth of the top face
    w, h = 26, 11
    fx0, fy0, fx1, fy1 = x, y + d, x + w, y + d + h
    # top face and right side as parallelograms
    c.polygon([(fx0, fy0), (fx0 + d, fy0 - d), (fx1 + d, fy0 - d), (fx1, fy0)], BOX_TOP, OUTLINE)
    c.polygon([(fx1, fy0), (fx1 + d, fy0 - d), (fx1 + d, fy1 - d), (fx1, fy1)], BOX_SIDE,
              OUTLINE)
    c.boxed(fx0, fy0, fx1, fy1, BOX_FRONT, OUTLINE)
    c.rect(fx0 + 1, fy0 + 1, fx1 - 1, fy0 + 1, WHITE)
    # lights and a name plate
    for k, colour in enumerate((LED_GREEN, LED_GREEN, LED_YELLOW)):
        lx = fx0 + 3 + 4 * k
        c.rect(lx, fy0 + 4, lx + 1, fy0 + 5, colour)
        c.rect(lx, fy0 + 6, lx + 1, fy0 + 6, BOX_SIDE)
    c.boxed(fx0 + 15, fy0 + 3, fx1 - 3, fy0 + 7, (120, 120, 200), OUTLINE)
    c.rect(fx0 + 3, fy1 - 2, fx1 - 3, fy1 - 2, BOX_SIDE)


def hand_left(c, x, y):
    """A right hand pointing left; the tip of the index finger is at (x, y+2)."""
    c.outlined_round_rects([(x, y, x + 17, y + 4, 2), (x + 11, y - 1, x + 27, y + 15, 4)],
                           SKIN, OUTLINE)
    # curled fingers, each with its own outline, under the index finger
    for k in range(3):
        c.outlined_round_rects([(x + 10 + k, y + 6 + 3 * k, x + 18, y + 8 + 3 * k, 1)], SKIN,
                               OUTLINE)
    # the thumb along the back of the curled fingers
    c.outlined_round_rects([(x + 14, y + 4, x + 25, y + 7, 1)], SKIN, OUTLINE)
    c.rect(x + 2, y + 1, x + 13, y + 1, (255, 236, 214))
    c.rect(x + 20, y + 14, x + 25, y + 14, SKIN_DARK)
    c.rect(x + 26, y + 3, x + 26, y + 13, SKIN_DARK)
    # cuff and sleeve
    c.boxed(x + 27, y - 2, x + 31, y + 16, CUFF, OUTLINE)
    c.boxed(x + 31, y - 3, x + 38, y + 17, SLEEVE, OUTLINE)


def cable(c, points):
    c.polyline(points, OUTLINE)


# ---------------------------------------------------------------------------------------------
# The motifs


def motif_config_large(c):
    monitor_large(c, 6, 7, 50, 40, screen_dialog)
    hand_left(c, 36, 26)
    adapter_large(c, 8, 70)
    phone_large(c, 50, 60)
    cable(c, [(40, 79), (44, 79), (44, 86), (50, 86)])


def motif_params_large(c):
    w, h = 50, 62
    step_x, step_y = 8, 6
    n = len(SHEETS)
    fx, fy = 8, 5 + n * step_y
    # the sheets from the back to the front, each one further down and to the left
    for k, colour in enumerate(SHEETS):
        sx = fx + (n - k) * step_x
        sy = fy - (n - k) * step_y
        c.rect(sx + 2, sy + 2, sx + w + 2, sy + h + 2, SHADOW)
        c.boxed(sx, sy, sx + w, sy + h, colour, OUTLINE)
        c.rect(sx + 1, sy + 1, sx + w - 1, sy + 1, WHITE)
    # the top sheet, its top right corner folded over
    fold = 9
    outline = [(fx, fy), (fx + w - fold, fy), (fx + w, fy + fold), (fx + w, fy + h), (fx, fy + h)]
    c.polygon([(x + 2, y + 2) for x, y in outline], SHADOW)
    c.polygon(outline, SHEET_TOP, OUTLINE)
    c.polygon([(fx + w - fold, fy), (fx + w - fold, fy + fold), (fx + w, fy + fold)],
              (216, 216, 216), OUTLINE)
    c.line(fx + w - fold + 1, fy + 2, fx + w - 2, fy + fold - 1, WHITE)
    # a form on it: heading, lines of text, labelled fields and tick boxes
    c.rect(fx + 4, fy + 4, fx + 26, fy + 6, FORM_HEAD)
    words = [[6, 4, 9, 5], [4, 8, 6, 3, 7], [9, 5, 7, 4]]
    yy = fy + 11
    for line in words:
        xx = fx + 4
        for length in line:
            c.rect(xx, yy, xx + length - 1, yy, TEXT)
            xx += length + 2
        yy += 4
    for k in range(4):
        ly = fy + 25 + 7 * k
        c.rect(fx + 4, ly + 2, fx + 4 + (10, 13, 8, 11)[k], ly + 2, TEXT)
        c.boxed(fx + 20, ly, fx + w - 5, ly + 4, FORM_FIELD, SHADOW)
        c.rect(fx + 22, ly + 2, fx + 22 + (14, 9, 18, 6)[k], ly + 2, (0, 0, 160))
    tick = ["....#", "#..##", "##.#.", ".###.", "..#.."]
    for k in range(2):
        bx = fx + 4 + 22 * k
        by = fy + h - 9
        c.boxed(bx, by, bx + 6, by + 6, WHITE, SHADOW)
        c.rect(bx + 9, by + 3, bx + 17, by + 3, TEXT)
        if k == 0:
            c.sprite(bx + 1, by + 1, tick, {"#": BLACK})


def motif_send_large(c):
    monitor_large(c, 6, 7, 50, 40, screen_sending)
    adapter_large(c, 8, 70)
    phone_large(c, 50, 60)
    cable(c, [(40, 79), (44, 79), (44, 86), (50, 86)])
    # an arrow from the monitor over to the right and down to the telephone and adapter
    shaft = [(58, 20), (78, 20), (78, 44), (72, 44), (72, 26), (58, 26)]
    head = [(66, 43), (84, 43), (75, 54)]
    outline = [(57, 19), (79, 19), (79, 42), (86, 42), (75, 56), (64, 42), (71, 42), (71, 27),
               (57, 27)]
    c.polygon(outline, OUTLINE)
    c.polygon(shaft, ARROW)
    c.polygon(head, ARROW)
    c.rect(58, 20, 77, 21, ARROW_LIGHT)
    c.rect(72, 27, 73, 43, ARROW_LIGHT)


# ---------------------------------------------------------------------------------------------
# Motif parts, small (for the 36 x 36 buttons)

# Letters of the small pixel-art parts.
SMALL_COLOURS = {
    "K": OUTLINE, "r": PHONE, "R": PHONE_LIGHT, "D": PHONE_DARK, "k": KEY,
    "T": BOX_TOP, "F": BOX_FRONT, "B": BOX_SIDE, "G": LED_GREEN, "Y": LED_YELLOW,
    "h": SKIN, "H": SKIN_DARK, "u": CUFF, "a": ARROW, "A": ARROW_LIGHT,
}

# Colours of the small monitor: in the buttons, and from the 16-colour palette in the icon.
MONITOR_BUTTON = {"case": CASE, "light": CASE_LIGHT, "dark": CASE_DARK, "line": OUTLINE,
                  "screen": SCREEN, "glare": SCREEN_LIGHT, "window": FACE, "edge": WHITE,
                  "title": WINDOW_TITLE, "text": TEXT, "led": LED_GREEN}
MONITOR_ICON = {"case": P_WHITE, "light": P_WHITE, "dark": P_DARK_GREY, "line": P_BLACK,
                "screen": P_DARK_BLUE, "glare": P_BLUE, "window": P_LIGHT_GREY,
                "edge": P_WHITE, "title": P_BLUE, "text": P_DARK_GREY, "led": P_GREEN}


def monitor_small(c, x, y, m=MONITOR_BUTTON):
    """A monitor 18 wide, 20 high with its foot."""
    c.boxed(x, y, x + 17, y + 15, m["case"], m["line"])
    c.rect(x + 1, y + 1, x + 15, y + 1, m["light"])
    c.rect(x + 1, y + 1, x + 1, y + 13, m["light"])
    c.rect(x + 1, y + 14, x + 16, y + 14, m["dark"])
    c.rect(x + 16, y + 1, x + 16, y + 14, m["dark"])
    c.rect(x + 2, y + 2, x + 15, y + 2, m["dark"])
    c.rect(x + 2, y + 2, x + 2, y + 12, m["dark"])
    c.boxed(x + 3, y + 3, x + 15, y + 12, m["screen"], m["line"])
    c.rect(x + 4, y + 4, x + 5, y + 4, m["glare"])
    c.rect(x + 4, y + 4, x + 4, y + 5, m["glare"])
    # a window on the screen
    c.boxed(x + 6, y + 5, x + 13, y + 10, m["window"], m["edge"])
    c.rect(x + 7, y + 6, x + 12, y + 6, m["title"])
    c.rect(x + 8, y + 8, x + 11, y + 8, m["text"])
    c.rect(x + 14, y + 13, x + 14, y + 13, m["led"])
    # neck and foot
    c.boxed(x + 7, y + 15, x + 10, y + 17, m["dark"], m["line"])
    c.boxed(x + 4, y + 17, x + 13, y + 19, m["case"], m["line"])


PHONE_SMALL = [
    ".KKKKKKKKKKKKKK.",
    "KrRRRRRRRRRRRRrK",
    "KrrrrKKKKKKrrrrK",
    ".KKKKDK..KDKKKK.",
    "...KKKKKKKKKK...",
    "..KrRRRRRRRRrK..",
    "..KrkrkrkrDDrK..",
    ".KRrrrrrrrrrrrK.",
    ".KRkrkrkrrDDrrK.",
    "KRrrrrrrrrrrrrrK",
    "KDDDDDDDDDDDDDDK",
    "KKKKKKKKKKKKKKKK",
]

ADAPTER_SMALL = [
    "...KKKKKKKKK",
    "..KTTTTTTTKB",
    ".KTTTTTTTKBB",
    "KKKKKKKKKKBK",
    "KFGFYFFFFKK.",
    "KFFFFFFFFKK.",
    "KKKKKKKKKK..",
]

HAND_SMALL = [
    "....KKKKKKKKu",
    ".KKKhhhhhhhKu",
    "Khhhhhhhhhhhu",
    ".KKKKKKKhhhhu",
    "....KhhhKhhhu",
    "....KKKKhhhhu",
    ".....KhhhHHhu",
    "......KKKKKKu",
]


def motif_config_small(c):
    monitor_small(c, 3, 2)
    c.sprite(18, 8, HAND_SMALL, SMALL_COLOURS)
    c.rect(31, 8, 32, 15, SLEEVE)
    c.sprite(3, 24, ADAPTER_SMALL, SMALL_COLOURS)
    c.sprite(17, 21, PHONE_SMALL, SMALL_COLOURS)
    c.polyline([(14, 28), (15, 28), (15, 31), (17, 31)], OUTLINE)


def motif_params_small(c):
    w, h = 16, 19
    sheets = SHEETS[:3]
    n = len(sheets)
    fx, fy = 5, 3 + n * 3
    for k, colour in enumerate(sheets):
        sx = fx + (n - k) * 3
        sy = fy - (n - k) * 3
        c.boxed(sx, sy, sx + w, sy + h, colour, OUTLINE)
    c.rect(fx + 1, fy + h + 1, fx + w + 1, fy + h + 1, SHADOW)
    c.rect(fx + w + 1, fy + 1, fx + w + 1, fy + h + 1, SHADOW)
    c.boxed(fx, fy, fx + w, fy + h, SHEET_TOP, OUTLINE)
    c.rect(fx + 2, fy + 2, fx + 9, fy + 3, FORM_HEAD)
    for k, length in enumerate((11, 8, 12, 7)):
        yy = fy + 6 + 3 * k
        c.rect(fx + 2, yy, fx + 1 + length, yy, TEXT)


def motif_send_small(c):
    monitor_small(c, 3, 2)
    c.sprite(3, 24, ADAPTER_SMALL, SMALL_COLOURS)
    c.sprite(17, 21, PHONE_SMALL, SMALL_COLOURS)
    c.polyline([(14, 28), (15, 28), (15, 31), (17, 31)], OUTLINE)
    # a double arrowhead from the monitor down to the telephone
    chevron = [
        "Kaa.....aaK",
        "KAaa...aaaK",
        ".KAaa.aaaK.",
        "..KAaaaaK..",
        "...KAaaK...",
        "....KaK....",
        ".....K.....",
    ]
    c.sprite(22, 4, chevron, SMALL_COLOURS)
    c.sprite(22, 11, chevron, SMALL_COLOURS)


# ---------------------------------------------------------------------------------------------
# Panels


def sunken_panel(width, height):
    c = Canvas(width, height, FACE)
    c.bevel(0, 0, width - 1, height - 1, [(SHADOW, WHITE)])
    return c


# ---------------------------------------------------------------------------------------------
# 16-colour pictures


def icon():
    """The program icon: the small buttons' monitor, adapter and telephone, with a lightning
    bolt for the ISDN link. None marks the background: light grey in the BMP, clear in the PNG."""
    c = Canvas(32, 32, None)
    monitor_small(c, 1, 1, MONITOR_ICON)
    colours = {"K": P_BLACK, "r": P_RED, "R": P_RED, "D": P_DARK_RED, "k": P_WHITE,
               "T": P_WHITE, "F": P_LIGHT_GREY, "B": P_DARK_GREY, "G": P_GREEN, "Y": P_YELLOW}
    c.sprite(1, 24, ADAPTER_SMALL, colours)
    c.sprite(15, 20, PHONE_SMALL, colours)
    c.polyline([(12, 28), (13, 28), (13, 30), (15, 30)], P_BLACK)
    # lightning bolt from the monitor down to the telephone
    c.polygon([(22, 1), (29, 1), (26, 7), (30, 7), (21, 19), (23, 11), (19, 11)], P_YELLOW,
              P_BLACK)
    return c


def switch_block():
    """An eight-way slide switch on a red base; switches 4 and 8 are set the other way."""
    c = Canvas(113, 31, P_RED)
    c.bevel(0, 0, 112, 30, [(P_BLACK, P_BLACK), (P_WHITE, P_DARK_RED)])
    for i in range(8):
        x = 6 + 13 * i
        up = i in (3, 7)
        # slot, sunk into the base
        c.rect(x - 1, 3, x + 9, 3, P_DARK_RED)
        c.rect(x - 1, 3, x - 1, 21, P_DARK_RED)
        c.rect(x, 21, x + 9, 21, P_WHITE)
        c.rect(x + 9, 4, x + 9, 21, P_WHITE)
        c.boxed(x, 4, x + 8, 20, P_DARK_GREY, P_BLACK)
        # knob: white with a lit top and a shaded bottom, grooves across
        ky = 5 if up else 12
        c.rect(x + 1, ky, x + 7, ky + 7, P_WHITE)
        c.rect(x + 1, ky + 7, x + 7, ky + 7, P_DARK_GREY)
        c.rect(x + 7, ky, x + 7, ky + 7, P_DARK_GREY)
        c.rect(x + 2, ky + 1, x + 6, ky + 6, P_LIGHT_GREY)
        for g in (2, 4):
            c.rect(x + 2, ky + 1 + g, x + 6, ky + 1 + g, P_WHITE)
        c.text(x + 3, 23, str(i + 1), P_WHITE, FONT_3X5)
    return c


def rotary_switch():
    """A rotary switch between "Aus" and "Ein", its lever turned to "Ein"."""
    c = Canvas(113, 32, P_LIGHT_GREY)
    cx, cy = 56.5, 16.5
    # the knob, raised and lit from the top left
    c.ellipse(cx + 1, cy + 1, 12.7, 12.7, P_DARK_GREY)
    c.ellipse(cx, cy, 12.7, 12.7, P_BLACK)
    c.ellipse(cx - 0.6, cy - 0.6, 11.1, 11.1, P_WHITE)
    c.ellipse(cx + 0.6, cy + 0.6, 11.1, 11.1, P_DARK_GREY)
    c.ellipse(cx, cy, 10.6, 10.6, P_LIGHT_GREY)
    # marks for the two positions
    c.rect(37, 16, 40, 16, P_BLACK)
    c.rect(76, 16, 79, 16, P_BLACK)
    # the lever across the knob, its arrow end turned to "Ein"
    lever = [(48, 14), (66, 14), (66, 11), (74, 16), (74, 17), (66, 22), (66, 19), (48, 19)]
    c.polygon([(x + 1, y + 1) for x, y in lever], P_DARK_GREY)
    c.polygon(lever, P_BLACK)
    c.rect(49, 15, 65, 18, P_DARK_GREY)
    c.rect(49, 15, 65, 15, P_WHITE)
    c.polygon([(67, 13), (72, 16), (72, 17), (67, 20)], P_DARK_GREY)
    c.line(67, 13, 71, 16, P_WHITE)
    # labels beside the two positions
    font, bold = FONT_5X7, True
    c.text(33 - c.text_width("Aus", font, bold), 13, "Aus", P_BLACK, font, bold)
    c.text(83, 13, "Ein", P_BLACK, font, bold)
    return c


def logo():
    """The maker's mark: a bus emblem and the word ZELK, dark blue and blue on white."""
    c = Canvas(160, 90, P_WHITE)
    blue, dark, light = P_BLUE, P_DARK_BLUE, P_CYAN
    # emblem: a rounded square holding a bus line with devices on stubs above and below it
    ex0, ey0, ex1, ey1 = 12, 25, 51, 64
    c.round_rect(ex0, ey0, ex1, ey1, 6, dark)
    mid = (ey0 + ey1) // 2
    c.rect(ex0 + 4, mid, ex1 - 4, mid + 1, P_WHITE)
    for j in range(4):
        nx = ex0 + 7 + 8 * j
        if j % 2 == 0:
            c.rect(nx, mid - 8, nx + 1, mid - 1, P_WHITE)
            ny = mid - 10.0
        else:
            c.rect(nx, mid + 2, nx + 1, mid + 10, P_WHITE)
            ny = mid + 12.0
        c.ellipse(nx + 1, ny + 0.5, 4, 4, P_WHITE)
        c.ellipse(nx + 1, ny + 0.5, 2.9, 2.9, light)
    # the word: upright block letters 28 high, strokes 6 wide
    top, bottom, s = 27, 54, 6
    x = 60
    c.rect(x, top, x + 18, top + s - 1, dark)  # Z
    c.rect(x, bottom - s + 1, x + 18, bottom, dark)
    c.polygon([(x + 12, top + s), (x + 18, top + s), (x + 6, bottom - s), (x + 0, bottom - s)],
              dark)
    x += 23
    c.rect(x, top, x + s - 1, bottom, dark)  # E
    c.rect(x, top, x + 17, top + s - 1, dark)
    c.rect(x, top + 11, x + 15, top + 11 + s - 1, dark)
    c.rect(x, bottom - s + 1, x + 17, bottom, dark)
    x += 22
    c.rect(x, top, x + s - 1, bottom, dark)  # L
    c.rect(x, bottom - s + 1, x + 16, bottom, dark)
    x += 21
    c.rect(x, top, x + s - 1, bottom, dark)  # K
    c.polygon([(x + s, top + 12), (x + 12, top), (x + 19, top), (x + s, top + 19)], dark)
    c.polygon([(x + 9, top + 11), (x + 19, bottom), (x + 12, bottom), (x + 5, top + 17)], dark)
    # a bus line under the word, with its devices as dots
    c.rect(60, 61, 144, 62, blue)
    for k in range(5):
        dx = 60 + 20 * k + (1 if k == 4 else 0)
        c.ellipse(dx + 1.5, 62.0, 3, 3, blue)
    return c


# ---------------------------------------------------------------------------------------------


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if len(sys.argv) > 1:
        bitmaps = icons = sys.argv[1]
    else:
        bitmaps = os.path.join(here, "..", "bitmaps")
        icons = os.path.join(here, "..", "icons")
    os.makedirs(bitmaps, exist_ok=True)
    os.makedirs(icons, exist_ok=True)

    def write(folder, name, data):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)

    buttons = [
        ("config", "kcon", motif_config_large, motif_config_small),
        ("params", "kpar", motif_params_large, motif_params_small),
        ("send", "ksen", motif_send_large, motif_send_small),
    ]
    for large, small, draw_large, draw_small in buttons:
        write(bitmaps, large + ".bmp", bmp_24(button(100, False, draw_large)))
        write(bitmaps, large + "1.bmp", bmp_24(button(100, True, draw_large)))
        write(bitmaps, small + ".bmp", bmp_24(button(36, False, draw_small)))
        write(bitmaps, small + "1.bmp", bmp_24(button(36, True, draw_small)))
    write(bitmaps, "oben.bmp", bmp_24(sunken_panel(192, 36)))
    write(bitmaps, "status.bmp", bmp_24(sunken_panel(300, 30)))
    write(bitmaps, "switch.bmp", bmp_4(switch_block()))
    write(bitmaps, "box.bmp", bmp_4(rotary_switch()))
    write(bitmaps, "logo.bmp", bmp_4(logo()))

    picture = icon()
    opaque = Canvas(32, 32, P_LIGHT_GREY)
    opaque.rows = [[P_LIGHT_GREY if p is None else p for p in row] for row in picture.rows]
    write(icons, "myicon.bmp", bmp_4(opaque))


if __name__ == "__main__":
    main()
