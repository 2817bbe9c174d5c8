// Start-up for now: a hidden owner window, the settings the exchanges need from the
// profile, then the EIB-side exchange followed by the PC-side exchange that dials it.
#include "platform/entry.h"
#include "platform/windows.h"
#include "settings/current_settings.h"
#include "ui/app.h"

namespace
{

const char section[] = "ZELK_REVUVODI";

LRESULT CALLBACK ownerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    mainWindow = window;
    return DefWindowProc(window, message, wParam, lParam);
}

template <std::size_t Width>
void readText(const char* key, const char* fallback, char (&field)[Width])
{
    GetProfileString(section, key, fallback, field, static_cast<int>(Width));
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR, int)
{
    instanceHandle = instance;
    if (previousInstance == nullptr) {
        WNDCLASS windowClass = {};
        windowClass.lpfnWndProc = ownerWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = "Zelkc2fClass";
        if (RegisterClass(&windowClass) == 0)
            return 0;
    }
    mainWindow =
        CreateWindow("Zelkc2fClass", "ZELK Trivo Konfiguration", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                     CW_USEDEFAULT, 580, 370, nullptr, nullptr, instance, nullptr);
    if (mainWindow == nullptr)
        return 0;

    readText("COM", "", CurrentSettings.portName);
    readText("BAUD", "", CurrentSettings.baudText);
    readText("LOCAL_MSN", "0", CurrentSettings.localMsn);
    readText("ISDN_NR", "", CurrentSettings.dialNumber);

    runEibSideExchange();
    runPcSideExchange();
    DestroyWindow(mainWindow);
    return 0;
}
