// SPDX-License-Identifier: MIT
// The main window's drawing: three picture buttons that the window paints itself, the
// status panel, and in the small style the current settings as text.
#include <cstdio>
#include <cstring>

#include "link/draw_bitmap.h"
#include "settings/current_settings.h"
#include "ui/button_bar.h"
#include "ui/main_window.h"
#include "ui/program_handles.h"

WORD pressedButton = 0;
const char ConfigButtonText[] = "Konfiguration von Schnittstelle und ISDN";
const char ParamsButtonText[] = "Einstellung der Parameter";
const char SendButtonText[] = "Konfigurieren und Verbindung aufbauen";

namespace
{

struct BarButton {
    WORD bit;
    WPARAM command;
    const char* statusText;
    const char* largePicture;
    const char* largeHeld;
    const char* smallPicture;
    const char* smallHeld;
};

const BarButton buttons[3] = {
    {1, IDM_CONFIG, ConfigButtonText, "config", "config1", "kcon", "kcon1"},
    {2, IDM_PARAMS, ParamsButtonText, "params", "params1", "kpar", "kpar1"},
    {4, IDM_SEND_PC, SendButtonText, "send", "send1", "ksen", "ksen1"},
};

bool largeStyle()
{
    return CurrentSettings.displayStyle == 0;
}
int buttonSize()
{
    return largeStyle() ? 100 : 36;
}

// The button whose column holds x in the button row, or -1.
int buttonAt(LPARAM position)
{
    int x = LOWORD(static_cast<std::uintptr_t>(position));
    int y = HIWORD(static_cast<std::uintptr_t>(position));
    int size = buttonSize();
    if (y >= size || x >= 3 * size)
        return -1;
    return x / size;
}

const char* heldText()
{
    for (const BarButton& button : buttons)
        if (pressedButton == button.bit)
            return button.statusText;
    return nullptr;
}

// Bitmaps are loaded for every paint and deleted after it, each at its own size; one that
// cannot be loaded or selected leaves its place unpainted.
void drawPicture(HDC window, const char* name, int x, int y)
{
    drawBitmap(window, instanceHandle, name, {x, y, 0, 0, 1, 0});
}

void drawText(HDC window, int x, int y, const char* text)
{
    TextOut(window, x, y, text, static_cast<int>(std::strlen(text)));
}

// The texts the window shows, for assistive technology: where each stands, in the order a
// reader says them as the window's name.
enum ShownText { SetNameText = 1, PortText, MsnText, DialText, StatusText };

void showText(ShownText which, RECT place, const char* text)
{
    PlatformSetTextRegion(mainWindow, which, &place, text, which == StatusText ? TR_STATUS : 0);
}

void hideText(ShownText which)
{
    PlatformSetTextRegion(mainWindow, which, nullptr, nullptr, 0);
}

// The three buttons side by side from the top left; a held one shows its pressed picture.
// Assistive technology learns where each is and whether it is held: it has no control.
void drawButtonRow(HDC window, bool large)
{
    const int size = large ? 100 : 36;
    for (int i = 0; i < 3; ++i) {
        const BarButton& button = buttons[i];
        bool held = (pressedButton & button.bit) != 0;
        const char* picture = large ? (held ? button.largeHeld : button.largePicture)
                                    : (held ? button.smallHeld : button.smallPicture);
        drawPicture(window, picture, size * i, 0);
        const RECT place = {size * i, 0, size * (i + 1), size};
        PlatformSetHotRegion(mainWindow, static_cast<int>(button.command), &place,
                             held ? HR_PRESSED : 0);
    }
}

void drawLargeStyle(HDC window)
{
    drawButtonRow(window, true);
    drawPicture(window, "status", 0, 100);
    SetBkMode(window, TRANSPARENT);
    const char* held = heldText();
    char status[sizeof CurrentSettings.currentSetName + sizeof CurrentSettings.dialNumber + 4];
    if (held == nullptr) {
        std::snprintf(status, sizeof status, "%s: %s", CurrentSettings.currentSetName,
                      CurrentSettings.dialNumber);
        held = status;
    }
    drawText(window, 10, 107, held);
    for (ShownText small : {SetNameText, PortText, MsnText, DialText})
        hideText(small);
    showText(StatusText, {0, 100, 300, 130}, held);
}

void drawSmallStyle(HDC window)
{
    drawButtonRow(window, false);
    drawPicture(window, "oben", 108, 0);
    SetBkMode(window, TRANSPARENT);
    drawText(window, 120, 10, CurrentSettings.currentSetName);
    char port[sizeof CurrentSettings.portName + sizeof CurrentSettings.baudText + 4];
    std::snprintf(port, sizeof port, "%s: %s", CurrentSettings.portName, CurrentSettings.baudText);
    drawText(window, 10, 50, port);
    drawText(window, 10, 70, CurrentSettings.localMsn);
    drawText(window, 120, 70, CurrentSettings.dialNumber);
    drawPicture(window, "status", 0, 100);
    const char* held = heldText();
    if (held != nullptr)
        drawText(window, 10, 107, held);
    showText(SetNameText, {108, 0, 300, 36}, CurrentSettings.currentSetName);
    showText(PortText, {0, 46, 120, 66}, port);
    showText(MsnText, {0, 66, 120, 86}, CurrentSettings.localMsn);
    showText(DialText, {120, 66, 300, 86}, CurrentSettings.dialNumber);
    showText(StatusText, {0, 100, 300, 130}, held != nullptr ? held : "");
}

} // namespace

void paintMainWindow()
{
    PAINTSTRUCT paint;
    BeginPaint(mainWindow, &paint);
    HDC window = GetDC(mainWindow);
    if (largeStyle())
        drawLargeStyle(window);
    else
        drawSmallStyle(window);
    EndPaint(mainWindow, &paint);
}

void pressButtonBar(LPARAM position)
{
    int hit = buttonAt(position);
    if (hit >= 0)
        pressedButton = buttons[hit].bit;
    repaintMainWindow(FALSE);
}

void releaseButtonBar(LPARAM position)
{
    int hit = buttonAt(position);
    // A command runs only when the press and the release hit the same button.
    if (hit >= 0 && pressedButton == buttons[hit].bit)
        SendMessage(mainWindow, WM_COMMAND, buttons[hit].command, 0);
    pressedButton = 0;
    repaintMainWindow(FALSE);
}

void loseFocus()
{
    pressedButton = 0;
    repaintMainWindow(FALSE);
}
