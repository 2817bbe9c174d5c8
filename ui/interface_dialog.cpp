// The interface configuration dialog "KONFIGURATION": the COM port, the speed and the
// number of the adapter at the PC. OK stores all three at once.
#include <cstdio>

#include "link/adapter_port.h"
#include "settings/current_settings.h"
#include "settings/profile_store.h"
#include "ui/app.h"
#include "ui/info_dialogs.h"
#include "ui/settings_dialogs.h"

namespace
{

constexpr int portList = 101;
constexpr int speedList = 102;
constexpr int msnField = 103;
constexpr int helpButton = 3;
constexpr int switchPicture = 888;
constexpr int boxPicture = 889;

const char* const portNames[] = {"COM1", "COM2", "COM3", "COM4"};
const char speedText[] = "9600";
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
    PlatformSetAccessibleName(GetDlgItem(dialog, speedList), SpeedListName);
    PlatformSetAccessibleName(GetDlgItem(dialog, switchPicture), SwitchPictureName);
    PlatformSetAccessibleName(GetDlgItem(dialog, boxPicture), BoxPictureName);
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
    HBITMAP picture =
        LoadBitmap(instanceHandle, request->CtlID == switchPicture ? "switch" : "box");
    if (picture == nullptr) {
        MessageBox(dialog, "no bm", "", MB_OK);
        return;
    }
    if ((request->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
        HDC memory = CreateCompatibleDC(request->hDC);
        HGDIOBJ previous = SelectObject(memory, picture);
        if (previous == nullptr) {
            MessageBox(dialog, "no select", "", MB_OK);
        } else {
            const RECT& item = request->rcItem;
            BitBlt(request->hDC, item.left, item.top, item.right - item.left,
                   item.bottom - item.top, memory, 0, 0, SRCCOPY);
            SelectObject(memory, previous);
        }
        DeleteDC(memory);
    }
    DeleteObject(picture);
}

BOOL CALLBACK interfaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return openInterfaceDialog(dialog);
    case WM_COMMAND: return interfaceCommand(dialog, wParam);
    case WM_DRAWITEM:
        drawSwitchPicture(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    }
    return FALSE;
}
