// SPDX-License-Identifier: MIT
// Drawing: bitmaps, memory device contexts, BitBlt and text (on QImage/QPainter), and the same
// calls on a printer DC (platform/print.h).
//
//   LoadBitmap(instance, name)          the bitmap resource (name without regard to case),
//                                       or nullptr
//   CreateCompatibleDC(dc)              a memory DC with a 1x1 monochrome bitmap selected;
//                                       nullptr on failure
//   SelectObject(dc, object)            the object selected before, or nullptr when the
//                                       object cannot be selected (a bitmap already selected
//                                       into another DC, a bitmap into a window or printer DC)
//   BitBlt(dst, x, y, w, h, src, sx, sy, rop)  SRCCOPY only; clipped to both surfaces
//   StretchBlt(dst, x, y, w, h, src, sx, sy, sw, sh, rop)  the same, the source's sw x sh
//                                       pixels scaled to w x h (a picture on a printer's page)
//   DeleteDC, DeleteObject              FALSE for a bad handle or a selected bitmap;
//                                       stock objects are never deleted
//   GetStockObject(index)               WHITE_BRUSH, BLACK_BRUSH, ..., BLACK_PEN, SYSTEM_FONT
//   SetBkMode(dc, mode)                 the previous mode
//   TextOut(dc, x, y, text, length)     in the DC's font (the system font by default), black
//   FillRect(dc, rect, brush)
//   GetClipBox(dc, RECT*)               what the DC may draw on, in its own coordinates:
//                                       SIMPLEREGION, NULLREGION when it has no pixels to
//                                       draw on (the unseen dialog's), ERROR for a bad DC
//   GetObject(bitmap, size, BITMAP*)    fills the bitmap's size; the bytes written, 0 for a
//                                       bad handle or a buffer too small
//   CreateFont(height, ..., face)       a font: height < 0 the character height, > 0 the cell
//                                       height, 0 the system font's, in the pixels of the DC
//                                       it is used on; weight FW_NORMAL, FW_BOLD, ...; italic,
//                                       underline, strike-out; the face mapped to an installed
//                                       look-alike ("Arial" Liberation Sans, "Times New Roman"
//                                       Liberation Serif, "Courier New" Liberation Mono). Width,
//                                       escapement and orientation are taken as 0. nullptr never
//   CreatePen(style, width, color)      PS_SOLID or PS_NULL, width in pixels (0 is one pixel);
//                                       nullptr for another style
//   MoveToEx(dc, x, y, previous)        sets the current position; FALSE for a bad DC
//   LineTo(dc, x, y)                    a line in the DC's pen (BLACK_PEN by default) from the
//                                       current position to (x, y), that point left out; the
//                                       position moves there
//   GetTextExtentPoint(dc, text, n, SIZE*)  the text's width and height in the DC's font
//   GetTextMetrics(dc, TEXTMETRIC*)     the DC's font: height, ascent, descent, leading,
//                                       average and widest character
//   GetDeviceCaps(dc, index)            HORZRES/VERTRES (the drawing area in pixels),
//                                       LOGPIXELSX/Y (pixels per inch), HORZSIZE/VERTSIZE (mm),
//                                       PHYSICALWIDTH/HEIGHT and PHYSICALOFFSETX/Y (the paper
//                                       and the unprintable margin; 0 on a display),
//                                       TECHNOLOGY (DT_RASDISPLAY, DT_RASPRINTER), BITSPIXEL,
//                                       PLANES; 0 for a bad DC or another index
//
// Every window DC draws into the window's persistent surface: what is drawn stays until it
// is drawn over, and the surface is what the screen shows. A printer DC draws only while a
// page is open (between StartPage and EndPage); outside one every drawing call fails.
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
constexpr int BLACK_PEN = 7;
constexpr int SYSTEM_FONT = 13;

using HFONT = HGDIOBJ;
using HPEN = HGDIOBJ;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue)
{
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_SWISS = 0x20;

// GetDeviceCaps
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

struct SIZE {
    LONG cx;
    LONG cy;
};

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};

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
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
int GetClipBox(HDC dc, RECT* box);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop);
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop);
BOOL DeleteDC(HDC dc);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int SetBkMode(HDC dc, int mode);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
HPEN CreatePen(int style, int width, COLORREF color);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetDeviceCaps(HDC dc, int index);
