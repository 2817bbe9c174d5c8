// SPDX-License-Identifier: MIT
// Drawing on QImage: bitmaps, memory DCs, the surfaces of windows, stock objects.
#include "platform/gdi_internal.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/text.h"

namespace
{

// Handles come from the program unchecked. Every call looks a handle up here before touching
// it, so a stale or made-up handle is refused instead of dereferenced.
std::set<PlatformGdiObject*>& liveObjects()
{
    static std::set<PlatformGdiObject*> objects;
    return objects;
}

std::set<PlatformDc*>& memoryDcs()
{
    static std::set<PlatformDc*> dcs;
    return dcs;
}

std::set<PlatformDc*>& surfaceDcs()
{
    static std::set<PlatformDc*> dcs;
    return dcs;
}

using StockTable = std::array<PlatformGdiObject*, SYSTEM_FONT + 1>;

// Never freed: stock handles stay valid for the whole run, static destructors included.
const StockTable& stockObjects()
{
    static const StockTable* table = [] {
        auto* stock = new StockTable{};
        auto brush = [](int gray, bool none = false) {
            auto* object = new PlatformGdiObject;
            object->kind = PlatformGdiObject::Brush;
            object->color = QColor(gray, gray, gray);
            object->stock = true;
            object->nullBrush = none;
            return object;
        };
        (*stock)[WHITE_BRUSH] = brush(255);
        (*stock)[LTGRAY_BRUSH] = brush(192);
        (*stock)[GRAY_BRUSH] = brush(128);
        (*stock)[DKGRAY_BRUSH] = brush(64);
        (*stock)[BLACK_BRUSH] = brush(0);
        (*stock)[NULL_BRUSH] = brush(0, true);
        auto* font = new PlatformGdiObject;
        font->kind = PlatformGdiObject::Font;
        font->font = platformSystemFont();
        font->stock = true;
        (*stock)[SYSTEM_FONT] = font;
        return stock;
    }();
    return *table;
}

bool isStock(const PlatformGdiObject* object)
{
    const StockTable& stock = stockObjects();
    return object != nullptr && std::find(stock.begin(), stock.end(), object) != stock.end();
}

PlatformGdiObject* newObject(PlatformGdiObject::Kind kind)
{
    auto* object = new PlatformGdiObject;
    object->kind = kind;
    liveObjects().insert(object);
    return object;
}

void freeObject(PlatformGdiObject* object)
{
    liveObjects().erase(object);
    delete object;
}

// What a drawing call may touch, in surface coordinates.
QRect drawableArea(const PlatformDc* dc)
{
    return dc->surface == nullptr ? QRect() : dc->clip & platformSurfaceRect(*dc->surface);
}

// The device pixels of a rectangle in window pixels.
QRect devicePixels(const QRect& area, qreal ratio)
{
    if (ratio == 1.0)
        return area;
    return QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
}

void reportChange(PlatformDc* dc, const QRect& touched)
{
    if (!touched.isEmpty() && dc->changed)
        dc->changed(touched);
}

// The common case of BitBlt (tiles and pictures onto a window): rows copied as they are. Only
// rows that differ are written, and only they are reported: an owner-drawn control redraws its
// whole face on every request, mostly with the pixels it had (the exchange's gauge on every
// tick, changing a cell only every fifth), and what did not change is neither painted again
// nor sent to the display server. Returns the rows that changed, as wide as target.
QRect copyChangedRows(QImage* into, const QImage* outOf, const QRect& target, const QRect& origin)
{
    const std::size_t rowBytes = static_cast<std::size_t>(target.width()) * 4;
    // The image is detached once, not once a row as scanLine() would.
    uchar* toRow = into->bits() + target.top() * into->bytesPerLine() + target.left() * 4;
    const uchar* fromRow =
        outOf->constBits() + origin.top() * outOf->bytesPerLine() + origin.left() * 4;
    int first = -1, last = -1;
    for (int row = 0; row < target.height(); ++row) {
        if (std::memcmp(toRow, fromRow, rowBytes) != 0) {
            std::memcpy(toRow, fromRow, rowBytes);
            if (first < 0)
                first = row;
            last = row;
        }
        toRow += into->bytesPerLine();
        fromRow += outOf->bytesPerLine();
    }
    if (first < 0)
        return QRect();
    return QRect(target.left(), target.top() + first, target.width(), last - first + 1);
}

// What the pieces of a window's surface were last copied from, as long as nothing else has
// drawn on it. QImage's cache key changes with every change of its pixels, its own copy
// included: a surface whose key is still the one noted after the last copy holds exactly the
// pixels those copies left. Copying the same pixels to the same place again then changes
// nothing, known without reading a pixel: a tick's twenty-two gauge cells cost no memory
// traffic when they stay as they were.
struct CopiedPiece {
    QRect target;
    qint64 sourceKey;
    QPoint sourceOrigin;
};

struct SurfaceCopies {
    qint64 surfaceKey = 0;
    std::vector<CopiedPiece> pieces;
};

// Window surfaces live as long as their window records, which are never freed.
std::unordered_map<const QImage*, SurfaceCopies>& surfaceCopies()
{
    static auto* copies = new std::unordered_map<const QImage*, SurfaceCopies>;
    return *copies;
}

QRect copyOntoWindow(QImage* into, const QImage* outOf, const QRect& target, const QRect& origin)
{
    SurfaceCopies& copies = surfaceCopies()[into];
    if (copies.surfaceKey != into->cacheKey())
        copies.pieces.clear();
    const qint64 sourceKey = outOf->cacheKey();
    for (const CopiedPiece& piece : copies.pieces) {
        if (piece.target == target && piece.sourceKey == sourceKey &&
            piece.sourceOrigin == origin.topLeft())
            return QRect();
    }
    QRect changed = copyChangedRows(into, outOf, target, origin);
    auto& pieces = copies.pieces;
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [&](const CopiedPiece& p) { return p.target.intersects(target); }),
                 pieces.end());
    pieces.push_back({target, sourceKey, origin.topLeft()});
    copies.surfaceKey = into->cacheKey();
    return changed;
}

