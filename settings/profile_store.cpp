// SPDX-License-Identifier: MIT
// The fixed keys of the profile section: read when the main window is created, written
// when it is destroyed or the interface dialog is confirmed; SIZE is parsed here.
#include "settings/profile_store.h"

#include <cstdio>
#include <iterator>

#include "platform/windows.h"
#include "settings/parameter_sets.h"

namespace
{

const char sizeDefault[] = "10 10 100 50";

template <std::size_t Width>
void readKey(const char* key, const char* fallback, char (&field)[Width])
{
    GetProfileString(ProfileSection, key, fallback, field, static_cast<int>(Width));
}

// A choice that does not begin with a number counts as the first entry of its list (value
// 0) but keeps its text, so that the profile holds what the user wrote after the next save.
template <std::size_t Width> short readChoice(const char* key, char (&field)[Width])
{
    readKey(key, "0", field);
    return static_cast<short>(leadingDecimal(field, 0));
}

} // namespace

int readWindowSize(const char* text, int numbers[4])
{
    int read[4];
    const char* next = text;
    for (int i = 0; i < 4; ++i) {
        next = readDecimal(next, &read[i]);
        if (next == nullptr) {
            readWindowSize(sizeDefault, numbers);
            return 0;
        }
    }
    for (int i = 0; i < 4; ++i)
        numbers[i] = read[i];
    return 1;
}

void loadSettings(HWND window)
{
    CurrentSettings.displayStyle =
        static_cast<short>(GetProfileInt(ProfileSection, "DISPSTYLE", 0));

    char size[100];
    readKey("SIZE", sizeDefault, size);
    int rect[4];
    readWindowSize(size, rect);
    MoveWindow(window, rect[0], rect[1], rect[2], rect[3], TRUE);
    ShowWindow(window, SW_SHOW);

    deriveS27Value(readChoice("S27", CurrentSettings.s27Choice));
    deriveS28Value(readChoice("S28", CurrentSettings.s28Choice));
    readKey("ISDN_NR", "", CurrentSettings.dialNumber);
    readKey("LOCAL_MSN", "0", CurrentSettings.localMsn);
    readKey("CURRPAR", "", CurrentSettings.currentSetName);

    char record[100];
    readSetRecord(CurrentSettings.currentSetName, record, sizeof record);
    parseSetRecord(record, StartupForm, nullptr);
}

void saveSettings(HWND window)
{
    const char* style = IsIconic(window) ? "2" : IsZoomed(window) ? "3" : "5";
    char displayStyle[16];
    std::snprintf(displayStyle, sizeof displayStyle, "%d", CurrentSettings.displayStyle);

    RECT frame;
    GetWindowRect(window, &frame);
    char size[64];
    std::snprintf(size, sizeof size, "%ld %ld %ld %ld", static_cast<long>(frame.left),
                  static_cast<long>(frame.top), static_cast<long>(frame.right - frame.left),
                  static_cast<long>(frame.bottom - frame.top));

    // One lock and one replacement of the file for all of them, in this order.
    const ProfileKeyValue keys[] = {
        {"STYLE", style},
        {"DISPSTYLE", displayStyle},
        {"SIZE", size},
        {"S27", CurrentSettings.s27Choice},
        {"S28", CurrentSettings.s28Choice},
        {"ISDN_NR", CurrentSettings.dialNumber},
    };
    WriteProfileStrings(ProfileSection, keys, static_cast<int>(std::size(keys)));
}

void loadPortSettings()
{
    readKey("COM", "", CurrentSettings.portName);
    readKey("BAUD", "", CurrentSettings.baudText);
}

void saveInterfaceSettings()
{
    // The three in one write, so that a failing write leaves the interface as it was.
    const ProfileKeyValue keys[] = {{"COM", CurrentSettings.portName},
                                    {"BAUD", CurrentSettings.baudText},
                                    {"LOCAL_MSN", CurrentSettings.localMsn}};
    WriteProfileStrings(ProfileSection, keys, static_cast<int>(std::size(keys)));
}
