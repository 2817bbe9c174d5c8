// SPDX-License-Identifier: MIT
// Drawing on QImage: bitmaps, memory DCs, the surfaces of windows, stock objects; and the same
// calls through a QPainter on a paint device (a printer's page).
#include "platform/gdi_internal.h"

#include <QFontDatabase>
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

std::set<PlatformDc*>& deviceDcs()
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
        auto* pen = new PlatformGdiObject;
        pen->kind = PlatformGdiObject::Pen;
        pen->color = Qt::black;
        pen->stock = true;
        (*stock)[BLACK_PEN] = pen;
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
    for (PlatformDc* dc : deviceDcs())
        f(dc);
}

// The painter of a device DC while its page is open; nullptr for any other DC and between
// pages.
QPainter* pagePainter(const PlatformDc* dc)
{
    return dc->device != nullptr ? dc->painter : nullptr;
}

// The DC's font as it is laid out on the DC's device (a printer has other metrics than the
// screen).
QFont deviceFont(HDC dc)
{
    const QFont font = platformDcFont(dc);
    return dc->device != nullptr ? QFont(font, dc->device) : font;
}

QFontMetrics deviceMetrics(HDC dc)
{
    return dc->device != nullptr ? QFontMetrics(deviceFont(dc), dc->device)
                                 : QFontMetrics(deviceFont(dc));
}

QColor colorOf(COLORREF color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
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

HDC platformDeviceDc(QPaintDevice* device, std::function<int(int index)> caps,
                     std::function<void()> release)
{
    if (device == nullptr)
        return nullptr;
    auto* dc = new PlatformDc;
    dc->device = device;
    dc->caps = std::move(caps);
    dc->release = std::move(release);
    deviceDcs().insert(dc);
    return dc;
}

QString platformFaceFamily(const QString& face, QFont::StyleHint* hint)
{
    static const QString sans = [] {
        if (qGuiApp == nullptr)
            return QString::fromLatin1("Liberation Sans");
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"Liberation Sans", "DejaVu Sans"}) {
            if (installed.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
                return QString::fromLatin1(name);
        }
        return QString::fromLatin1("Sans Serif");
    }();
    const QString key = face.trimmed().toLower();
    QFont::StyleHint style = QFont::SansSerif;
    QString family;
    if (key.isEmpty() || key == "ms sans serif" || key == "system" || key == "helv" ||
        key == "helvetica" || key == "arial" || key == "ms shell dlg" || key == "ms shell dlg 2" ||
        key == "microsoft sans serif" || key == "tahoma") {
        family = sans;
    } else if (key == "ms serif" || key == "tms rmn" || key == "times new roman") {
        family = QStringLiteral("Liberation Serif");
        style = QFont::Serif;
    } else if (key == "courier" || key == "courier new") {
        family = QStringLiteral("Liberation Mono");
        style = QFont::TypeWriter;
    } else {
        family = face.trimmed();
    }
    if (hint != nullptr)
        *hint = style;
    return family;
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
    return dc != nullptr && (memoryDcs().count(dc) != 0 || surfaceDcs().count(dc) != 0 ||
                             deviceDcs().count(dc) != 0);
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
    return static_cast<int>(liveObjects().size() + memoryDcs().size() + deviceDcs().size());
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
    case PlatformGdiObject::Pen: {
        PlatformGdiObject* previous = dc->pen ? dc->pen : stockObjects()[BLACK_PEN];
        dc->pen = object;
        return previous;
    }
    }
    return nullptr;
}