template <typename F> void forEachDc(F f)
{
    for (PlatformDc* dc : memoryDcs())
        f(dc);
    for (PlatformDc* dc : surfaceDcs())
        f(dc);
}

} // namespace

QRect platformSurfaceRect(const QImage& surface)
{
    if (surface.devicePixelRatio() == 1.0)
        return surface.rect();
    return QRect(QPoint(0, 0), surface.deviceIndependentSize().toSize());
}

QFont platformSystemFont()
{
    // A bold sans-serif in whole pixels without smoothing, like the classic system font of
    // 16-colour screens; the pixel size keeps text the same size whatever the screen's DPI.
    // Unsmoothed glyphs can only stand on whole pixels: with the fractional advances of the
    // default hinting each letter was rounded on its own, and words showed gaps. Full hinting
    // gives every letter a whole-pixel advance of the font's own, and without kerning a text is
    // as wide as its letters, as the program's platform has it.
    QFont font;
    font.setFamilies(QStringList{"Liberation Sans", "DejaVu Sans", "Arial", "Helvetica"});
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    return font;
}

HDC platformSurfaceDc(QImage* surface, QRect clip, QPoint origin,
                      std::function<void(const QRect&)> changed)
{
    if (surface == nullptr)
        return nullptr;
    auto* dc = new PlatformDc;
    dc->surface = surface;
    dc->clip = clip;
    dc->origin = origin;
    dc->changed = std::move(changed);
    surfaceDcs().insert(dc);
    return dc;
}

void platformFreeSurfaceDc(HDC dc)
{
    if (surfaceDcs().erase(dc) != 0)
        delete dc;
}

HBITMAP platformCreateBitmap(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    PlatformGdiObject* bitmap = newObject(PlatformGdiObject::Bitmap);
    bitmap->image = image.convertToFormat(QImage::Format_RGB32);
    return bitmap;
}

HBRUSH platformCreateBrush(const QColor& color)
{
    PlatformGdiObject* brush = newObject(PlatformGdiObject::Brush);
    brush->color = color;
    return brush;
}

HGDIOBJ platformCreateFont(const QFont& font)
{
    PlatformGdiObject* object = newObject(PlatformGdiObject::Font);
    object->font = font;
    return object;
}

bool platformIsGdiObject(HGDIOBJ object)
{
    return object != nullptr && (liveObjects().count(object) != 0 || isStock(object));
}

bool platformIsDc(HDC dc)
{
    return dc != nullptr && (memoryDcs().count(dc) != 0 || surfaceDcs().count(dc) != 0);
}

