// SPDX-License-Identifier: MIT
// Painting: the persistent surface of every class window and owner-drawn control, what is
// invalid on it, the DCs that draw into it, and how it reaches the screen.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cstdint>

#include "platform/gdi_internal.h"
#include "platform/window_internal.h"

namespace
{

// The class background: a brush, or (as the original desktop allows) a system colour index
// plus one. false when nothing is to be erased.
bool classBackground(const PlatformWindow* window, QColor* colour)
{
    HBRUSH brush = window->windowClass ? window->windowClass->record.hbrBackground : nullptr;
    if (brush == nullptr)
        return false;
    auto index = reinterpret_cast<std::uintptr_t>(brush);
    // A value this small is an index plus one, not a pointer: 16 is index 15 and gives grey 192,
    // 17 gives grey 128, and other small values, such as 6, give white.
    if (index < 0x10000) {
        constexpr std::uintptr_t ButtonFace = 15 + 1;
        constexpr std::uintptr_t ButtonShadow = 16 + 1;
        *colour = index == ButtonFace     ? QColor(192, 192, 192)
                  : index == ButtonShadow ? QColor(128, 128, 128)
                                          : QColor(Qt::white);
        return true;
    }
    return platformBrushColor(brush, colour);
}

// A class window's surface has the pixels of its screen, so that text and pictures drawn
// into it are sharp at any scale. An owner-drawn control only ever shows bitmaps, which the
// screen scales once as well as a surface would.
qreal surfaceRatio(const PlatformWindow* window)
{
    if (window->kind != WindowKind::Class)
        return 1.0;
    if (window->widget)
        return window->widget->devicePixelRatioF();
    // Before a widget is attached the application's ratio stands in; platformResizeSurface remakes
    // the surface if the widget's ratio turns out to differ.
    return qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
}

} // namespace

// Unlike classBackground this has a colour for every window, so it suits filling but cannot tell
// whether the class wants erasing.
QColor platformBackground(const PlatformWindow* window)
{
    QColor colour;
    if (classBackground(window, &colour))
        return colour;
    if (window->kind == WindowKind::Control)
        return QColor(192, 192, 192);
    return Qt::white;
}

