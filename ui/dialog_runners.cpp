// SPDX-License-Identifier: MIT
// Every dialog of the program is modal and owned by the main window; the settings dialogs
// repaint the main window afterwards because they change what it shows.
#include "ui/dialog_runners.h"
#include "link/exchange_dialog.h"
#include "link/exchange_host.h"
#include "ui/interface_dialog.h"
#include "ui/main_window.h"
#include "ui/parameter_dialog.h"
#include "ui/program_handles.h"

void connectExchangeHost()
{
    ExchangeHost.instance = &instanceHandle;
    ExchangeHost.owner = &mainWindow;
    ExchangeHost.offerInterfaceDialog = runInterfaceDialog;
    ExchangeHost.offerParameterDialog = runParameterDialog;
}

void runDialog(LPCSTR templateName, DLGPROC procedure)
{
    DLGPROC instance = MakeProcInstance(procedure, instanceHandle);
    DialogBox(instanceHandle, templateName, mainWindow, instance);
    FreeProcInstance(instance);
}

void runInterfaceDialog()
{
    runDialog("Konfiguration", interfaceDialogProc);
    repaintMainWindow(TRUE);
}

void runParameterDialog()
{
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

void runEibCheck()
{
    runDialog("Send", eibCheckProc);
}
