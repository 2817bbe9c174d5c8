// SPDX-License-Identifier: MIT
// What the program's tests share: control characters made visible, a profile file of the
// test's own, the current settings an exchange starts from, a plain owner window, the texts
// of windows and of the profile, and where screenshots go.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/windows.h"

// Shows control characters ("<CR>", "<LF>", "<1B>") so that failures read well.
std::string visible(const std::string& bytes);

// An empty profile file under /tmp, made the platform's profile while the object lives;
// the file and its lock file go with it.
struct ScratchProfile {
    explicit ScratchProfile(const char* prefix);
    ~ScratchProfile();
    ScratchProfile(const ScratchProfile&) = delete;
    ScratchProfile& operator=(const ScratchProfile&) = delete;

    // Replaces the file with the program's section holding these lines (each ending CR LF).
    void write(const std::string& section) const;

    std::string path;
};

// Fresh current settings as an exchange starts from them: COM1 at 9600 baud, the PC side's
// number 12, dialling "012 345", standby end 30, hang-up 2.
void seedExchangeSettings();

// A top-level window of a class with the default procedure, to own dialogs and message
// boxes; style WS_VISIBLE shows it.
HWND createOwnerWindow(DWORD style);

// Runs the program's message loop until the condition holds, or for `deadlineMs` at most;
// whether it holds. For what the window system does in its own time, as activation.
bool processEventsUntil(const std::function<bool()>& condition, int deadlineMs = 20000);

// Destroys a main window, if it is still there, and takes the quit message its destruction
// posts, so that later message loops do not see it; the handle is then null.
void destroyMainWindow(HWND& window);

// These few are defined here, as the exchange bench builds sim_process.cpp without this
// library.

// The text of a dialog's control.
inline std::string itemText(HWND dialog, int id)
{
    char buffer[512];
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// A window's caption.
inline std::string captionOf(HWND window)
{
    char buffer[256];
    GetWindowText(window, buffer, sizeof buffer);
    return buffer;
}

// A key of the program's section in the profile; "<missing>" when it is not there.
inline std::string profileValue(const char* key)
{
    char buffer[256];
    GetProfileString("ZELK_REVUVODI", key, "<missing>", buffer, sizeof buffer);
    return buffer;
}

// The folder for screenshots, <build>/screenshots, created on demand.
inline std::string screenshotFolder()
{
    const char* build = std::getenv("REVUVODI_BUILD_DIR");
    std::string folder = std::string(build ? build : ".") + "/screenshots";
    mkdir(folder.c_str(), 0755);
    return folder;
}

// The path of a screenshot file in that folder, which then exists.
inline std::string screenshotPath(const std::string& file)
{
    return screenshotFolder() + "/" + file;
}
