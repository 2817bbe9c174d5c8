// SPDX-License-Identifier: MIT
// The main window's menu "MYMENU".
#include "platform/windows.h"
#include "resources/resource_ids.h"

namespace
{

// A row with null text and id 0 is a separator. The letters after & are all different within this
// menu: K, P, S, E, B, T and O. "pr\xFC" and "fen" are separate literals because a hex escape
// takes every hex digit that follows, and f is one.
const MenuItemTemplate runItems[] = {
    {"&Konfiguration", IDM_CONFIG, nullptr, 0},
    {"&Parameter", IDM_PARAMS, nullptr, 0},
    {"Konfiguration zum TA Trivo21 an der PC-Seite &Senden, Verbindungsaufbau", IDM_SEND_PC,
     nullptr, 0},
    {"TA Trivo21 f. Betrieb an der &EIB-Seite konfigurieren", IDM_SEND_EIB, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {"&Beenden", IDM_EXIT, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {"&Trivo21 pr\xFC"
     "fen (EIB-Seite)",
     IDM_CHECK_EIB, nullptr, 0},
    {"Pr&otokoll...", IDM_PROTOCOL, nullptr, 0},
};

const MenuItemTemplate viewItems[] = {
    {"&Grosse Schalter", IDM_BIG_BUTTONS, nullptr, 0},
    {"&Kleine Schalter", IDM_SMALL_BUTTONS, nullptr, 0},
};

const MenuItemTemplate helpItems[] = {
    {"&Hinweise zur Inbetriebnahme", IDM_HELP, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {"&\xDC"
     "ber Trivo21 Konfiguration",
     IDM_ABOUT, nullptr, 0},
};

// The titles carry id 0, since they open a submenu and send no command of their own.
const MenuItemTemplate bar[] = {
    {"&Durchf\xFChren", 0, runItems, sizeof runItems / sizeof runItems[0]},
    {"&Ansicht", 0, viewItems, sizeof viewItems / sizeof viewItems[0]},
    {"&?", 0, helpItems, sizeof helpItems / sizeof helpItems[0]},
};

const MenuTemplate mainMenu = {"MYMENU", bar, sizeof bar / sizeof bar[0]};

void registerAll()
{
    PlatformRegisterMenu(&mainMenu);
}
// Keep this below the tables, which registerAll hands over by address.
const PlatformResources resources(registerAll);

} // namespace
