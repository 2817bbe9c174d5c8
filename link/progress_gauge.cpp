#include "link/progress_gauge.h"

#include "ui/app.h"

namespace
{

const char missingBitmapText[] = "no bm";

void copyCells(const DRAWITEMSTRUCT* request, HDC memory, int& index, int last)
{
    const RECT& item = request->rcItem;
    for (; index <= last; ++index)
        BitBlt(request->hDC, item.left + GaugeCellWidth * index, item.top, item.right - item.left,
               item.bottom - item.top, memory, 0, 0, SRCCOPY);
}

} // namespace

GaugeLook gaugeLookFor(short value)
{
    if (value < -100)
        return {"k4", 100 / 5 + 1};
    if (value <= -2)
        return {"k3", 100 / 5 + 1};
    return {"k2", value / 5 + 1};
}

short gaugeValueFor(const AtExchange& exchange)
{
    return isDialling(exchange) ? static_cast<short>(exchange.gaugeCount / 2) : exchange.gaugeCount;
}

void drawGaugeRequest(HWND dialog, AtExchange& exchange, const DRAWITEMSTRUCT* request)
{
    short value = gaugeValueFor(exchange);
    // Every draw request advances the gauge, whatever caused it. It stops at the top rather
    // than wrap round to a value that would read as the green success bar.
    if (exchange.gaugeCount < 0x7FFF)
        ++exchange.gaugeCount;
    drawProgressGauge(dialog, request, value);
}

void drawProgressGauge(HWND dialog, const DRAWITEMSTRUCT* request, short value)
{
    if (request->CtlType != ODT_BUTTON)
        return;
    GaugeLook look = gaugeLookFor(value);
    HBITMAP tile = LoadBitmap(instanceHandle, look.tile);
    if (tile == nullptr) {
        MessageBox(dialog, missingBitmapText, "", MB_OK);
        return;
    }
    if ((request->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) {
        DeleteObject(tile); // a focus change alone draws nothing
        return;
    }
    // A screen reader reads the gauge as the cells it shows coloured.
    PlatformSetProgressValue(request->hwndItem, look.coloured, GaugeCells);
    HDC memory = CreateCompatibleDC(request->hDC);
    if (memory == nullptr) {
        DeleteObject(tile);
        return;
    }
    int index = 0;
    HGDIOBJ previous = SelectObject(memory, tile);
    if (previous != nullptr) {
        // Each copy spans the whole item; the next cell, 16 pixels on, overdraws the rest.
        copyCells(request, memory, index, look.coloured - 1);
        SelectObject(memory, previous);
    }
    DeleteObject(tile);

    HBITMAP empty = LoadBitmap(instanceHandle, "k1");
    if (empty != nullptr) {
        previous = SelectObject(memory, empty);
        if (previous != nullptr) {
            copyCells(request, memory, index, GaugeCells - 1);
            SelectObject(memory, previous);
        }
        DeleteObject(empty);
    }
    DeleteDC(memory);
}
