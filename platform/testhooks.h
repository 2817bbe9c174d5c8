// SPDX-License-Identifier: MIT
// What tests may reach of the platform beyond the program's own calls.
//
//   PlatformInit(argc, argv)            sets up the GUI (offscreen when QT_QPA_PLATFORM says
//                                       so); idempotent
//   PlatformInstance()                  the program instance that WinMain receives
//   PlatformSetMessageBoxHook(hook)     boxes go to the hook instead of the screen; the hook's
//                                       result is MessageBox's result. Empty hook: real boxes
//   PlatformSetDialogHook(hook)         called with each dialog right after WM_INITDIALOG and
//                                       its first showing (modal or modeless)
//   PlatformSetPrintDialogHook(hook)    PrintDlg asks the hook instead of the user: false is
//                                       Cancel; true prints, into the PDF file the hook names
//                                       in *file (UTF-8), else to the default printer
//   PlatformSetSaveFileHook(hook)       GetSaveFileName asks the hook with the proposed name:
//                                       false is Cancel; true chooses *path (UTF-8)
//   PlatformProcessEvents(ms)           runs the event loop for that long (timers fire)
//   PlatformAttachMemoryComm(name, dev) OpenComm(name) reaches dev instead of a tty;
//                                       nullptr detaches
//   PlatformSetCommTap(tap)             called with the bytes of every ReadComm and WriteComm
//                                       that moved some (sent: TRUE for a write), on any port,
//                                       in the order they moved; empty tap: none
//   PlatformTimerTicks()                WM_TIMER messages dispatched so far, of every timer
//   PlatformTickDue()                   while a WM_TIMER is handled: when that tick was due on
//                                       the steady clock; otherwise the clock's epoch
//   PlatformLiveGdiObjects()            bitmaps and DCs created and not yet deleted
//   PlatformBeeps()                     how often MessageBeep sounded the bell so far
//   PlatformSurfacePixel(window, x, y)  0xRRGGBB of the window's or control's surface
//   PlatformSaveScreenshot(window, png) the window as the screen shows it, with its frame
//                                       contents; FALSE on failure
//   PlatformWidget(window)              the Qt widget of a window or control, for Qt Test:
//                                       of a class window its client area, whose window()
//                                       is the frame with the menu bar; nullptr for a
//                                       window that is gone
//   PlatformInstallSessionSignals()     SIGTERM, SIGHUP and SIGINT reach every top-level class
//                                       window as WM_QUERYENDSESSION, then WM_ENDSESSION
//                                       (main() does this before WinMain); idempotent
//   PlatformShutDown()                  deletes every widget and the application (main() does
//                                       this after WinMain), so that the font and window-system
//                                       libraries end clean; every window is gone afterwards
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "platform/comm.h"
#include "platform/types.h"

void PlatformInit(int* argc, char** argv);
HINSTANCE PlatformInstance();

using MessageBoxHook = std::function<int(HWND owner, LPCSTR text, LPCSTR caption, UINT type)>;
void PlatformSetMessageBoxHook(MessageBoxHook hook);

using DialogHook = std::function<void(HWND dialog)>;
void PlatformSetDialogHook(DialogHook hook);

using PrintDialogHook = std::function<bool(HWND owner, std::string* file)>;
void PlatformSetPrintDialogHook(PrintDialogHook hook);
using SaveFileHook =
    std::function<bool(HWND owner, const std::string& proposed, std::string* path)>;
void PlatformSetSaveFileHook(SaveFileHook hook);

void PlatformProcessEvents(int milliseconds);

// A serial device held in memory.
struct MemoryCommDevice {
    std::string received;     // every byte written by the program, in order
    std::deque<char> pending; // bytes waiting to be read by the program
    bool refuseOpen = false;  // as if another program held the port
    bool gone = false;        // unplugged: reads bring nothing
    bool isOpen = false;
    int opens = 0;
    int closes = 0;
    UINT inQueue = 0;
    UINT outQueue = 0;
    DCB state{}; // as last applied with SetCommState
    int stateSets = 0;

    void feed(const std::string& bytes)
    {
        pending.insert(pending.end(), bytes.begin(), bytes.end());
    }
};
void PlatformAttachMemoryComm(LPCSTR name, MemoryCommDevice* device);

using CommTap = std::function<void(bool sent, const char* bytes, std::size_t count)>;
void PlatformSetCommTap(CommTap tap);
unsigned long PlatformTimerTicks();
std::chrono::steady_clock::time_point PlatformTickDue();

int PlatformLiveGdiObjects();
int PlatformBeeps();
// Called with every TextOut (the DC, the position and the Windows-1252 text) before it draws.
using TextOutHook = std::function<void(HDC dc, int x, int y, const std::string& text)>;
void PlatformSetTextOutHook(TextOutHook hook);
DWORD PlatformSurfacePixel(HWND window, int x, int y);
BOOL PlatformSaveScreenshot(HWND window, const char* pngPath);

class QWidget;
QWidget* PlatformWidget(HWND window);
void PlatformInstallSessionSignals();
void PlatformShutDown();
