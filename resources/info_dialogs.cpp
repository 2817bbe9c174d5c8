// SPDX-License-Identifier: MIT
// The about box "ABOUT" and the commissioning help "HILFE".
#include "platform/windows.h"
#include "resources/resource_ids.h"

namespace
{

// Holds no WS_TABSTOP, so an item that should be reachable with the Tab key has to add it, as OK
// and the logo do.
constexpr DWORD child = WS_CHILD | WS_VISIBLE;
// SS_LEFT breaks lines at blanks within the item's rectangle. A line of text takes about 8 units
// of height, so an item 20 high holds two lines and one 27 high holds three; a longer text needs a
// higher item or its end is cut off.
constexpr DWORD text = WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP;
constexpr DWORD modalFrame = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Each row gives class, text, id, style, then x, y, width and height. The three outer frames lie 2
// units inside one another, so each is 4 narrower and lower than the last: 210 by 90, 206 by 86,
// 202 by 82. The owner-drawn logo and the frames never show their texts "Push" and "Text". Labels
// with id -1 cannot be looked up singly. Letters beyond ASCII are single bytes, such as \xFC for u
// umlaut.
const DialogItemTemplate aboutItems[] = {
    {"BUTTON", "OK", 1, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 152, 76, 57, 14},
    {"STATIC", "", 102, child | SS_BLACKFRAME, 7, 8, 210, 90},
    {"STATIC", "", 103, child | SS_WHITEFRAME, 9, 10, 206, 86},
    {"STATIC", "", 104, child | SS_WHITEFRAME, 11, 12, 202, 82},
    {"STATIC", "", 105, child | SS_BLACKFRAME, 15, 16, 76, 47},
    {"STATIC", "ZELK GmbH, 12345 Musterstadt", -1, child | SS_LEFT | WS_GROUP, 100, 21, 106, 8},
    {"STATIC", "\xA9 1994-1996 ZELK GmbH", -1, child | SS_CENTER | WS_GROUP, 96, 31, 112, 8},
    {"STATIC", "Text", 118, child | SS_BLACKFRAME, 15, 70, 125, 20},
    {"STATIC", "Konfiguration des Trivo21 f\xFCr EIB-Betrieb", 116, child | SS_CENTER, 18, 72, 118,
     16},
    {"STATIC", "Text", 119, child | SS_BLACKFRAME, 94, 16, 115, 31},
    {"BUTTON", "Push", LogoPicture, child | WS_TABSTOP | BS_OWNERDRAW, 16, 17, 74, 45},
    {"STATIC", "", 101, child | SS_BLACKFRAME, 94, 49, 115, 14},
    {"STATIC", "Version 1.3N", 107, child | SS_CENTER | WS_GROUP, 110, 52, 86, 8},
};

// The style has no DS_SETFONT, which goes with the font size 0 and the null face name. The item
// count comes from the array itself, so a row can be added above without touching it.
const DialogTemplate aboutDialog = {
    "ABOUT",
    modalFrame,
    14,
    24,
    223,
    105,
    "Informationen zu Trivo21",
    0,
    nullptr,
    aboutItems,
    sizeof aboutItems / sizeof aboutItems[0],
};

// The rows do not follow the order on screen: the texts come first, then the group boxes 108 to
// 111 around them. The boxes are stacked by hand, 7+31=38, then 41+75=116, then 118+54=172, then
// 174, so a higher box means moving everything below it. Two texts quote entries of the menu
// "MYMENU" and have to change with its captions.
const DialogItemTemplate helpItems[] = {
    {"BUTTON", "OK", 1, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 356, 245, 57, 14},
    {"STATIC",
     "Hier ist die ISDN-Nummer des am PC angeschlossenen Trivo21 einzustellen. Diese Nummer ist "
     "notwendig, damit im Bereitschaftsbetrieb der EIB-Bus-TA den PC anrufen kann.",
     101, text, 22, 17, 365, 20},
    {"STATIC",
     "Hier ist die ISDN-Nummer des am EIB-Bus angeschlossenen Trivo21 einzustellen. Vorwahl und "
     "Teilnehmernummer m\xFCssen getrennt eingegeben werden. Es sind mehrere Konfigurationen "
     "m\xF6glich.",
     102, text, 22, 52, 385, 21},
    {"STATIC",
     "Nehmen Sie nun ein Standard-Modem-Kabel und schliessen Sie damit den Trivo21, der sp\xE4ter "
     "am EIB-Bus angeschlossen wird, an den PC. Nun w\xE4hlen Sie den Men\xFC-Punkt "
     "\"Durchf\xFChren/.. an der EIB-Seite konfigurieren\". Damit wird dieser Trivo21 "
     "konfiguriert.",
     103, text, 22, 129, 379, 27},
    {"STATIC",
     "Mit dem mitgelieferten Kabel kann dieser Trivo21 nun an den EIB-Buskoppler angeschlossen "
     "werden.",
     104, text, 22, 158, 387, 10},
    {"STATIC",
     "Nun schliessen Sie das Standard-Modem-Kabel an den PC, daran die Steuerbox mit der "
     "Schalterstellung \"Ein\" und dahinter den Trivo21, der auch sp\xE4ter am PC angeschlossen "
     "sein wird.",
     105, text, 22, 187, 383, 21},
    {"STATIC",
     "Mit dem Men\xFC-Punkt \"Durchf\xFChren/Konfiguration zum TA ... senden\" wird nun der zweite "
     "Trivo21 konfiguriert und anschliessend wird die Verbindung zum EIB-Bus aufgebaut.",
     106, text, 22, 209, 382, 20},
    {"STATIC",
     "Sobald Sie den Schalter der Steuerbox auf \"Aus\" stellen, wird die Verbindung wieder "
     "unterbrochen.",
     107, text, 22, 242, 206, 20},
    {"BUTTON", "1. Einstellen der Konfiguration der PC-Seite", 108, child | BS_GROUPBOX, 10, 7, 404,
     31},
    {"BUTTON", "2. Parameter-Einstellung f\xFCr die EIB-Seite", 109, child | BS_GROUPBOX, 10, 41,
     404, 75},
    {"BUTTON", "3. Konfigurieren der EIB-Seite", 110, child | BS_GROUPBOX, 10, 118, 404, 54},
    {"BUTTON", "4. Konfigurieren der PC-Seite, Verbindungsaufbau", 111, child | BS_GROUPBOX, 10,
     174, 404, 59},
    {"STATIC",
     "Ist der Trivo21 auf der EIB-Seite an eine Hauszentrale (TVA) angeschlossen, m\xFCssen je "
     "nach Anlage eventuell eine oder zwei Nullen der Wahl vorangestellt werden (nur f\xFCr "
     "Bereitschaftsbetrieb relevant).",
     112, text, 22, 71, 384, 21},
    {"STATIC",
     "Wenn die am Anschluss ausgegebene angerufene Nummer nicht bekannt ist (an TVAs wird oft "
     "nicht die Anschlussnummer, sondern 1 ausgegeben), sollte die MSN abgeschaltet werden.",
     113, text, 22, 92, 378, 17},
};

// DS_SETFONT makes the 8 point Arial count. Dialog units scale with the font, so another font also
// changes where the texts above wrap.
const DialogTemplate helpDialog = {
    "HILFE",
    modalFrame | DS_SETFONT,
    8,
    24,
    421,
    267,
    "Vorgehensweise bei der Inbetriebnahme",
    8,
    "Arial",
    helpItems,
    sizeof helpItems / sizeof helpItems[0],
};

void registerAll()
{
    PlatformRegisterDialog(&aboutDialog);
    PlatformRegisterDialog(&helpDialog);
}
// Built during static initialisation. It stands last so that both templates and their items are
// initialised before it, even if registerAll runs at once.
const PlatformResources resources(registerAll);

} // namespace
