// SPDX-License-Identifier: MIT
// The adapter that will sit at the EIB bus coupler: its number and registers, stored in
// the adapter, then the check that it allows the EIB protocol. It never dials.
#include <cstdio>
#include <cstring>

#include "link/exchange_scripts.h"
#include "settings/current_settings.h"

const char EibTitleText[] = "Konfiguration des Trivo21 f. die EIB-Seite";
const char EibStartText[] = "Konfiguration des Trivo21 f. die EIB-Seite  wird gestartet";
const char FirmwareWarningText[] =
    "Die aktuelle Firmware kann keine Nullen voranstellen!\nWenn Sie diese Funktion brauchen, "
    "ist ein Firmware-Upgrade des TrivoEIB notwendig!";
const char WarningCaption[] = "Achtung";
const char EibConfiguredText[] =
    "Trivo21 erfolgreich konfiguriert\r\nTerminaladapter kann jetzt an EIB angeschlossen werden";
const char EibConfiguredPartlyText[] =
    "Trivo21 konfiguriert\r\nTerminaladapter kann jetzt an EIB angeschlossen werden\r\nNicht "
    "alle Einstellungen sind bei dieser Firmware aktiv!";

namespace
{

void prepareEibSide()
{
    CurrentSettings.firmwareLacksZeroPrefix = 0;
}

void composeEibSide(HWND dialog, AtExchange& exchange)
{
    composeEibRegisterCommand(exchange.commandBuffer, sizeof exchange.commandBuffer,
                              CurrentSettings.dialNumber, CurrentSettings.msnOff,
                              CurrentSettings.zeroPrefixMode);
    SetDlgItemText(dialog, StatusField, RegistersText);
    // Only the "210-2" firmware can put zeros before the caller's number. The warning is
    // advice: the command goes out as composed.
    if (CurrentSettings.zeroPrefixMode != 0 && CurrentSettings.firmwareVariant < 2) {
        MessageBox(dialog, FirmwareWarningText, WarningCaption, MB_OK | MB_ICONHAND);
        CurrentSettings.firmwareLacksZeroPrefix = 1;
    }
}

int finishEibSide(HWND dialog, AtExchange& exchange)
{
    endExchange(dialog, exchange,
                CurrentSettings.firmwareLacksZeroPrefix == 1 ? EibConfiguredPartly : EibConfigured);
    return 1;
}

// This side's registers do not come from the set's timers: S27, S28 and S99 are always 0.
void takeEibSettings(ExchangeSettingsUsed& used)
{
    used.s27 = 0;
    used.s28 = 0;
    used.s59 = CurrentSettings.zeroPrefixMode;
    used.s99 = 0;
    used.msnOff = CurrentSettings.msnOff;
}

} // namespace

const char* subscriberPart(const char* dialNumber)
{
    const char* blank = std::strchr(dialNumber, ' ');
    return blank == nullptr ? "" : blank + 1;
}

void composeEibRegisterCommand(char* command, int size, const char* dialNumber, int msnOff,
                               int zeroPrefixMode)
{
    std::snprintf(command, static_cast<std::size_t>(size),
                  "AT$M=%s\nATS27=0S59=%dS28=0S96=32S99=0&w ",
                  msnOff == 1 ? "" : subscriberPart(dialNumber), zeroPrefixMode);
}

// clang-format off
const ExchangeScript EibSideScript = {
    EibSide,       prepareEibSide,  EibTitleText,    EibStartText,          composeEibSide,
    finishEibSide, takeEibSettings, ConfigureAction, ConfigureConversation, ConfigureTurnCount,
    nullptr,       nullptr,         nullptr,         false,
};
// clang-format on
