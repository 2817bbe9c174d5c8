// SPDX-License-Identifier: MIT
// The settings dialogs "KONFIGURATION" and "PARAMETER".
#include "platform/windows.h"
#include "resources/resource_ids.h"

namespace
{

constexpr DWORD child = WS_CHILD | WS_VISIBLE;
constexpr DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// ES_AUTOHSCROLL lets the text run on past the visible width, so the template sets no limit on its
// length. The settings record does: localMsn, for one, holds 19 characters and the terminator.
constexpr DWORD field = tab | WS_BORDER | ES_AUTOHSCROLL;
// At 12 to 14 units high such a list shows a single row, and the scroll bar steps through the
// others. There is no LBS_SORT, so rows stay in the order in which they are added.
constexpr DWORD oneItemList = tab | LBS_NOTIFY | WS_BORDER | WS_VSCROLL;
constexpr DWORD modalFrame = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The ids 1 and 2 are IDOK and IDCANCEL, which Enter and Escape send. Ids need to be unique only
// within one dialog: 101 is the port list here and the subscriber field in "PARAMETER". The two
// pictures are owner-drawn buttons without a tab stop. The group boxes keep 4 units between them,
// ending at 32, 85, 152 and 191, with the buttons starting at 195.
const DialogItemTemplate interfaceItems[] = {
    {"EDIT", "", InterfaceControls::msnField, field, 17, 170, 89, 12},
    {"STATIC", "Endauswahlziffer oder Anschlussnummer (ohne Netzgruppe bzw. Vorwahl).", 506,
     child | SS_LEFT, 117, 168, 136, 17},
    {"BUTTON", "Hilfe", InterfaceControls::helpButton, tab | BS_PUSHBUTTON, 7, 195, 40, 14},
    {"BUTTON", "Cancel", 2, tab | BS_PUSHBUTTON, 169, 195, 40, 14},
    {"BUTTON", "OK", 1, tab | BS_DEFPUSHBUTTON, 215, 195, 40, 14},
    {"BUTTON", "Schnittstelle", 301, child | BS_GROUPBOX, 6, 4, 250, 28},
    {"LISTBOX", "", InterfaceControls::portList, oneItemList, 18, 17, 47, 14},
    {"LISTBOX", "", InterfaceControls::speedList, oneItemList, 70, 17, 35, 13},
    {"BUTTON", "Schalterstellungen beider Trivo21", 903, child | BS_GROUPBOX, 6, 36, 250, 49},
    {"BUTTON", "Push", InterfaceControls::switchPicture, child | BS_OWNERDRAW, 17, 51, 89, 23},
    {"BUTTON", "Stellung der Steuer-Box - zwischen PC und Trivo21", 803, child | BS_GROUPBOX, 6, 89,
     250, 63},
    {"BUTTON", "Push", InterfaceControls::boxPicture, child | BS_OWNERDRAW, 17, 108, 89, 27},
    {"STATIC",
     "Wenn die Schalter ver\xE4ndert werden, so muss Trivo21 zur\xFC"
     "ckgesetzt werden (Netzstecker ziehen), damit die \xC4nderung wirksam wird!",
     304, child | SS_LEFT, 118, 46, 135, 33},
    {"STATIC",
     "Die Stellung \"Ein\" erlaubt die Konfiguration und den Betrieb des Trivo21. In der "
     "Stellung \"Aus\" wird eine bestehende Verbindung unterbrochen bzw. der "
     "Bereitschaftsbetrieb beendet.",
     305, child | SS_LEFT, 117, 102, 136, 42},
    {"STATIC", "F\xFCr EIB immer 9600 Baud.", 404, child | SS_LEFT, 118, 18, 132, 8},
    {"BUTTON", "Nummer des am PC angeschlossenen Trivo21", 306, child | BS_GROUPBOX, 6, 156, 250,
     35},
};

const DialogTemplate interfaceDialog = {
    "KONFIGURATION",
    modalFrame | DS_SETFONT,
    11,
    21,
    261,
    216,
    "Konfiguration ",
    8,
    "MS Sans Serif",
    interfaceItems,
    sizeof interfaceItems / sizeof interfaceItems[0],
};

// The order of the rows matters for the radio buttons. WS_GROUP on the first one opens their group
// and WS_GROUP on the MSN check box closes it; a row with WS_GROUP put between them would let two
// be chosen at once. Their ids run from 109 to 111 in the order of zeroPrefixMode, so mode 2,
// "00", matches 109+2=111. The area code comes before the subscriber number in the tab order, as
// in dialNumber.
const DialogItemTemplate parameterItems[] = {
    {"STATIC", "Auflegen (kein Daten-Transfer):", 201, child | SS_RIGHT, 7, 131, 104, 8},
    {"EDIT", "", ParameterControls::areaField, field, 100, 44, 24, 12},
    {"EDIT", "", ParameterControls::subscriberField, field, 100, 58, 82, 12},
    {"LISTBOX", "", ParameterControls::hangUpList, oneItemList, 113, 130, 70, 14},
    {"LISTBOX", "", ParameterControls::standbyList, oneItemList, 113, 144, 70, 12},
    {"STATIC", "Bereitschaft Beenden:", 204, child | SS_RIGHT, 29, 144, 82, 8},
    {"BUTTON", "Bereitschaftsbetrieb", 205, child | BS_GROUPBOX, 5, 92, 184, 67},
    {"BUTTON", "ISDN-Nummer des Trivo21 beim EIB-Bus", 208, child | BS_GROUPBOX, 5, 31, 184, 57},
    {"BUTTON", "L\xF6schen", ParameterControls::deleteButton, tab | BS_PUSHBUTTON, 6, 162, 40, 14},
    {"STATIC", "Netzgruppe bzw. Vorwahl:", 106, child | SS_RIGHT, 9, 46, 87, 8},
    {"STATIC", "Anschluss-Nr. (MSN) :", 107, child | SS_RIGHT, 24, 60, 72, 8},
    {"STATIC", "Name der Konfiguration:", 108, child | SS_LEFT, 6, 4, 82, 8},
    {"BUTTON", "Hilfe", ParameterControls::helpButton, tab | BS_PUSHBUTTON, 54, 162, 40, 14},
    {"BUTTON", "Cancel", 2, tab | BS_PUSHBUTTON, 102, 162, 40, 14},
    {"BUTTON", "OK", 1, tab | BS_DEFPUSHBUTTON, 150, 162, 40, 14},
    {"COMBOBOX", "", ParameterControls::nameBox,
     tab | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL, 5, 15, 184, 144},
    {"BUTTON",
     "bei R\xFC"
     "ckruf:  direkt Anrufernummer w\xE4hlen",
     ParameterControls::firstRadio, tab | WS_GROUP | BS_AUTORADIOBUTTON, 11, 101, 155, 10},
    {"BUTTON",
     "bei R\xFC"
     "ckruf:  0   voranstellen (TrivoEIB an TVA)",
     ParameterControls::middleRadio, child | BS_AUTORADIOBUTTON, 11, 109, 168, 10},
    {"BUTTON",
     "bei R\xFC"
     "ckruf:  00 voranstellen (TrivoEIB an TVA)",
     ParameterControls::lastRadio, child | BS_AUTORADIOBUTTON, 11, 117, 171, 10},
    {"BUTTON", "MSN abschalten (Ger\xE4t an TVA angeschlossen)", ParameterControls::msnOffBox,
     tab | WS_GROUP | BS_AUTOCHECKBOX, 12, 74, 170, 10},
};

// Names no font, unlike "KONFIGURATION", so its units can differ in size from those of that
// dialog, and coordinates cannot simply be carried over from one to the other.
const DialogTemplate parameterDialog = {
    "PARAMETER",
    modalFrame,
    28,
    18,
    194,
    182,
    "Parameter-Einstellungen ",
    0,
    nullptr,
    parameterItems,
    sizeof parameterItems / sizeof parameterItems[0],
};

// Both dialogs go through this one function; a further template in this file needs its own call
// here.
void registerAll()
{
    PlatformRegisterDialog(&interfaceDialog);
    PlatformRegisterDialog(&parameterDialog);
}
// Has to follow both templates, since objects in one file are initialised from top to bottom.
const PlatformResources resources(registerAll);

} // namespace
