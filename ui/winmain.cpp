// SPDX-License-Identifier: MIT
// Program entry: the program-wide handles, the main window class, the main window, and the
// message loop.
#include "platform/entry.h"
#include "platform/windows.h"
#include "ui/dialog_runners.h"
#include "ui/main_window.h"
#include "ui/program_handles.h"

HINSTANCE instanceHandle = nullptr;
HWND mainWindow = nullptr;

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR, int)
{
    instanceHandle = instance;
    connectExchangeHost();
    if (previousInstance == nullptr && registerMainClass(instance) == 0)
        return 0;
    if (createMainWindow(instance) == 0)
        return 0;
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    Ctl3dUnregister(instance);
    return static_cast<int>(message.wParam);
}
