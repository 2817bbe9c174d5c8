// SPDX-License-Identifier: MIT
// The exchange dialog procedures: each starts its exchange at WM_INITDIALOG, advances
// it on every timer tick and draws its gauge.
#include "link/exchange_dialog.h"

#include "link/eib_check.h"
#include "link/exchange_scripts.h"
#include "link/progress_gauge.h"

namespace
{

// What a screen reader says for the fields and the gauge, which have no labels.
const char CommandFieldName[] = "Gesendeter Befehl";
const char ReplyFieldName[] = "Antwort des Trivo21";
const char GaugeName[] = "Fortschritt";
const char StatusFieldName[] = "Meldung";

void nameExchangeFields(HWND dialog)
{
    PlatformSetAccessibleName(GetDlgItem(dialog, CommandField), CommandFieldName);
    PlatformSetAccessibleName(GetDlgItem(dialog, ReplyField), ReplyFieldName);
    PlatformSetAccessibleName(GetDlgItem(dialog, GaugeControl), GaugeName);
    PlatformSetAccessibleName(GetDlgItem(dialog, StatusField), StatusFieldName);
    // The status line is said as it changes, without taking the focus from the button.
    PlatformAnnounceTextChanges(GetDlgItem(dialog, StatusField));
}

// The three exchange dialogs differ only in their exchange and its script.
BOOL exchangeDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                           AtExchange& exchange, const ExchangeScript& script)
{
    switch (message) {
    case WM_INITDIALOG: nameExchangeFields(dialog); return startExchange(dialog, exchange, script);
    case WM_TIMER: tickExchange(dialog, exchange, script); return FALSE;
    case WM_COMMAND: return endOnButton(dialog, wParam);
    case WM_DESTROY: endOnDestroy(dialog); return FALSE;
    case WM_DRAWITEM:
        drawGaugeRequest(dialog, exchange, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    }
    return FALSE;
}

} // namespace

BOOL CALLBACK pcSideExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return exchangeDialogMessage(dialog, message, wParam, lParam, pcExchange, PcSideScript);
}

BOOL CALLBACK eibSideExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return exchangeDialogMessage(dialog, message, wParam, lParam, eibExchange, EibSideScript);
}

BOOL CALLBACK eibCheckProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return exchangeDialogMessage(dialog, message, wParam, lParam, eibCheckExchange, EibCheckScript);
}
