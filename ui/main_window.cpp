// SPDX-License-Identifier: MIT
// The main window: restores the settings when it is created, saves them when it is
// destroyed, keeps one fixed size, and turns menu commands and the button bar into runs of
// the program's modal dialogs.
#include "ui/main_window.h"

#include "settings/current_settings.h"
#include "settings/profile_store.h"
#include "ui/button_bar.h"
#include "ui/dialog_runners.h"
#include "ui/info_dialogs.h"
#include "ui/program_commands.h"
#include "ui/program_handles.h"

// Commands from the menu, the button bar, the close box and the end of a session meet as
// WM_COMMAND in MAINWNDPROC, where runCommand picks the action. The class has to be registered
// before createMainWindow; settings and menu are then loaded inside CreateWindow, during
// WM_CREATE. The port check is posted instead, so its dialog waits for the message loop. Leaving
// goes through DestroyWindow, whose WM_DESTROY saves the settings and ends the loop.
const char MainClassName[] = "Zelkc2fClass";
const char MainTitle[] = "ZELK Trivo Konfiguration";

// Zeroed, so runProtocolDialog is null and IDM_PROTOCOL does nothing until a runner is put in.
ProgramCommandsRecord ProgramCommands = {};

namespace
{

constexpr int clientWidth = 300;
constexpr int clientHeight = 130;

void checkStyleItems()
{
    HMENU menu = GetMenu(mainWindow);
    bool small = CurrentSettings.displayStyle == 1;
    CheckMenuItem(menu, small ? IDM_SMALL_BUTTONS : IDM_BIG_BUTTONS, MF_CHECKED);
}

void createContents()
{
    loadSettings(mainWindow);
    SetMenu(mainWindow, LoadMenu(instanceHandle, "MyMenu"));
    checkStyleItems();
    PostMessage(mainWindow, WM_COMMAND, IDM_CHECK_PORT, 0);
}

// The frame cannot be dragged to another size: the client area holds the 300 x 130 pixels
// of the drawing.
void fixTrackingSize(MINMAXINFO* limits)
{
    // One frame thickness serves both axes: with a frame of 4 the width is 300 + 2 * 4 = 308.
    // Equal minimum and maximum also cut down the 580 x 370 asked for at creation.
    int frame = GetSystemMetrics(SM_CYFRAME);
    limits->ptMinTrackSize.x = clientWidth + 2 * frame;
    limits->ptMinTrackSize.y =
        clientHeight + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + 2 * frame;
    limits->ptMaxTrackSize = limits->ptMinTrackSize;
}

void chooseStyle(short style, WPARAM checked, WPARAM unchecked)
{
    CurrentSettings.displayStyle = style;
    CheckMenuItem(GetMenu(mainWindow), static_cast<UINT>(checked), MF_CHECKED);
    CheckMenuItem(GetMenu(mainWindow), static_cast<UINT>(unchecked), MF_UNCHECKED);
    repaintMainWindow(TRUE);
}

void checkPort()
{
    loadPortSettings();
    // Asked once: the port is not tested again after the dialog, so cancelling still leads on to
    // the main window.
    if (!portConfigured())
        runInterfaceDialog();
    repaintMainWindow(TRUE);
}

void runCommand(WPARAM command)
{
    switch (command) {
    case IDM_CONFIG: runInterfaceDialog(); break;
    case IDM_PARAMS: runParameterDialog(); break;
    case IDM_SEND_PC: runPcSideExchange(); break;
    case IDM_SEND_EIB: runEibSideExchange(); break;
    case IDM_CHECK_EIB: runEibCheck(); break;
    case IDM_ABOUT: runAboutDialog(); break;
    case IDM_HELP: runHelpDialog(); break;
    case IDM_BIG_BUTTONS: chooseStyle(0, IDM_BIG_BUTTONS, IDM_SMALL_BUTTONS); break;
    case IDM_SMALL_BUTTONS: chooseStyle(1, IDM_SMALL_BUTTONS, IDM_BIG_BUTTONS); break;
    case IDM_CHECK_PORT: checkPort(); break;
    case IDM_EXIT: DestroyWindow(mainWindow); break;
    case IDM_PROTOCOL:
        if (ProgramCommands.runProtocolDialog != nullptr)
            ProgramCommands.runProtocolDialog();
        break;
    }
}

void sendExit()
{
    // Sent, not posted: the window is destroyed and the settings are saved before this returns,
    // and so before WM_QUERYENDSESSION answers TRUE.
    SendMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0);
}

} // namespace

void repaintMainWindow(BOOL erase)
{
    InvalidateRect(mainWindow, nullptr, erase);
    // Sends WM_PAINT past the message queue, so a pressed button shows before the caller goes on.
    UpdateWindow(mainWindow);
}

LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CREATE and others arrive before CreateWindow returns, and their handlers already use the
    // global handle.
    mainWindow = window;
    switch (message) {
    case WM_CREATE: createContents(); return 0;
    case WM_DESTROY:
        saveSettings(window);
        PostQuitMessage(0);
        return 0;
    case WM_GETMINMAXINFO: fixTrackingSize(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_COMMAND: runCommand(wParam); return 0;
    case WM_SYSCOMMAND:
        // Other system commands, such as moving or minimizing, go on to DefWindowProc.
        if (wParam != SC_CLOSE)
            break;
        sendExit();
        return 0;
    case WM_QUERYENDSESSION: sendExit(); return TRUE;
    case WM_PAINT: paintMainWindow(); return 0;
    case WM_LBUTTONDOWN: pressButtonBar(lParam); return 0;
    case WM_LBUTTONUP: releaseButtonBar(lParam); return 0;
    case WM_KILLFOCUS: loseFocus(); return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

ATOM registerMainClass(HINSTANCE instance)
{
    WNDCLASS windowClass = {};
    // CS_OWNDC gives the window a permanent device context, so paintMainWindow can call GetDC
    // without a release. With CS_DBLCLKS the second press of a double click comes as
    // WM_LBUTTONDBLCLK, which has no case here and presses no button.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = MAINWNDPROC;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, "MyIcon");
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = MainClassName;
    return RegisterClass(&windowClass);
}

int createMainWindow(HINSTANCE instance)
{
    // Registered before the window exists so that later dialogs are subclassed; a failed creation
    // takes the registration back.
    Ctl3dRegister(instance);
    Ctl3dAutoSubclass(instance);
    HWND window = CreateWindow(MainClassName, MainTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, 580, 370, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        Ctl3dUnregister(instance);
        return 0;
    }
    UpdateWindow(window);
    return 1;
}
