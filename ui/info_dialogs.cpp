// One procedure serves both info dialogs: it draws the logo into every owner-drawn control
// and ends the dialog on any command, always with result 1.
#include "ui/info_dialogs.h"

#include "ui/app.h"

namespace
{

constexpr int logoButton = 106;
// What a screen reader says for the logo, which shows no text.
const char LogoName[] = "Logo der ZELK GmbH";

void drawLogo(const DRAWITEMSTRUCT* request)
{
    HBITMAP logo = LoadBitmap(instanceHandle, "logo");
    if (logo == nullptr)
        return;
    if ((request->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
        HDC memory = CreateCompatibleDC(request->hDC);
        HGDIOBJ previous = SelectObject(memory, logo);
        if (previous != nullptr) {
            const RECT& item = request->rcItem;
            BitBlt(request->hDC, item.left, item.top, item.right - item.left,
                   item.bottom - item.top, memory, 0, 0, SRCCOPY);
            SelectObject(memory, previous);
        }
        DeleteDC(memory);
    }
    DeleteObject(logo);
}

} // namespace

BOOL CALLBACK infoDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        PlatformSetAccessibleName(GetDlgItem(dialog, logoButton), LogoName);
        return TRUE;
    case WM_COMMAND: EndDialog(dialog, 1); return TRUE;
    case WM_DRAWITEM: drawLogo(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return FALSE;
    }
    return FALSE;
}

void runAboutDialog()
{
    runDialog("About", infoDialogProc);
}

void runHelpDialog()
{
    runDialog("Hilfe", infoDialogProc);
}
