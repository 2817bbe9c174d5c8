// SPDX-License-Identifier: MIT
// What assistive technology (a screen reader) learns of the windows beyond what their
// controls show. None of these calls changes what is drawn.
//
//   PlatformSetAccessibleName(control, name)   the name a screen reader gives a control whose
//                                      text is not shown (an owner-drawn picture, a field
//                                      without a label); an owner-drawn control so named reads
//                                      as a picture. It replaces the label the dialog gives the
//                                      control (below). FALSE for a window that is gone
//   PlatformSetProgressValue(control, value, maximum)  an owner-drawn control that shows
//                                      progress reads as a progress bar at value, kept within
//                                      0..maximum. FALSE for a window that is gone
//   PlatformSetProgressMeaning(control, text)  what the bar's state means ("läuft"): read as
//                                      its value text and its description. FALSE for a window
//                                      that is gone
//   PlatformSetHotRegion(window, id, rect, state)  a button the window paints itself: its
//                                      rectangle in client coordinates and the command it
//                                      sends; HR_PRESSED while it is drawn held. Its name is the
//                                      text of the window's menu item with that command,
//                                      without '&'; pressing it through assistive technology
//                                      posts WM_COMMAND with the id (lParam 0), as a click
//                                      sends it. A null rect takes the region away. FALSE for a
//                                      window that is gone
//   PlatformSetTextRegion(window, id, rect, text, state)  a text the window paints itself:
//                                      its rectangle in client coordinates and what it says;
//                                      TR_STATUS marks the window's status line. The client
//                                      area is named by its texts (those not empty, in the
//                                      order of their ids, joined by ", "). A null rect takes
//                                      the text away. FALSE for a window that is gone
//   PlatformAnnounce(window, text)     says text to the user at once, as a notification of the
//                                      program, for the window's dialog or top-level window
//                                      (nullptr: the program's active window), without moving
//                                      the focus. It is said once that window is active; what
//                                      the handling of one message announces is said together
//                                      and once, after it; the same text twice in a row is said
//                                      once. A window that is gone by then hands it to its owner.
//                                      FALSE for a window that is gone, or no active window
//   PlatformAnnounceTextChanges(control)  a status field: every new text it is given is
//                                      announced as by PlatformAnnounce. FALSE for a window
//                                      that is gone
//
// What every dialog gives without a call: a control that shows no text of its own is named
// by the static text that ends to its left on its row, else one just above it, else by the
// title of the smallest group box around it, and reads as labelled by that label (which reads
// as the label for it); a radio button is labelled by its group box and says its place in its
// group ("2 von 3"); a static text to the right of a control on its row, that labels nothing,
// is the control's description; frames and empty statics are hidden; a group box that labels
// no control reads as a text. A one-item list box reads as a spin box whose value is the text
// in view. A focused button that is given a new text is announced by it.
#pragma once

#include "platform/types.h"

constexpr UINT HR_PRESSED = 0x0001;
constexpr UINT TR_STATUS = 0x0001;

BOOL PlatformSetAccessibleName(HWND control, LPCSTR name);
BOOL PlatformSetProgressValue(HWND control, int value, int maximum);
BOOL PlatformSetProgressMeaning(HWND control, LPCSTR text);
BOOL PlatformSetHotRegion(HWND window, int id, const RECT* rect, UINT state);
BOOL PlatformSetTextRegion(HWND window, int id, const RECT* rect, LPCSTR text, UINT state);
BOOL PlatformAnnounce(HWND window, LPCSTR text);
BOOL PlatformAnnounceTextChanges(HWND control);
