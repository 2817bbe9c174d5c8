// The main window's menu "MYMENU".
#include "platform/windows.h"

namespace
{

const MenuItemTemplate runItems[] = {
    {"&Konfiguration", 2222, nullptr, 0},
    {"&Parameter", 2223, nullptr, 0},
    {"Konfiguration zum TA Trivo21 an der PC-Seite &Senden, Verbindungsaufbau", 2224, nullptr, 0},
    {"TA Trivo21 f. Betrieb an der &EIB-Seite konfigurieren", 2225, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {"&Beenden", 9999, nullptr, 0},
};

const MenuItemTemplate viewItems[] = {
    {"&Grosse Schalter", 2300, nullptr, 0},
    {"&Kleine Schalter", 2301, nullptr, 0},
};

const MenuItemTemplate helpItems[] = {
    {"&Hinweise zur Inbetriebnahme", 2231, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {"&\xDC"
     "ber Trivo21 Konfiguration",
     2230, nullptr, 0},
};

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
const PlatformResources resources(registerAll);

} // namespace
