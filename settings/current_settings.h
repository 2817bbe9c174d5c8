// SPDX-License-Identifier: MIT
// The one record of every setting the program works with, and the bounded copy into its
// fixed-width text fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct CurrentSettingsRecord {
    char portName[10];        // "COM1".."COM4"
    char baudText[10];        // the speed as decimal text
    std::uint32_t baudRate;   // read from baudText whenever the port is opened
    char localMsn[20];        // the PC-side adapter's number, digits only
    char currentSetName[100]; // name of the current parameter set; may be empty
    char dialNumber[40];      // area code, one blank, subscriber number
    char s27Choice[10];       // standby-end choice "0".."6"
    char s28Choice[10];       // hang-up choice "0".."4"
    short s27Value;
    short s28Value;
    short zeroPrefixMode;  // 0 none, 1 "0", 2 "00" before the caller's number
    short msnOff;          // 1: the EIB-side adapter gets no MSN
    short callbackMode;    // the parameter dialog's working copy of zeroPrefixMode
    short firmwareVariant; // 1 "210", 2 "210-2", 0 before any identification
    short firmwareLacksZeroPrefix;
    short displayStyle; // 0 large buttons, 1 small buttons
};

extern CurrentSettingsRecord CurrentSettings;

// Copies text into a fixed-width field, cutting it to the field and always terminating it.
template <std::size_t Width> void copyField(char (&field)[Width], const char* text)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (length > Width - 1)
        length = Width - 1;
    std::memcpy(field, text ? text : "", length);
    field[length] = '\0';
}

inline bool isEmptyText(const char* text)
{
    return text[0] == '\0';
}

// A port is configured once both its name and its speed are given.
inline bool portConfigured()
{
    return !isEmptyText(CurrentSettings.portName) && !isEmptyText(CurrentSettings.baudText);
}