int GetClipBox(HDC dc, RECT* box)
{
    if (!platformIsDc(dc) || box == nullptr)
        return 0; // ERROR
    QRect area;
    if (dc->device != nullptr)
        area = QRect(0, 0, dc->device->width(), dc->device->height());
    else
        area = drawableArea(dc).translated(-dc->origin);
    *box = area.isEmpty() ? RECT{0, 0, 0, 0}
                          : RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    return area.isEmpty() ? NULLREGION : SIMPLEREGION;
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop)
{
    if (rop != SRCCOPY || !platformIsDc(destination) || !platformIsDc(source) || width < 0 ||
        height < 0)
        return FALSE;
    if (destination->device != nullptr)
        return StretchBlt(destination, x, y, width, height, source, sourceX, sourceY, width, height,
                          rop);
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

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop)
{
    if (rop != SRCCOPY || !platformIsDc(destination) || !platformIsDc(source) || width < 0 ||
        height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return FALSE;
    if (destination->device != nullptr && pagePainter(destination) == nullptr)
        return FALSE;
    if (source->surface == nullptr || width == 0 || height == 0 || sourceWidth == 0 ||
        sourceHeight == 0)
        return TRUE;
    const QRect from(source->origin + QPoint(sourceX, sourceY), QSize(sourceWidth, sourceHeight));
    const QRect to(destination->origin + QPoint(x, y), QSize(width, height));
    // Where the source has no pixels nothing is drawn: the part of the target that the
    // source's pixels reach, at the same scale.
    const QRect available = from & platformSurfaceRect(*source->surface);
    if (available.isEmpty())
        return TRUE;
    const double scaleX = static_cast<double>(width) / sourceWidth;
    const double scaleY = static_cast<double>(height) / sourceHeight;
    const QRectF target(to.left() + (available.left() - from.left()) * scaleX,
                        to.top() + (available.top() - from.top()) * scaleY,
                        available.width() * scaleX, available.height() * scaleY);
    const QImage piece =
        source->surface->copy(devicePixels(available, source->surface->devicePixelRatio()));
    if (QPainter* painter = pagePainter(destination)) {
        painter->drawImage(target, piece);
        return TRUE;
    }
    const QRect touched = target.toAlignedRect() & drawableArea(destination);
    if (touched.isEmpty())
        return TRUE;
    {
        QPainter painter(destination->surface);
        painter.setClipRect(touched);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, piece);
    }
    reportChange(destination, touched);
    return TRUE;
}

