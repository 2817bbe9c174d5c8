// SPDX-License-Identifier: MIT
// What assistive technology (a screen reader) learns of the windows beyond what their
// controls show. None of these calls changes what is drawn.
//
//   PlatformSetAccessibleName(control, name)   the name a screen reader gives a control whose
//                                      text is not shown (an owner-drawn picture, a field
//                                      without a label); an owner-drawn control so named reads
//                                      as a picture. FALSE for a window that is gone
//   PlatformSetProgressValue(control, value, maximum)  an owner-drawn control that shows
//                                      progress reads as a progress bar at value, kept within
//                                      0..maximum. FALSE for a window that is gone
//   PlatformSetHotRegion(window, id, rect, state)  a button the window paints itself: its
//                                      rectangle in client coordinates and the command it
//                                      sends; HR_PRESSED while it is drawn held. Its name is the
//                                      text of the window's menu item with that command,
//                                      without '&'; pressing it through assistive technology
//                                      posts WM_COMMAND with the id (lParam 0), as a click
//                                      sends it. A null rect takes the region away. FALSE for a
//                                      window that is gone
//
// Controls that show no text of their own and are given no name take the text of the label
// to their left or just above them, else the title of the group box around them.
#pragma once

#include "platform/types.h"

constexpr UINT HR_PRESSED = 0x0001;

BOOL PlatformSetAccessibleName(HWND control, LPCSTR name);
BOOL PlatformSetProgressValue(HWND control, int value, int maximum);
BOOL PlatformSetHotRegion(HWND window, int id, const RECT* rect, UINT state);
