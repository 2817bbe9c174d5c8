// SPDX-License-Identifier: MIT
// One procedure serves both info dialogs: it draws the logo into every owner-drawn control
// and ends the dialog on any command, always with result 1.
#include "ui/info_dialogs.h"

#include "link/draw_bitmap.h"
#include "resources/resource_ids.h"
#include "ui/dialog_runners.h"
#include "ui/program_handles.h"

namespace
{

// What a screen reader says for the logo, which shows no text.
const char LogoName[] = "Logo der ZELK GmbH";

// Whatever control shows the logo is named after it (in the help dialog, none).
void drawLogo(const DRAWITEMSTRUCT* request)
{
    PlatformSetAccessibleName(request->hwndItem, LogoName);
    drawBitmap(request->hDC, instanceHandle, "logo", itemPlace(request));
}

} // namespace

BOOL CALLBACK infoDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return TRUE;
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