BOOL DeleteDC(HDC dc)
{
    if (dc != nullptr && deviceDcs().count(dc) != 0) {
        deviceDcs().erase(dc);
        if (dc->release)
            dc->release();
        delete dc;
        return TRUE;
    }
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
        if (dc->pen == object)
            dc->pen = nullptr;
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
    if (dc->device != nullptr && pagePainter(dc) == nullptr)
        return FALSE;
    if (textOutHook())
        textOutHook()(dc, x, y, std::string(text ? text : "", static_cast<std::size_t>(length)));
    if (length == 0)
        return TRUE;
    const QString string = QString::fromStdString(AnsiToUtf8(std::string(text, length)));
    if (QPainter* painter = pagePainter(dc)) {
        const QFont font = deviceFont(dc);
        const QFontMetrics metrics(font, dc->device);
        const QPoint topLeft = dc->origin + QPoint(x, y);
        if (dc->bkMode == OPAQUE)
            painter->fillRect(
                QRect(topLeft, QSize(metrics.horizontalAdvance(string), metrics.height())),
                Qt::white);
        painter->setFont(font);
        painter->setPen(Qt::black);
        painter->drawText(topLeft + QPoint(0, metrics.ascent()), string);
        return TRUE;
    }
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
    if (dc->device != nullptr && pagePainter(dc) == nullptr)
        return 0;
    if (brush->nullBrush || rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    if (QPainter* painter = pagePainter(dc)) {
        painter->fillRect(
            QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                .translated(dc->origin),
            brush->color);
        return 1;
    }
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

HFONT CreateFont(int height, int, int, int, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR faceName)
{
    QFont::StyleHint hint = QFont::SansSerif;
    const QString family =
        platformFaceFamily(QString::fromStdString(AnsiToUtf8(faceName ? faceName : "")), &hint);
    QFont font(family);
    font.setStyleHint(hint);
    font.setWeight(weight <= 0 ? QFont::Normal
                               : static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    if (height < 0) {
        font.setPixelSize(std::max(1, -height));
    } else if (height > 0) {
        // The cell (ascent and descent) is to be this high: the em that gives it, from the
        // face's own proportions (without the font database, a sans face's).
        QFont probe(font);
        probe.setPixelSize(1000);
        const double cell = qGuiApp != nullptr ? QFontMetricsF(probe).height() : 1150.0;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * 1000.0 / cell))));
    } else {
        font.setPixelSize(platformSystemFont().pixelSize());
    }
    return platformCreateFont(font);
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style != PS_SOLID && style != PS_NULL)
        return nullptr;
    PlatformGdiObject* pen = newObject(PlatformGdiObject::Pen);
    pen->color = colorOf(color);
    pen->width = std::max(0, width);
    pen->nullPen = style == PS_NULL;
    return pen;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (!platformIsDc(dc))
        return FALSE;
    if (previous != nullptr)
        *previous = POINT{dc->position.x(), dc->position.y()};
    dc->position = QPoint(x, y);
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    if (!platformIsDc(dc) || (dc->device != nullptr && pagePainter(dc) == nullptr))
        return FALSE;
    const QPoint from = dc->origin + dc->position;
    const QPoint to = dc->origin + QPoint(x, y);
    dc->position = QPoint(x, y);
    const PlatformGdiObject* pen = dc->pen ? dc->pen : stockObjects()[BLACK_PEN];
    if (pen->nullPen || from == to)
        return TRUE;
    QPen line(pen->color, pen->width);
    line.setCapStyle(Qt::FlatCap);
    if (QPainter* painter = pagePainter(dc)) {
        painter->setPen(line);
        painter->drawLine(QLineF(from, to));
        return TRUE;
    }
    // One-pixel lines stop a pixel short of their end, as the end point is left out; wider
    // ones end there with a flat end.
    QPoint end = to;
    if (pen->width <= 1) {
        const QPoint step = to - from;
        if (std::abs(step.x()) >= std::abs(step.y()))
            end.rx() -= step.x() > 0 ? 1 : -1;
        else
            end.ry() -= step.y() > 0 ? 1 : -1;
    }
    const int reach = std::max(1, pen->width);
    const QRect touched =
        QRect(from, end).normalized().adjusted(-reach, -reach, reach, reach) & drawableArea(dc);
    if (touched.isEmpty())
        return TRUE;
    {
        QPainter painter(dc->surface);
        painter.setClipRect(touched);
        painter.setPen(pen->width <= 1 ? QPen(pen->color, 0) : line);
        if (pen->width <= 1)
            painter.drawLine(from, end);
        else
            painter.drawLine(QLineF(from, to));
    }
    reportChange(dc, touched);
    return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int length, SIZE* size)
{
    if (!platformIsDc(dc) || size == nullptr || length < 0 || (text == nullptr && length > 0) ||
        qGuiApp == nullptr)
        return FALSE;
    const QFontMetrics metrics = deviceMetrics(dc);
    const QString string =
        QString::fromStdString(AnsiToUtf8(std::string(text ? text : "", length)));
    *size = SIZE{metrics.horizontalAdvance(string), metrics.height()};
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    if (!platformIsDc(dc) || metrics == nullptr || qGuiApp == nullptr)
        return FALSE;
    const QFont font = deviceFont(dc);
    const QFontMetrics m = deviceMetrics(dc);
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = m.height();
    metrics->tmAscent = m.ascent();
    metrics->tmDescent = m.descent();
    metrics->tmInternalLeading = std::max(0, m.height() - font.pixelSize());
    metrics->tmExternalLeading = std::max(0, m.leading());
    metrics->tmAveCharWidth = m.averageCharWidth();
    metrics->tmMaxCharWidth = m.maxWidth();
    metrics->tmWeight = font.weight();
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (!platformIsDc(dc))
        return 0;
    if (dc->device != nullptr)
        return dc->caps ? dc->caps(index) : 0;
    // A display: the surface is the drawing area, at the classic 96 pixels per inch.
    const QRect area = dc->surface ? platformSurfaceRect(*dc->surface) : QRect();
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return area.width();
    case VERTRES: return area.height();
    case HORZSIZE: return static_cast<int>(std::lround(area.width() * 25.4 / 96));
    case VERTSIZE: return static_cast<int>(std::lround(area.height() * 25.4 / 96));
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    }
    return 0;
}
