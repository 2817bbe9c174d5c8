// The two exchange dialog procedures: each starts its exchange at WM_INITDIALOG, advances
// it on every timer tick and draws its gauge.
#include "link/exchange_dialog.h"

#include "link/exchange_scripts.h"
#include "link/progress_gauge.h"

BOOL CALLBACK pcSideExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return startExchange(dialog, pcExchange, PcSideScript);
    case WM_TIMER: tickExchange(dialog, pcExchange, PcSideScript); return FALSE;
    case WM_COMMAND: return endOnButton(dialog, wParam);
    case WM_DRAWITEM:
        drawGaugeRequest(dialog, pcExchange, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    }
    return FALSE;
}

BOOL CALLBACK eibSideExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return startExchange(dialog, eibExchange, EibSideScript);
    case WM_TIMER: tickExchange(dialog, eibExchange, EibSideScript); return FALSE;
    case WM_COMMAND: return endOnButton(dialog, wParam);
    case WM_DRAWITEM:
        drawGaugeRequest(dialog, eibExchange, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    }
    return FALSE;
}
