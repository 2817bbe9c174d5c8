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

} // namespace

BOOL CALLBACK pcSideExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        nameExchangeFields(dialog);
        return startExchange(dialog, pcExchange, PcSideScript);
    case WM_TIMER: tickExchange(dialog, pcExchange, PcSideScript); return FALSE;
    case WM_COMMAND: return endOnButton(dialog, wParam);
    case WM_DESTROY: endOnDestroy(dialog); return FALSE;
    case WM_DRAWITEM:
        drawGaugeRequest(dialog, pcExchange, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    }
    return FALSE;
}

BOOL CALLBACK eibSideExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        nameExchangeFields(dialog);
        return startExchange(dialog, eibExchange, EibSideScript);
    case WM_TIMER: tickExchange(dialog, eibExchange, EibSideScript); return FALSE;
    case WM_COMMAND: return endOnButton(dialog, wParam);
    case WM_DESTROY: endOnDestroy(dialog); return FALSE;
    case WM_DRAWITEM:
        drawGaugeRequest(dialog, eibExchange, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    }
    return FALSE;
}

BOOL CALLBACK eibCheckProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        nameExchangeFields(dialog);
        return startExchange(dialog, eibCheckExchange, EibCheckScript);
    case WM_TIMER: tickExchange(dialog, eibCheckExchange, EibCheckScript); return FALSE;
    case WM_COMMAND: return endOnButton(dialog, wParam);
    case WM_DESTROY: endOnDestroy(dialog); return FALSE;
    case WM_DRAWITEM:
        drawGaugeRequest(dialog, eibCheckExchange, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    }
    return FALSE;
}
