// SPDX-License-Identifier: MIT
// Drawing: bitmaps, memory device contexts, BitBlt and text (on QImage/QPainter).
//
//   LoadBitmap(instance, name)          the bitmap resource (name without regard to case),
//                                       or nullptr
//   CreateCompatibleDC(dc)              a memory DC with a 1x1 monochrome bitmap selected;
//                                       nullptr on failure
//   SelectObject(dc, object)            the object selected before, or nullptr when the
//                                       object cannot be selected (a bitmap already selected
//                                       into another DC, a bitmap into a window DC)
//   BitBlt(dst, x, y, w, h, src, sx, sy, rop)  SRCCOPY only; clipped to both surfaces
//   DeleteDC, DeleteObject              FALSE for a bad handle or a selected bitmap;
//                                       stock objects are never deleted
//   GetStockObject(index)               WHITE_BRUSH, BLACK_BRUSH, ..., SYSTEM_FONT
//   SetBkMode(dc, mode)                 the previous mode
//   TextOut(dc, x, y, text, length)     in the DC's font (the system font by default), black
//   FillRect(dc, rect, brush)
//   GetObject(bitmap, size, BITMAP*)    fills the bitmap's size; the bytes written, 0 for a
//                                       bad handle or a buffer too small
//
// Every window DC draws into the window's persistent surface: what is drawn stays until it
// is drawn over, and the surface is what the screen shows.
#pragma once

#include "platform/types.h"

constexpr DWORD SRCCOPY = 0x00CC0020;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int SYSTEM_FONT = 13;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
int GetObject(HGDIOBJ object, int size, void* buffer);
HDC CreateCompatibleDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop);
BOOL DeleteDC(HDC dc);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int SetBkMode(HDC dc, int mode);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
