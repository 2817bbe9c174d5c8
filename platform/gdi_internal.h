// SPDX-License-Identifier: MIT
// Inside the platform only: what a DC and a GDI object are, and how windows and controls
// hand their persistent surfaces to the drawing calls.
//
//   platformSurfaceDc(surface, clip, origin, changed)  a DC drawing on a window's surface
//   platformFreeSurfaceDc(dc)                          frees it (DeleteDC refuses it)
//   platformSystemFont()                               the system font
//   platformCreateBitmap(image)                        a bitmap object holding a copy of image
//   platformCreateBrush(color), platformCreateFont(font)  objects freed with DeleteObject
//   platformIsGdiObject(object), platformIsDc(dc)      true for a live (or stock) handle
//   platformBrushColor(brush, color)                   false for NULL_BRUSH or a bad handle
//   platformDcFont(dc)                                 the font the DC draws text in
//   platformSurfaceRect(surface)                       a surface's area in window pixels,
//                                                      whatever its device pixel ratio
//   platformDrawSunkenPanel(painter, rect, palette)    the two-pixel sunken edge of an edit
//   platformDeviceDc(device, caps, release)            a DC drawing on a paint device (a
//                                                      printer's page) through dc->painter
//   platformFaceFamily(face, hint)                     the installed family that stands in for
//                                                      a face of the original desktop
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;
class QPaintDevice;
class QPalette;

#include <functional>

#include "platform/gdi.h"

struct PlatformGdiObject {
    enum Kind { Bitmap, Brush, Font, Pen };
    Kind kind = Bitmap;
    QImage image;           // bitmaps
    QColor color;           // brushes, pens
    QFont font;             // fonts
    int width = 0;          // pens: in pixels, 0 for one pixel
    bool nullPen = false;   // PS_NULL draws nothing
    bool stock = false;     // never deleted
    bool nullBrush = false; // NULL_BRUSH paints nothing
    PlatformDc* selectedInto = nullptr;
};

struct PlatformDc {
    bool memory = false;
    QImage* surface = nullptr;           // a window's surface, or the selected bitmap's image
    QRect clip;                          // in surface coordinates; drawing outside it is dropped
    QPoint origin;                       // surface position of the DC's (0,0)
    PlatformGdiObject* bitmap = nullptr; // memory DC: the bitmap selected now
    PlatformGdiObject* defaultBitmap = nullptr; // memory DC: its 1x1 start bitmap
    PlatformGdiObject* font = nullptr;          // nullptr: the system font
    PlatformGdiObject* brush = nullptr;         // nullptr: WHITE_BRUSH
    int bkMode = OPAQUE;
    std::function<void(const QRect&)> changed; // window DC: tells the owner what was drawn
    PlatformGdiObject* pen = nullptr;          // nullptr: BLACK_PEN
    QPoint position;                           // where LineTo starts

    // A device DC (a printer's): what it draws on, the painter while a page is open (nullptr
    // otherwise: drawing fails), GetDeviceCaps for it, and what DeleteDC does with it.
    QPaintDevice* device = nullptr;
    QPainter* painter = nullptr;
    std::function<int(int index)> caps;
    std::function<void()> release;
};

// A DC on a window's or control's surface. clip and origin as above; changed is called after
// every drawing call with the touched rectangle (surface coordinates), never with an empty
// one; a BitBlt reports only the rows whose pixels it changed, and nothing when it copied the
// very pixels that were there. Freed with platformFreeSurfaceDc, never with DeleteDC.
HDC platformSurfaceDc(QImage* surface, QRect clip, QPoint origin,
                      std::function<void(const QRect&)> changed);
void platformFreeSurfaceDc(HDC dc);

// A DC on a paint device. Drawing goes through dc->painter, which its owner sets while a page
// is open; caps answers GetDeviceCaps; DeleteDC calls release, then frees the DC.
HDC platformDeviceDc(QPaintDevice* device, std::function<int(int index)> caps,
                     std::function<void()> release);

// The family for a face name ("MS Sans Serif", "Arial", "Times New Roman", "Courier New", ...),
// and its style hint; an unknown face is taken as it is.
QString platformFaceFamily(const QString& face, QFont::StyleHint* hint);

// The system font of this platform (also used for menus and window texts).
QFont platformSystemFont();

HBITMAP platformCreateBitmap(const QImage& image);
HBRUSH platformCreateBrush(const QColor& color);
HGDIOBJ platformCreateFont(const QFont& font);

bool platformIsGdiObject(HGDIOBJ object);
bool platformIsDc(HDC dc);
bool platformBrushColor(HBRUSH brush, QColor* color);
void platformDrawSunkenPanel(QPainter* painter, const QRect& rect, const QPalette& palette);
QFont platformDcFont(HDC dc);

// A surface may hold more device pixels than window pixels (a screen at 200 %): drawing
// calls take window pixels, and QPainter puts text and pictures at device resolution.
QRect platformSurfaceRect(const QImage& surface);
