// SPDX-License-Identifier: MIT
// Drawing a bitmap resource in one load-select-copy-release sequence.
#include "link/draw_bitmap.h"

namespace
{

// Paints a named bitmap one or more times: drawBitmap loads it and owns it until the end,
// copyBitmap blits it through a memory DC, and itemPlace turns an owner-draw request into the
// place they take.
int copyBitmap(HDC target, HBITMAP bitmap, const BitmapPlace& place)
{
    int width = place.width;
    int height = place.height;
    // Width 0 asks for the bitmap's own size; the height given is then ignored too.
    if (width == 0) {
        BITMAP size = {};
        GetObject(bitmap, sizeof size, &size);
        width = size.bmWidth;
        height = size.bmHeight;
    }
    HDC memory = CreateCompatibleDC(target);
    if (memory == nullptr)
        return BitmapNotSelected;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (previous == nullptr) {
        DeleteDC(memory);
        return BitmapNotSelected;
    }
    // With x 10, step 12 and copies 3, the left edges are 10, 22 and 34.
    for (int i = 0; i < place.copies; ++i)
        BitBlt(target, place.x + place.step * i, place.y, width, height, memory, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap still selected into a DC, so this must precede the caller's
    // DeleteObject.
    SelectObject(memory, previous);
    DeleteDC(memory);
    return BitmapDrawn;
}

} // namespace

int drawBitmap(HDC target, HINSTANCE instance, LPCSTR name, const BitmapPlace& place)
{
    HBITMAP bitmap = LoadBitmap(instance, name);
    if (bitmap == nullptr)
        return BitmapMissing;
    // A target without pixels (a dialog nobody sees) takes no copy: the bitmap is there, and
    // drawing it would change nothing.
    RECT visible;
    bool nowhere = GetClipBox(target, &visible) == NULLREGION;
    int result = place.copies > 0 && !nowhere ? copyBitmap(target, bitmap, place) : BitmapDrawn;
    DeleteObject(bitmap);
    return result;
}

BitmapPlace itemPlace(const DRAWITEMSTRUCT* request)
{
    const RECT& item = request->rcItem;
    // A request for a focus change alone yields 0 copies, which drawBitmap reports as BitmapDrawn
    // without painting.
    bool picture = (request->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
    return {static_cast<int>(item.left),
            static_cast<int>(item.top),
            static_cast<int>(item.right - item.left),
            static_cast<int>(item.bottom - item.top),
            picture ? 1 : 0,
            0};
}
