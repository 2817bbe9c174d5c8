// The main window: its class, its procedure, and its button bar.
#pragma once

#include "platform/windows.h"

// Command ids of the main window's menu and button bar.
constexpr WPARAM IDM_CONFIG = 2222;
constexpr WPARAM IDM_PARAMS = 2223;
constexpr WPARAM IDM_SEND_PC = 2224;
constexpr WPARAM IDM_SEND_EIB = 2225;
constexpr WPARAM IDM_ABOUT = 2230;
constexpr WPARAM IDM_HELP = 2231;
constexpr WPARAM IDM_BIG_BUTTONS = 2300;
constexpr WPARAM IDM_SMALL_BUTTONS = 2301;
constexpr WPARAM IDM_CHECK_PORT = 8888;
constexpr WPARAM IDM_EXIT = 9999;

extern const char MainClassName[]; // "Zelkc2fClass"
extern const char MainTitle[];     // "ZELK Trivo Konfiguration"

LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

ATOM registerMainClass(HINSTANCE instance);
int createMainWindow(HINSTANCE instance);

// The button bar (drawn by the window itself) and the status line.
extern WORD pressedButton; // 0, or 1, 2, 4 for the button held
extern const char ConfigButtonText[];
extern const char ParamsButtonText[];
extern const char SendButtonText[];

void paintMainWindow();
void pressButtonBar(LPARAM position);
void releaseButtonBar(LPARAM position);
void loseFocus();