bool platformBrushColor(HBRUSH brush, QColor* color)
{
    if (!platformIsGdiObject(brush) || brush->kind != PlatformGdiObject::Brush || brush->nullBrush)
        return false;
    *color = brush->color;
    return true;
}

QFont platformDcFont(HDC dc)
{
    if (platformIsDc(dc) && dc->font != nullptr)
        return dc->font->font;
    return platformSystemFont();
}

int PlatformLiveGdiObjects()
{
    return static_cast<int>(liveObjects().size() + memoryDcs().size());
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name)
{
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (!PlatformFindBitmapBytes(name, &bytes, &size) || size > INT_MAX)
        return nullptr;
    // Resources never change, so each is decoded once; every load still gets a bitmap of its
    // own (QImage copies on write).
    static std::map<const unsigned char*, QImage> decoded;
    auto found = decoded.find(bytes);
    if (found == decoded.end())
        found = decoded
                    .emplace(bytes, QImage::fromData(bytes, static_cast<int>(size), "BMP")
                                        .convertToFormat(QImage::Format_RGB32))
                    .first;
    return platformCreateBitmap(found->second);
}

int GetObject(HGDIOBJ object, int size, void* buffer)
{
    if (!platformIsGdiObject(object) || object->kind != PlatformGdiObject::Bitmap ||
        buffer == nullptr || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP* bitmap = static_cast<BITMAP*>(buffer);
    *bitmap = BITMAP{};
    bitmap->bmWidth = object->image.width();
    bitmap->bmHeight = object->image.height();
    bitmap->bmWidthBytes = static_cast<LONG>(object->image.bytesPerLine());
    bitmap->bmPlanes = 1;
    bitmap->bmBitsPixel = static_cast<WORD>(object->image.depth());
    return static_cast<int>(sizeof(BITMAP));
}

HDC CreateCompatibleDC(HDC dc)
{
    if (dc != nullptr && !platformIsDc(dc))
        return nullptr;
    // Shared until drawn into: the gauge makes a memory DC for every one of its draws.
    static const QImage blackPixel = [] {
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::black);
        return pixel;
    }();
    PlatformGdiObject* start = newObject(PlatformGdiObject::Bitmap);
    start->image = blackPixel;
    auto* memory = new PlatformDc;
    memory->memory = true;
    memory->defaultBitmap = start;
    memory->bitmap = start;
    memory->surface = &start->image;
    memory->clip = start->image.rect();
    start->selectedInto = memory;
    memoryDcs().insert(memory);
    return memory;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!platformIsDc(dc) || !platformIsGdiObject(object))
        return nullptr;
    switch (object->kind) {
    case PlatformGdiObject::Bitmap: {
        if (!dc->memory)
            return nullptr;
        if (object->selectedInto == dc)
            return object;
        if (object->selectedInto != nullptr)
            return nullptr;
        PlatformGdiObject* previous = dc->bitmap;
        if (previous != nullptr)
            previous->selectedInto = nullptr;
        object->selectedInto = dc;
        dc->bitmap = object;
        dc->surface = &object->image;
        dc->clip = object->image.rect();
        return previous;
    }
    case PlatformGdiObject::Brush: {
        PlatformGdiObject* previous = dc->brush ? dc->brush : stockObjects()[WHITE_BRUSH];
        dc->brush = object;
        return previous;
    }
    case PlatformGdiObject::Font: {
        PlatformGdiObject* previous = dc->font ? dc->font : stockObjects()[SYSTEM_FONT];
        dc->font = object;
        return previous;
    }
    }
    return nullptr;
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop)
{
    if (rop != SRCCOPY || !platformIsDc(destination) || !platformIsDc(source) || width < 0 ||
        height < 0)
        return FALSE;
    const QPoint from = source->origin + QPoint(sourceX, sourceY);
    const QPoint shift = destination->origin + QPoint(x, y) - from;
    // Where the source has no pixels the destination keeps its own: the gauge copies each
    // tile with the extent of the whole remaining row and lets the next tile overdraw it.
    const QRect available = source->surface == nullptr ? QRect()
                                                       : QRect(from, QSize(width, height)) &
                                                             platformSurfaceRect(*source->surface);
    const QRect target = available.translated(shift) & drawableArea(destination);
    if (target.isEmpty())
        return TRUE;
    QImage* into = destination->surface;
    const QImage* outOf = source->surface;
    const qreal intoRatio = into->devicePixelRatio();
    const qreal outOfRatio = outOf->devicePixelRatio();
    if (into != outOf && into->format() == outOf->format() && into->depth() == 32 &&
        intoRatio == 1.0 && outOfRatio == 1.0) {
        // The common case (tiles and pictures onto a window): rows copied as they are, and
        // only the rows that change reported.
        const QRect origin = target.translated(-shift);
        reportChange(destination, destination->memory
                                      ? copyChangedRows(into, outOf, target, origin)
                                      : copyOntoWindow(into, outOf, target, origin));
        return TRUE;
    }
    // A copy first: source and destination may be the same surface, overlapping.
    const QImage piece = outOf->copy(devicePixels(target.translated(-shift), outOfRatio));
    {
        QPainter painter(into);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // A bitmap onto a surface of more device pixels is scaled once, here: by whole
        // factors pixel for pixel, by others smoothly.
        const qreal factor = intoRatio / outOfRatio;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, factor != std::floor(factor));
        painter.drawImage(QRectF(target), piece);
    }
    reportChange(destination, target);
    return TRUE;
}

