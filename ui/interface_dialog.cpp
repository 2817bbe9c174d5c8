// SPDX-License-Identifier: MIT
// The interface configuration dialog "KONFIGURATION": the COM port, the speed and the
// number of the adapter at the PC. OK stores all three at once.
#include <cstdio>
#include <string>

#include "link/adapter_port.h"
#include "link/draw_bitmap.h"
#include "platform/text.h"
#include "resources/resource_ids.h"
#include "settings/current_settings.h"
#include "settings/profile_store.h"
#include "ui/info_dialogs.h"
#include "ui/interface_dialog.h"
#include "ui/program_handles.h"

namespace
{

using namespace InterfaceControls;

const char* const portNames[] = {"COM1", "COM2", "COM3", "COM4"};
const char speedText[] = "9600";
const char deviceNoneText[] = "kein Ger\xE4t";
const char defaultDeviceText[] = " (Voreinstellung)";
// What a screen reader says for the speed list and the two pictures, which show no text.
const char SpeedListName[] = "Baudrate";
const char SwitchPictureName[] =
    "Acht Schiebeschalter auf rotem Grund, Schalter 4 und 8 in der Gegenstellung";
const char BoxPictureName[] =
    "Drehschalter der Steuer-Box zwischen \"Aus\" und \"Ein\", auf \"Ein\"";

BOOL openInterfaceDialog(HWND dialog)
{
    for (const char* name : portNames)
        SendDlgItemMessage(dialog, portList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendDlgItemMessage(dialog, portList, LB_SETCURSEL,
                       static_cast<WPARAM>(CurrentSettings.portName[3] - '1'), 0);
    readUnsignedDecimal(CurrentSettings.baudText, &CurrentSettings.baudRate);
    SendDlgItemMessage(dialog, speedList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(speedText));
    if (CurrentSettings.baudRate == 9600)
        SendDlgItemMessage(dialog, speedList, LB_SETCURSEL, 0, 0);
    SendDlgItemMessage(dialog, msnField, EM_LIMITTEXT, sizeof CurrentSettings.localMsn - 1, 0);
    SetDlgItemText(dialog, msnField, CurrentSettings.localMsn);
    EnableControlToolTip(GetDlgItem(dialog, portList));
    PlatformSetAccessibleName(GetDlgItem(dialog, speedList), SpeedListName);
    PlatformSetAccessibleName(GetDlgItem(dialog, switchPicture), SwitchPictureName);
    PlatformSetAccessibleName(GetDlgItem(dialog, boxPicture), BoxPictureName);
    return TRUE;
}

// The COM list's tooltip: the device of the COM name in view, asked when the tip shows, so
// that it follows the list however the user scrolled it.
BOOL nameDeviceInView(HWND dialog, TOOLTIPTEXT* ask)
{
    if (ask->hdr.code != TTN_NEEDTEXT || ask->hdr.idFrom != portList)
        return FALSE;
    LRESULT port = SendDlgItemMessage(dialog, portList, LB_GETTOPINDEX, 0, 0);
    if (port < 0 || port > 3)
        return FALSE;
    char device[256];
    int origin = GetCommDevice(portNames[port], device, sizeof device);
    // The profile's device may hold anything; the tip shows it escaped.
    const std::string shown = EscapeText(device, TEXT_ANSI);
    char tip[4 * sizeof device + 40];
    std::snprintf(tip, sizeof tip, "%s: %s%s", portNames[port],
                  origin == 0 ? deviceNoneText : shown.c_str(),
                  origin == 1 ? defaultDeviceText : "");
    copyField(ask->szText, tip);
    return TRUE;
}

// The item in view is the choice, whether or not the user clicked it.
void confirmInterface(HWND dialog)
{
    LRESULT port = SendDlgItemMessage(dialog, portList, LB_GETTOPINDEX, 0, 0);
    if (port < 0 || port > 3)
        port = 0;
    std::snprintf(CurrentSettings.portName, sizeof CurrentSettings.portName, "COM%d",
                  static_cast<int>(port) + 1);
    copyField(CurrentSettings.baudText, speedText);
    char typed[sizeof CurrentSettings.localMsn];
    GetDlgItemText(dialog, msnField, typed, sizeof typed);
    keepDigits(CurrentSettings.localMsn, sizeof CurrentSettings.localMsn, typed);
    saveInterfaceSettings();
    EndDialog(dialog, IDOK);
}

BOOL interfaceCommand(HWND dialog, WPARAM id)
{
    switch (id) {
    case IDOK: confirmInterface(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case helpButton: runHelpDialog(); return TRUE;
    }
    return FALSE;
}

} // namespace

void keepDigits(char* field, int size, const char* text)
{
    int length = 0;
    for (const char* p = text; *p && length < size - 1; ++p)
        if (*p >= '0' && *p <= '9')
            field[length++] = *p;
    field[length] = '\0';
}

void drawSwitchPicture(HWND dialog, const DRAWITEMSTRUCT* request)
{
    if (request->CtlType != ODT_BUTTON)
        return;
    const char* name = request->CtlID == switchPicture ? "switch" : "box";
    int drawn = drawBitmap(request->hDC, instanceHandle, name, itemPlace(request));
    if (drawn == BitmapMissing)
        MessageBox(dialog, "no bm", "", MB_OK);
    else if (drawn == BitmapNotSelected)
        MessageBox(dialog, "no select", "", MB_OK);
}

BOOL CALLBACK interfaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return openInterfaceDialog(dialog);
    case WM_COMMAND: return interfaceCommand(dialog, wParam);
    case WM_NOTIFY: return nameDeviceInView(dialog, reinterpret_cast<TOOLTIPTEXT*>(lParam));
    case WM_DRAWITEM:
        drawSwitchPicture(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    }
    return FALSE;
}
