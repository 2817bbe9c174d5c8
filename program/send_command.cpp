// SPDX-License-Identifier: MIT
// One exchange without a window: the SEND dialog's own procedure and engine run on the
// platform's offscreen screen, and what the user would read in it is printed instead.
#include "program/send_command.h"

#include <cstdio>
#include <cstring>

#include "link/exchange_dialog.h"
#include "link/exchange_host.h"
#include "link/exchange_record.h"
#include "link/exchange_scripts.h"
#include "platform/entry.h"
#include "platform/text.h"
#include "settings/current_settings.h"
#include "settings/profile_store.h"
#include "ui/dialog_runners.h"
#include "ui/program_handles.h"

namespace
{

const char notConfiguredText[] = "COM oder BAUD fehlt im Profil";
const char signalText[] = "beendet durch Signal %d";

struct WindowlessRun {
    DLGPROC side;
    char shown[256]; // the status text printed last
    bool begun;      // the dialog has started its exchange (and so its record)
    bool ended;      // the exchange came to one of its ends
    int status;      // the exit status
} run;

// A status text may hold several lines ("\r\n"); each is a line of its own on stdout.
void printText(const char* shown)
{
    char text[sizeof run.shown];
    copyField(text, shown);
    if (text[0] == '\0' || std::strcmp(text, run.shown) == 0)
        return;
    copyField(run.shown, text);
    for (char* line = text; line != nullptr;) {
        char* next = std::strstr(line, "\r\n");
        if (next != nullptr) {
            *next = '\0';
            next += 2;
        }
        std::printf("%s\n", AnsiToUtf8(line).c_str());
        line = next;
    }
    std::fflush(stdout);
}

void printStatus(HWND dialog)
{
    char text[sizeof run.shown];
    GetDlgItemText(dialog, StatusField, text, sizeof text);
    printText(text);
}

int exitStatusFor(const ExchangeOutcome& outcome)
{
    switch (outcome.kind) {
    case EibConfigured:
    case EibConfiguredPartly:
    case Connected:
    case CheckMatches: return 0;
    case PortNotOpened:
    case PortNotConfigured:
    case NumberMissing:
    case OutcomeRunning: return 2;
    case Cancelled: return PlatformEndingSignal() != 0 ? 128 + PlatformEndingSignal() : 1;
    }
    return 1;
}

// The exchange has ended when its record has: the end text is printed last, and the button,
// where the dialog still waits for it, is pressed at once, which closes the port and ends the
// dialog as the user's press would.
bool finishIfEnded(HWND dialog)
{
    if (run.ended || !run.begun || exchangeRecordOpen())
        return run.ended;
    run.ended = true;
    run.status = exitStatusFor(CurrentOutcome);
    printText(CurrentOutcome.endText);
    // An end text is shown by a dialog that waits for its button; one that never started, or
    // was cancelled, has ended already.
    if (CurrentOutcome.endText[0] != '\0')
        run.side(dialog, WM_COMMAND, ExchangeButton, 0);
    return true;
}

void endOnSignal(HWND dialog)
{
    char note[40];
    std::snprintf(note, sizeof note, signalText, PlatformEndingSignal());
    noteExchangeRecord(note);
    run.side(dialog, WM_COMMAND, IDCANCEL, 0);
    finishIfEnded(dialog);
}

BOOL CALLBACK windowlessExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ENDSESSION: endOnSignal(dialog); return TRUE;
    // A message box is up: what the dialog shows behind it comes first.
    case WM_ENTERIDLE: printStatus(dialog); return FALSE;
    }
    BOOL result = run.side(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG)
        run.begun = true;
    if ((message == WM_INITDIALOG || message == WM_TIMER) && !finishIfEnded(dialog))
        printStatus(dialog);
    return result;
}

// Instead of the settings dialogs that an exchange which cannot start offers, the reason on
// stderr. A port that does not open has said why already, on stderr and in the box's lines.
void sayPortNotConfigured()
{
    if (!portConfigured())
        ReportProblem(notConfiguredText);
}

void sayNumberMissing()
{
    if (missingNumberText() != nullptr)
        ReportProblem(missingNumberText());
}

int runWithoutWindow(DLGPROC procedure, int waitSeconds)
{
    loadSettings(mainWindow);
    loadPortSettings();
    run = WindowlessRun{};
    run.side = procedure;
    run.status = 2; // until the exchange has come to an end
    ExchangeHostRecord window = ExchangeHost;
    ExchangeHost.offerInterfaceDialog = sayPortNotConfigured;
    ExchangeHost.offerParameterDialog = sayNumberMissing;
    ExchangeHost.overallLimit = static_cast<DWORD>(waitSeconds) * 1000;
    runDialog("Send", windowlessExchangeProc);
    ExchangeHost = window;
    return run.status;
}

} // namespace

int runExchangeWithoutWindow(int side, int waitSeconds)
{
    return runWithoutWindow(side == PcSide ? pcSideExchangeProc : eibSideExchangeProc, waitSeconds);
}

int runCheckWithoutWindow(int waitSeconds)
{
    return runWithoutWindow(eibCheckProc, waitSeconds);
}