BOOL DeleteDC(HDC dc)
{
    if (dc == nullptr || memoryDcs().count(dc) == 0)
        return FALSE;
    if (dc->bitmap != nullptr)
        dc->bitmap->selectedInto = nullptr;
    // The start bitmap may have been handed to another DC meanwhile; then it lives on there
    // as an ordinary bitmap.
    if (dc->defaultBitmap != nullptr && dc->defaultBitmap->selectedInto == nullptr)
        freeObject(dc->defaultBitmap);
    memoryDcs().erase(dc);
    delete dc;
    return TRUE;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (object == nullptr)
        return FALSE;
    if (isStock(object))
        return TRUE;
    if (liveObjects().count(object) == 0 || object->selectedInto != nullptr)
        return FALSE;
    // Brushes and fonts may be deleted while selected; the DCs fall back to their defaults
    // rather than keep a dangling handle.
    forEachDc([object](PlatformDc* dc) {
        if (dc->defaultBitmap == object)
            dc->defaultBitmap = nullptr;
        if (dc->brush == object)
            dc->brush = nullptr;
        if (dc->font == object)
            dc->font = nullptr;
    });
    freeObject(object);
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index > SYSTEM_FONT)
        return nullptr;
    return stockObjects()[index];
}

int SetBkMode(HDC dc, int mode)
{
    if (!platformIsDc(dc) || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

namespace
{

TextOutHook& textOutHook()
{
    static TextOutHook hook;
    return hook;
}

} // namespace

void PlatformSetTextOutHook(TextOutHook hook)
{
    textOutHook() = std::move(hook);
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length)
{
    // Text needs the font database, which exists only with a GUI application.
    if (!platformIsDc(dc) || length < 0 || (text == nullptr && length > 0) || qGuiApp == nullptr)
        return FALSE;
    if (textOutHook())
        textOutHook()(dc, x, y, std::string(text ? text : "", static_cast<std::size_t>(length)));
    if (length == 0)
        return TRUE;
    const QString string = QString::fromStdString(AnsiToUtf8(std::string(text, length)));
    const QFont font = platformDcFont(dc);
    const QFontMetrics metrics(font);
    const QPoint topLeft = dc->origin + QPoint(x, y);
    const QRect cell(topLeft, QSize(metrics.horizontalAdvance(string), metrics.height()));
    const QPoint baseline = topLeft + QPoint(0, metrics.ascent());
    // Bold glyphs may reach a pixel past their advance; the owner must hear of those too.
    const QRect ink = metrics.boundingRect(string).translated(baseline);
    const QRect touched = (cell | ink) & drawableArea(dc);
    if (touched.isEmpty())
        return TRUE;
    {
        QPainter painter(dc->surface);
        painter.setClipRect(touched);
        if (dc->bkMode == OPAQUE)
            painter.fillRect(cell, Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(baseline, string);
    }
    reportChange(dc, touched);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!platformIsDc(dc) || rect == nullptr || !platformIsGdiObject(brush) ||
        brush->kind != PlatformGdiObject::Brush)
        return 0;
    if (brush->nullBrush || rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    const QRect area =
        QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
            .translated(dc->origin) &
        drawableArea(dc);
    if (area.isEmpty())
        return 1;
    {
        QPainter painter(dc->surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, brush->color);
    }
    reportChange(dc, area);
    return 1;
}
