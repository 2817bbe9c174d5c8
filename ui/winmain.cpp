// Program entry: the main window class, the main window, and the message loop.
#include "platform/entry.h"
#include "platform/windows.h"
#include "ui/app.h"
#include "ui/main_window.h"
#include "ui/send_command.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR, int)
{
    instanceHandle = instance;
    if (PlatformSendSide() != 0)
        return runExchangeWithoutWindow(PlatformSendSide());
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
