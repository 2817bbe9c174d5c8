// SPDX-License-Identifier: MIT
// The helpers the program's tests share.
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/testhooks.h"
#include "settings/current_settings.h"

// Gives tests known starting states and cleans up after them. ScratchProfile sets the one
// platform-wide profile path in both its constructor and destructor, so the lives of two objects
// should not overlap. The window helpers pump messages themselves, so handlers run inside those
// calls.
std::string visible(const std::string& bytes)
{
    std::string out;
    // Unsigned, so that byte 0xE9 compares as 233 and prints as "<E9>"; a signed char would be
    // negative and sign-extend in the format.
    for (unsigned char c : bytes) {
        if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>";
        else if (c == '\0')
            out += "<NUL>";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

ScratchProfile::ScratchProfile(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkstemp creates the file and overwrites the X's in place, so pattern then holds the real
    // name.
    int fd = mkstemp(pattern.data());
    EXPECT_GE(fd, 0) << "no scratch profile " << pattern;
    if (fd >= 0)
        close(fd);
    path = pattern;
    PlatformSetProfilePath(path.c_str());
}

ScratchProfile::~ScratchProfile()
{
    PlatformSetProfilePath(nullptr);
    std::remove(path.c_str());
    std::remove((path + ".lock").c_str());
}

void ScratchProfile::write(const std::string& section) const
{
    // Binary mode keeps CR LF as written; the temporary stream closes at the end of the statement,
    // so readers find the whole text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "[ZELK_REVUVODI]\r\n" << section;
}

void seedExchangeSettings()
{
    CurrentSettings = CurrentSettingsRecord{};
    copyField(CurrentSettings.portName, "COM1");
    copyField(CurrentSettings.baudText, "9600");
    copyField(CurrentSettings.localMsn, "12");
    copyField(CurrentSettings.dialNumber, "012 345");
    CurrentSettings.s27Value = 30;
    CurrentSettings.s28Value = 2;
}

namespace
{

LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

HWND createOwnerWindow(DWORD style)
{
    // The static initialiser runs once, as registering the same class name again would fail.
    static const ATOM registered = [] {
        WNDCLASS windowClass = {};
        windowClass.lpfnWndProc = ownerProc;
        windowClass.hInstance = PlatformInstance();
        windowClass.lpszClassName = "TestOwner";
        return RegisterClass(&windowClass);
    }();
    EXPECT_NE(registered, 0);
    return CreateWindow("TestOwner", "Owner", style, 0, 0, 300, 200, nullptr, nullptr,
                        PlatformInstance(), nullptr);
}

bool processEventsUntil(const std::function<bool()>& condition, int deadlineMs)
{
    // Tested before each wait, so a condition that already holds succeeds even with a deadline of
    // 0. Time is counted as 10 per round, not by a clock: 20000 means 2000 rounds.
    for (int waited = 0; !condition(); waited += 10) {
        if (waited >= deadlineMs)
            return false;
        PlatformProcessEvents(10);
    }
    return true;
}

void destroyMainWindow(HWND& window)
{
    if (window != nullptr && IsWindow(window)) {
        DestroyWindow(window);
        MSG message;
        // GetMessage returns 0 on the quit message, which ends the loop; the cap bounds how many
        // others are dispatched first.
        for (int i = 0; i < 1000 && GetMessage(&message, nullptr, 0, 0); ++i)
            DispatchMessage(&message);
    }
    window = nullptr;
}
