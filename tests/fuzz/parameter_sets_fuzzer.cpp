// SPDX-License-Identifier: MIT
// Parameter-set records as the profile hands them over: any text up to the first NUL, at
// most 199 bytes (the program's buffers take 99), read in both forms from current settings
// of several kinds. The text fields live side by side in one record, where the address
// sanitizer cannot see a write past one of them, so every field that must not change is
// compared with its value before, and every text field must end within its width.
//
// The first input byte chooses the settings to start from (bits 0-1), the form (bit 2) and
// the T digits of the record written and read back (bits 3-5); the rest is the text.
#include "fuzz_check.h"
#include "settings/current_settings.h"
#include "settings/parameter_sets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

template <std::size_t Width> bool ends(const char (&field)[Width])
{
    return strnlen(field, Width) < Width;
}

template <std::size_t Width> bool same(const char (&a)[Width], const char (&b)[Width])
{
    return std::memcmp(a, b, Width) == 0;
}

bool hasBlank(const char* text)
{
    return std::strpbrk(text, " \t") != nullptr;
}

// Every text field ends within its width; modes in range; the fields the record does not
// hold are as they were, byte for byte.
void checkSettings(const CurrentSettingsRecord& before)
{
    const CurrentSettingsRecord& now = CurrentSettings;
    CHECK(ends(now.portName) && ends(now.baudText) && ends(now.localMsn) &&
          ends(now.currentSetName) && ends(now.dialNumber) && ends(now.s27Choice) &&
          ends(now.s28Choice));
    CHECK(now.zeroPrefixMode >= 0 && now.zeroPrefixMode <= 2);
    CHECK(now.msnOff == 0 || now.msnOff == 1);
    CHECK(same(now.portName, before.portName) && same(now.baudText, before.baudText) &&
          same(now.localMsn, before.localMsn) && same(now.currentSetName, before.currentSetName));
    CHECK(now.baudRate == before.baudRate && now.s27Value == before.s27Value &&
          now.s28Value == before.s28Value && now.callbackMode == before.callbackMode &&
          now.firmwareVariant == before.firmwareVariant &&
          now.firmwareLacksZeroPrefix == before.firmwareLacksZeroPrefix &&
          now.displayStyle == before.displayStyle);
}

template <std::size_t Width> void fill(char (&field)[Width], char c)
{
    std::memset(field, c, Width - 1);
    field[Width - 1] = '\0';
}

// The settings a record is read into.
void startFrom(int kind, std::string_view text)
{
    CurrentSettingsRecord& s = CurrentSettings;
    std::memset(&s, 0, sizeof s);
    switch (kind) {
    case 0: // as at program start
        break;
    case 1: // every field full
        fill(s.portName, 'P');
        fill(s.baudText, '9');
        fill(s.localMsn, '5');
        fill(s.currentSetName, '\xE4');
        fill(s.dialNumber, '1');
        fill(s.s27Choice, '6');
        fill(s.s28Choice, '4');
        s.baudRate = 0xFFFFFFFFu;
        s.s27Value = s.s28Value = s.callbackMode = s.firmwareVariant = -1;
        s.firmwareLacksZeroPrefix = s.displayStyle = 0x7FFF;
        s.zeroPrefixMode = 2;
        s.msnOff = 1;
        break;
    case 2: // a set loaded before
        copyField(s.portName, "COM2");
        copyField(s.baudText, "9600");
        s.baudRate = 9600;
        copyField(s.localMsn, "4711");
        copyField(s.currentSetName, "B\xFCro");
        copyField(s.dialNumber, "089 1234T21");
        copyField(s.s27Choice, "3");
        copyField(s.s28Choice, "2");
        s.s27Value = 120;
        s.s28Value = 2;
        s.callbackMode = 1;
        s.firmwareVariant = 2;
        s.zeroPrefixMode = 1;
        s.msnOff = 1;
        break;
    default: { // the text itself as the dial number loaded from the profile
        fill(s.localMsn, '7');
        std::string tail(text.substr(text.size() > 39 ? text.size() - 39 : 0));
        copyField(s.dialNumber, tail.c_str());
        copyField(s.s27Choice, "0 1");
        copyField(s.s28Choice, "\t");
        s.firmwareVariant = 1;
        break;
    }
    }
}

