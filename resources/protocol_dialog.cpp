// SPDX-License-Identifier: MIT
// The protocol dialog "PROTOKOLL": which set's commissioning protocol to print or to save as
// PDF, and every set with its latest outcome.
#include "platform/windows.h"
#include "resources/resource_ids.h"

namespace
{

constexpr DWORD child = WS_CHILD | WS_VISIBLE;
constexpr DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD modalFrame = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Each label stands directly before its control, because its access key moves the focus to the
// next control that can take it: Alt+K reaches the set box. The height of 100 given for the combo
// box includes its dropped-down list. "Schlie\xDF" ends its literal there, since the following e
// would be read as part of the escape.
const DialogItemTemplate protocolItems[] = {
    {"STATIC", "&Konfiguration:", 201, child | SS_LEFT, 7, 9, 58, 8},
    {"COMBOBOX", "", ProtocolControls::setBox,
     tab | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL, 66, 7, 227, 100},
    {"STATIC", "&Letzte Ergebnisse:", 202, child | SS_LEFT, 7, 26, 120, 8},
    {"EDIT", "", ProtocolControls::overviewField,
     tab | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 7, 36,
     286, 82},
    {"BUTTON", "&Drucken...", ProtocolControls::printButton, tab | BS_DEFPUSHBUTTON, 7, 124, 56,
     14},
    {"BUTTON", "Als &PDF speichern...", ProtocolControls::pdfButton, tab | BS_PUSHBUTTON, 68, 124,
     80, 14},
    {"BUTTON",
     "Schlie\xDF"
     "en",
     IDCANCEL, tab | BS_PUSHBUTTON, 237, 124, 56, 14},
};

// The size leaves a margin of 7 units: 7+286=293 of 300 across, 124+14=138 of 145 down.
const DialogTemplate protocolDialog = {
    "PROTOKOLL",
    modalFrame | DS_SETFONT,
    20,
    20,
    300,
    145,
    "Inbetriebnahmeprotokoll",
    8,
    "MS Sans Serif",
    protocolItems,
    sizeof protocolItems / sizeof protocolItems[0],
};

void registerAll()
{
    PlatformRegisterDialog(&protocolDialog);
}
// The only user of registerAll; without this object the template would not be registered.
const PlatformResources resources(registerAll);

} // namespace
