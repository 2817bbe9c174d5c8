// SPDX-License-Identifier: MIT
// The progress gauge of the exchange dialog: 22 bitmap cells of 16 pixels.
#pragma once

#include "link/at_exchange.h"

constexpr int GaugeCells = 22;
constexpr int GaugeCellWidth = 16;

// Which tile a gauge value shows, and up to which cell index (exclusive) it is coloured.
struct GaugeLook {
    LPCSTR tile;    // "k2" progress, "k3" failure, "k4" success
    int coloured;   // cells 0 .. coloured-1 show the tile, the rest up to 21 the empty "k1"
    LPCSTR meaning; // what a screen reader says the bar shows: "läuft", "fehlgeschlagen", "fertig"
};

GaugeLook gaugeLookFor(short value);

// The value handed to the drawing: half the count while dialling.
short gaugeValueFor(const AtExchange& exchange);

// WM_DRAWITEM of the gauge: takes the value, advances gaugeCount and draws.
void drawGaugeRequest(HWND dialog, AtExchange& exchange, const DRAWITEMSTRUCT* request);
// What every draw request does to the count, also when a redraw is spared (redrawGauge).
void advanceGaugeCount(AtExchange& exchange);

void drawProgressGauge(HWND dialog, const DRAWITEMSTRUCT* request, short value);

// True when the gauge of dialog shows the very cells that a draw request would draw now: those
// of its last complete drawing, as long as no draw since failed. forgetGaugePicture, at the
// start of an exchange, makes the next request draw.
bool gaugeShowsAlready(HWND dialog, const AtExchange& exchange);
void forgetGaugePicture();
