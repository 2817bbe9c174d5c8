// SPDX-License-Identifier: MIT
// The progress gauge of the exchange dialog: which tile a value shows, and its drawing.
#include "link/progress_gauge.h"

#include <cstring>

#include "link/draw_bitmap.h"
#include "link/exchange_host.h"

namespace
{

const char missingBitmapText[] = "no bm";
// What the bar shows, in words, for a screen reader: the colours say it on the screen.
const char RunningText[] = "l\xE4uft";
const char FailedText[] = "fehlgeschlagen";
const char SucceededText[] = "fertig";

// The cells the gauge shows on its surface after its last drawing.
struct GaugePicture {
    HWND dialog;
    GaugeLook look;
    bool whole; // both runs drew; otherwise the next request draws again
} lastDrawn;

} // namespace

GaugeLook gaugeLookFor(short value)
{
    if (value < -100)
        return {"k4", 100 / 5 + 1, SucceededText};
    if (value <= -2)
        return {"k3", 100 / 5 + 1, FailedText};
    return {"k2", value / 5 + 1, RunningText};
}

short gaugeValueFor(const AtExchange& exchange)
{
    return isDialling(exchange) ? static_cast<short>(exchange.gaugeCount / 2) : exchange.gaugeCount;
}

void drawGaugeRequest(HWND dialog, AtExchange& exchange, const DRAWITEMSTRUCT* request)
{
    short value = gaugeValueFor(exchange);
    advanceGaugeCount(exchange);
    drawProgressGauge(dialog, request, value);
}

void advanceGaugeCount(AtExchange& exchange)
{
    // Every draw request advances the gauge, whatever caused it. It stops at the top rather
    // than wrap round to a value that would read as the green success bar.
    if (exchange.gaugeCount < 0x7FFF)
        ++exchange.gaugeCount;
}

bool gaugeShowsAlready(HWND dialog, const AtExchange& exchange)
{
    GaugeLook next = gaugeLookFor(gaugeValueFor(exchange));
    return lastDrawn.whole && lastDrawn.dialog == dialog &&
           std::strcmp(lastDrawn.look.tile, next.tile) == 0 &&
           lastDrawn.look.coloured == next.coloured;
}

void forgetGaugePicture()
{
    lastDrawn = GaugePicture{};
}

void drawProgressGauge(HWND dialog, const DRAWITEMSTRUCT* request, short value)
{
    if (request->CtlType != ODT_BUTTON)
        return;
    GaugeLook look = gaugeLookFor(value);
    // Each copy spans the whole item; the next cell, 16 pixels on, overdraws the rest. A
    // focus change alone draws nothing (the tile is still looked for).
    BitmapPlace cells = itemPlace(request);
    cells.step = GaugeCellWidth;
    bool picture = cells.copies != 0;
    cells.copies = picture ? look.coloured : 0;
    int drawn = drawBitmap(request->hDC, hostInstance(), look.tile, cells);
    if (drawn == BitmapMissing) {
        lastDrawn = GaugePicture{};
        MessageBox(dialog, missingBitmapText, "", MB_OK);
        return;
    }
    if (!picture)
        return;
    // A screen reader reads the gauge as the share of its cells shown coloured, and what the
    // colour means.
    PlatformSetProgressValue(request->hwndItem, look.coloured, GaugeCells);
    PlatformSetProgressMeaning(request->hwndItem, look.meaning);
    // The empty cells follow the coloured ones; all of them when the tile did not draw.
    int first = drawn == BitmapDrawn ? look.coloured : 0;
    cells.x += GaugeCellWidth * first;
    cells.copies = GaugeCells - first;
    int empty = drawBitmap(request->hDC, hostInstance(), "k1", cells);
    lastDrawn = {dialog, look, drawn == BitmapDrawn && empty == BitmapDrawn};
}
