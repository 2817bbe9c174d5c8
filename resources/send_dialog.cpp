// SPDX-License-Identifier: MIT
// The exchange dialog "SEND".
#include "platform/windows.h"
#include "resources/resource_ids.h"

namespace
{

// Unlike its namesakes in the other dialogs, this one includes WS_TABSTOP, so even the gauge is a
// tab stop.
constexpr DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// ExchangeButton has id 1, the value of IDOK, although it reads "Abbrechen". Enter therefore
// presses it, while Escape arrives as IDCANCEL, 2, an id that no control here has.
const DialogItemTemplate items[] = {
    {"BUTTON", "Abbrechen", ExchangeButton, child | BS_DEFPUSHBUTTON, 155, 108, 40, 14},
    {"EDIT", "", CommandField, child | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 7, 10, 190, 12},
    {"EDIT", "", ReplyField, child | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 7, 25, 190, 12},
    {"BUTTON", "Push", GaugeControl, child | BS_OWNERDRAW, 7, 45, 190, 22},
    {"EDIT", "", StatusField, child | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 7,
     76, 190, 30},
};

const DialogTemplate sendDialog = {
    "SEND",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    14,
    24,
    203,
    129,
    "Senden zum Trivo21",
    8,
    "MS Sans Serif",
    items,
    sizeof items / sizeof items[0],
};

void registerAll()
{
    PlatformRegisterDialog(&sendDialog);
}
const PlatformResources resources(registerAll);

} // namespace