void checkParse(const std::string& text, RecordForm form, const CurrentSettingsRecord& before)
{
    SetNumbers numbers;
    std::memset(&numbers, 'U', sizeof numbers); // unterminated: the parse must end them
    SetNumbers untouched = numbers;
    parseSetRecord(text.c_str(), form, &numbers);
    checkSettings(before);
    const CurrentSettingsRecord& now = CurrentSettings;
    if (form == DialogForm && !text.empty()) {
        CHECK(ends(numbers.areaCode) && ends(numbers.subscriberNumber));
        CHECK(!hasBlank(numbers.areaCode) && !hasBlank(numbers.subscriberNumber));
    } else {
        CHECK(std::memcmp(&numbers, &untouched, sizeof numbers) == 0);
    }
    if (text.empty()) {
        CHECK(same(now.s27Choice, before.s27Choice) && same(now.s28Choice, before.s28Choice));
        if (form == DialogForm)
            CHECK(same(now.dialNumber, before.dialNumber));
        else
            CHECK(std::strncmp(now.dialNumber, before.dialNumber, std::strlen(now.dialNumber)) ==
                  0);
    }
    if (!same(now.s27Choice, before.s27Choice))
        CHECK(!hasBlank(now.s27Choice));
    if (!same(now.s28Choice, before.s28Choice))
        CHECK(!hasBlank(now.s28Choice));
}

// Cuts "T" and two characters off the end, or leaves the text; the modes follow the digits.
void checkTDigits(const std::string& text)
{
    char buffer[100 + 8];
    std::memset(buffer, '#', sizeof buffer);
    const std::size_t length = std::min<std::size_t>(text.size(), 99);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    const CurrentSettingsRecord before = CurrentSettings;
    readTDigits(buffer);
    checkSettings(before);
    for (std::size_t i = length + 1; i < sizeof buffer; ++i)
        CHECK(buffer[i] == '#');
    const std::size_t left = std::strlen(buffer);
    CHECK(std::memcmp(buffer, text.data(), left) == 0);
    const CurrentSettingsRecord& now = CurrentSettings;
    if (left == length) {
        CHECK(now.zeroPrefixMode == before.zeroPrefixMode && now.msnOff == before.msnOff);
        return;
    }
    CHECK(left + 3 == length && text[left] == 'T');
    const char mode = text[left + 1];
    const char msn = text[left + 2];
    CHECK(now.zeroPrefixMode == (mode == '1' ? 1 : mode == '2' ? 2 : before.zeroPrefixMode));
    CHECK(now.msnOff == (msn == '1' ? 1 : before.msnOff));
}

std::string digitsOf(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

void checkComposed(const std::string& area, const std::string& subscriber)
{
    const CurrentSettingsRecord before = CurrentSettings;
    composeDialNumber(area.c_str(), subscriber.c_str());
    checkSettings(before);
    const std::string full = digitsOf(area) + " " + digitsOf(subscriber);
    CHECK(std::string(CurrentSettings.dialNumber) ==
          full.substr(0, sizeof CurrentSettings.dialNumber - 1));
}

std::vector<std::string> tokens(std::string_view text)
{
    std::vector<std::string> found;
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        std::size_t end = text.find_first_of(" \t", pos);
        if (end == std::string_view::npos)
            end = text.size();
        found.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return found;
}

// A record as the dialog stores it reads back into what was stored.
void checkRoundTrip(const std::string& text, int zeroPrefixMode, int msnOff)
{
    std::vector<std::string> t = tokens(text);
    t.resize(4);
    const std::string s27 = t[0].substr(0, 9);
    const std::string s28 = t[1].empty() ? "0" : t[1].substr(0, 9);
    const std::string area = t[2].substr(0, 18);
    const std::string subscriber = t[3].substr(0, 18);
    char record[100];
    formatSetRecord(record, sizeof record, s27.c_str(), s28.c_str(), area.c_str(),
                    subscriber.c_str(), zeroPrefixMode, msnOff);
    CHECK(ends(record));
    const CurrentSettingsRecord before = CurrentSettings;
    SetNumbers numbers;
    parseSetRecord(record, DialogForm, &numbers);
    checkSettings(before);
    const CurrentSettingsRecord& now = CurrentSettings;
    CHECK(now.s27Choice == s27 && now.s28Choice == s28);
    CHECK(numbers.areaCode == area && numbers.subscriberNumber == subscriber);
    CHECK(now.dialNumber == area + " " + subscriber);
    CHECK(now.zeroPrefixMode == zeroPrefixMode && now.msnOff == msnOff);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int choice = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    rest = rest.substr(0, rest.find('\0'));
    const std::string text(rest.substr(0, 199));

    const RecordForm form = (choice & 4) != 0 ? DialogForm : StartupForm;
    startFrom(choice & 3, text);
    const CurrentSettingsRecord before = CurrentSettings;
    checkParse(text, form, before);

    checkTDigits(text);
    const std::size_t cut = text.empty() ? 0 : static_cast<std::size_t>(choice) % text.size();
    checkComposed(text.substr(0, cut), text.substr(cut));
    checkRoundTrip(text, (choice >> 3) % 3, (choice >> 5) & 1);
    return 0;
}