void platformResizeSurface(PlatformWindow* window, QSize size, QColor fill)
{
    // An empty size still gets one pixel, since GetDC refuses a null surface and a QPainter cannot
    // draw on one.
    size = size.expandedTo(QSize(1, 1));
    const qreal ratio = surfaceRatio(window);
    // The ratio is compared as well as the size: a window moved to a screen of another scale needs
    // a new surface at the same size.
    if (platformSurfaceRect(window->surface).size() == size &&
        window->surface.devicePixelRatio() == ratio)
        return;
    // The size is in logical units, the image in pixels: 100 x 50 at ratio 1.5 makes 150 x 75.
    QImage grown(QSizeF(QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    grown.setDevicePixelRatio(ratio);
    grown.fill(fill);
    QRect kept;
    if (!window->surface.isNull()) {
        QPainter painter(&grown);
        // What was drawn stays at the top left, scaled if the ratio changed; only the area beyond
        // it shows the fill.
        painter.drawImage(0, 0, window->surface);
        kept = platformSurfaceRect(window->surface);
    }
    window->surface = std::move(grown);
    const QRect area = platformSurfaceRect(window->surface);
    // The window's own DC lives on across the resize, so its clip has to follow the new bounds.
    if (window->ownDc != nullptr)
        window->ownDc->clip = area;
    if (window->kind != WindowKind::Class)
        return;
    UINT classStyle = window->windowClass ? window->windowClass->record.style : 0;
    if (kept.isNull() || (classStyle & (CS_HREDRAW | CS_VREDRAW)))
        window->invalid = area;
    else if (kept != area)
        window->invalid |= area;
    window->erase = true;
}

void platformPaintNow(PlatformWindow* window)
{
    // A hidden window keeps its invalid area, so that takePaint finds it once the window is
    // visible.
    if (window == nullptr || !window->alive || window->invalid.isEmpty() || !window->widget ||
        !window->widget->isVisible())
        return;
    if (window->kind == WindowKind::Class) {
        SendMessage(window, WM_PAINT, 0, 0);
    } else if (window->control == ControlKind::OwnerDraw) {
        platformSendDrawItem(window, ODA_DRAWENTIRE);
    }
    // A procedure that did not validate is not asked again and again.
    window->invalid = QRect();
    window->erase = false;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->kind != WindowKind::Class || paint == nullptr)
        return nullptr;
    bool erased = false;
    // The erasing comes before the area is reset below, because platformEraseInvalid reads it from
    // the window.
    if (window->erase && !window->invalid.isEmpty())
        erased = platformEraseInvalid(window);
    // The program is asked to erase only where the class had no background to do it with.
    paint->fErase = window->erase && !erased;
    QRect area = window->invalid.isEmpty() ? QRect() : window->invalid;
    // RECT excludes its right and bottom edges: left 10 and width 10 give right 20. With nothing
    // invalid all four are zero.
    paint->rcPaint =
        RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    window->invalid = QRect();
    window->erase = false;
    // The background was painted straight into the surface, not through the DC, so the widget has
    // to be told to show it.
    if (erased && window->widget)
        window->widget->update(area);
    HDC dc = window->ownDc;
    if (dc == nullptr) {
        // The DC's callback may run after the widget is gone; the QPointer then reads null.
        QPointer<QWidget> widget = window->widget;
        dc = platformSurfaceDc(&window->surface, area, QPoint(0, 0), [widget](const QRect& r) {
            if (widget)
                widget->update(r);
        });
    } else {
        // The own DC is narrowed to the invalid area only until EndPaint gives it the whole
        // surface again.
        dc->clip = area;
    }
    paint->hdc = dc;
    return dc;
}

void EndPaint(HWND handle, const PAINTSTRUCT* paint)
{
    if (paint == nullptr || paint->hdc == nullptr)
        return;
    PlatformWindow* window = platformLive(handle);
    if (window != nullptr && paint->hdc == window->ownDc) {
        window->ownDc->clip = platformSurfaceRect(window->surface);
        return;
    }
    if (window == nullptr && handle != nullptr) {
        // The window went while it painted: its own DC was freed with it.
        for (PlatformWindow* other : platformLiveWindows()) {
            if (other->ownDc == paint->hdc)
                return;
        }
    }
    platformFreeSurfaceDc(paint->hdc);
}

HDC GetDC(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->surface.isNull())
        return nullptr;
    // The own DC is shared by every caller, so ReleaseDC leaves it alone; other DCs are made per
    // call and freed there.
    if (window->ownDc != nullptr)
        return window->ownDc;
    QPointer<QWidget> widget = window->widget;
    return platformSurfaceDc(&window->surface, platformSurfaceRect(window->surface), QPoint(0, 0),
                             [widget](const QRect& r) {
                                 if (widget)
                                     widget->update(r);
                             });
}

int ReleaseDC(HWND handle, HDC dc)
{
    if (dc == nullptr)
        return 0;
    PlatformWindow* window = platformLive(handle);
    if (window != nullptr && window->ownDc == dc)
        return 1;
    platformFreeSurfaceDc(dc);
    return 1;
}

bool platformEraseInvalid(PlatformWindow* window)
{
    QColor colour;
    if (!classBackground(window, &colour))
        return false;
    QPainter painter(&window->surface);
    painter.fillRect(window->invalid, colour);
    return true;
}

void platformShowSurface(PlatformWindow* window, QWidget* widget, const QRect& area)
{
    // The surface may hold more pixels than the window (a screen at 200 %).
    const qreal ratio = window->surface.devicePixelRatio();
    QPainter painter(widget);
    // The source rectangle counts image pixels: at ratio 2, an area of 100 x 50 at (10, 20) reads
    // 200 x 100 at (20, 40).
    painter.drawImage(QRectF(area), window->surface,
                      QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

BOOL UpdateWindow(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr)
        return FALSE;
    // This paints at once, without waiting for takePaint to hand out a WM_PAINT.
    platformPaintNow(window);
    return TRUE;
}

void InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget)
        return;
    QRect client = window->widget->rect();
    // QRect's corners are inclusive, hence the minus one: left 0 and right 10 give a width of 10.
    QRect area =
        rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                   .intersected(client)
             : client;
    if (window->kind == WindowKind::Class || window->control == ControlKind::OwnerDraw) {
        // platformPaintNow has such a control drawn entire, so a part of it is never invalid
        // alone.
        if (window->control == ControlKind::OwnerDraw)
            area = client;
        if (area.isEmpty())
            return;
        // The union is a bounding rectangle: 10 x 10 areas at (0, 0) and (90, 90) make 100 x 100
        // invalid.
        window->invalid |= area;
        // Once asked for, erasing stays due until the next painting; a later call without it does
        // not cancel it.
        window->erase = window->erase || erase;
        return;
    }
    window->widget->update(area);
}
