// SPDX-License-Identifier: MIT
// Every dialog of the program is modal and owned by the main window; the settings dialogs
// repaint the main window afterwards because they change what it shows.
#include "ui/dialog_runners.h"
#include "link/exchange_dialog.h"
#include "ui/interface_dialog.h"
#include "ui/main_window.h"
#include "ui/parameter_dialog.h"
#include "ui/program_handles.h"
#include "ui/send_command.h"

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
