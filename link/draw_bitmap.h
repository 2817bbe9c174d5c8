// SPDX-License-Identifier: MIT
// Drawing a bitmap resource: load it, select it into a memory DC, copy it to the target one
// or more times, and release both. Shared by the exchange dialog's gauge, the settings and
// info dialogs' pictures and the main window's button bar.
#pragma once

#include "platform/windows.h"

// Where the copies go: the first at (x, y), each next one step pixels to its right, each
// width x height pixels (the bitmap's own size when width is 0). copies 0 only loads the
// bitmap, to find out whether it is there.
struct BitmapPlace {
    int x;
    int y;
    int width;
    int height;
    int copies;
    int step;
};

constexpr int BitmapDrawn = 1;        // drawn, or nothing asked
constexpr int BitmapMissing = 0;      // no bitmap of that name
constexpr int BitmapNotSelected = -1; // no memory DC, or the bitmap could not be selected

int drawBitmap(HDC target, HINSTANCE instance, LPCSTR name, const BitmapPlace& place);

// One copy over the whole item of an owner-drawn control; copies 0 when the request asks
// for no picture (a change of focus alone).
BitmapPlace itemPlace(const DRAWITEMSTRUCT* request);
