// SPDX-License-Identifier: MIT
// Every dialog of the program is modal and owned by the main window; the settings dialogs
// repaint the main window afterwards because they change what it shows.
#include "ui/dialog_runners.h"
#include "link/exchange_dialog.h"
#include "link/exchange_host.h"
#include "link/exchange_record.h"
#include "ui/interface_dialog.h"
#include "ui/main_window.h"
#include "ui/parameter_dialog.h"
#include "ui/program_handles.h"
#include "ui/send_command.h"

namespace
{

void logBegins(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used)
{
    ExchangeLogBegin(exchangeSideName(outcome.side), used.portName, used.baudText);
}

void logNote(const ExchangeOutcome&, LPCSTR text)
{
    ExchangeLogNote(text);
}

void logEnds(const ExchangeOutcome& outcome, const ExchangeSettingsUsed&)
{
    char described[sizeof outcome.endText + sizeof outcome.detail];
    ExchangeLogEnd(describeOutcome(outcome, described, sizeof described));
}

} // namespace

void connectExchangeHost()
{
    ExchangeHost.instance = &instanceHandle;
    ExchangeHost.owner = &mainWindow;
    ExchangeHost.offerInterfaceDialog = runInterfaceDialog;
    ExchangeHost.offerParameterDialog = runParameterDialog;
    ExchangeHost.exchangeBegins = logBegins;
    ExchangeHost.exchangeNoted = logNote;
    ExchangeHost.exchangeEnded = logEnds;
}

void runDialog(LPCSTR templateName, DLGPROC procedure)
{
    DLGPROC instance = MakeProcInstance(procedure, instanceHandle);
    DialogBox(instanceHandle, templateName, mainWindow, instance);
    FreeProcInstance(instance);
}

void runInterfaceDialog()
{
    if (exchangeWithoutWindow()) {
        noteSettingsDialogNotShown(TRUE);
        return;
    }
    runDialog("Konfiguration", interfaceDialogProc);
    repaintMainWindow(TRUE);
}

void runParameterDialog()
{
    if (exchangeWithoutWindow()) {
        noteSettingsDialogNotShown(FALSE);
        return;
    }
    runDialog("Parameter", parameterDialogProc);
    repaintMainWindow(TRUE);
}

void runPcSideExchange()
{
    runDialog("Send", pcSideExchangeProc);
}

void runEibSideExchange()
{
    runDialog("Send", eibSideExchangeProc);
}
