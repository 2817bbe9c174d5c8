// Every dialog of the program is modal and owned by the main window; the settings dialogs
// repaint the main window afterwards because they change what it shows.
#include "link/exchange_dialog.h"
#include "ui/app.h"
#include "ui/send_command.h"
#include "ui/settings_dialogs.h"

HINSTANCE instanceHandle = nullptr;
HWND mainWindow = nullptr;

void runDialog(LPCSTR templateName, DLGPROC procedure)
{
    DLGPROC instance = MakeProcInstance(procedure, instanceHandle);
    DialogBox(instanceHandle, templateName, mainWindow, instance);
    FreeProcInstance(instance);
}

void repaintMainWindow(BOOL erase)
{
    InvalidateRect(mainWindow, nullptr, erase);
    UpdateWindow(mainWindow);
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
