// SPDX-License-Identifier: MIT
// The adapter that stays at the PC: its own number and timers, then it dials the EIB side.
#include <cstdio>
#include <cstring>

#include "link/exchange_scripts.h"
#include "settings/current_settings.h"

const char PcStartText[] = "Konfiguration des Trivo21 wird gestartet";
const char DiallingText[] = "Trivo21 erfolgreich konfiguriert\r\nVerbindung wird hergestellt";

namespace
{

void preparePcSide() {}

void composePcSide(HWND dialog, AtExchange& exchange)
{
    composePcRegisterCommand(exchange.commandBuffer, sizeof exchange.commandBuffer,
                             CurrentSettings.localMsn, CurrentSettings.s27Value,
                             CurrentSettings.s28Value);
    SetDlgItemText(dialog, StatusField, RegistersText);
}

int startDialling(HWND dialog, AtExchange& exchange)
{
    SetDlgItemText(dialog, StatusField, DiallingText);
    ShowWindow(GetDlgItem(dialog, StatusField), SW_SHOW);
    std::snprintf(exchange.commandBuffer, sizeof exchange.commandBuffer, "ATD%s",
                  CurrentSettings.dialNumber);
    SetDlgItemText(dialog, CommandField, exchange.commandBuffer);
    exchange.sendIndex = 0;
    exchange.lineBuffer[0] = '\0';
    exchange.phase = SendPhase;
    exchange.idleLimit = DialIdleLimit;
    // The gauge starts again, at half speed while dialling.
    exchange.gaugeCount = 10;
    return 0;
}

void takePcSettings(ExchangeSettingsUsed& used)
{
    used.s27 = CurrentSettings.s27Value;
    used.s28 = CurrentSettings.s28Value;
    used.s99 = static_cast<short>(endSelectionDigit(CurrentSettings.localMsn));
}

} // namespace

// A single character is an end-selection digit and goes to S99; a longer number is the
// adapter's own subscriber number.
void composePcRegisterCommand(char* command, int size, const char* localMsn, int s27Value,
                              int s28Value)
{
    const char* number = std::strlen(localMsn) == 1 ? "" : localMsn;
    std::snprintf(command, static_cast<std::size_t>(size), "AT$M=%s\nATS27=%dS28=%dS96=32S99=%d ",
                  number, s27Value, s28Value, endSelectionDigit(localMsn));
}

int endSelectionDigit(const char* localMsn)
{
    return std::strlen(localMsn) == 1 ? localMsn[0] - '0' : 0;
}

// clang-format off
const ExchangeScript PcSideScript = {
    PcSide,        preparePcSide,  nullptr,         PcStartText,           composePcSide,
    startDialling, takePcSettings, ConfigureAction, ConfigureConversation, ConfigureTurnCount,
    nullptr,       nullptr,        nullptr,         false,
};
// clang-format on
