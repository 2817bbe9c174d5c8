// SPDX-License-Identifier: MIT
// The check of the adapter for the EIB side: it asks the adapter what it holds and compares
// that with what the EIB side's exchange would write for the current set. It changes nothing
// that the adapter keeps: no factory reset, no register or MSN write, no store, no dial. Only
// the echo and the result codes of the session are set, so that the replies can be read.
#include "link/eib_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/exchange_record.h"
#include "link/exchange_scripts.h"
#include "platform/text.h"
#include "settings/current_settings.h"

const char CheckTitleText[] = "Pr\xFC"
                              "fung des Trivo21 f. die EIB-Seite";
const char CheckStartText[] = "Pr\xFC"
                              "fung des Trivo21 f. die EIB-Seite wird gestartet";
const char CheckResetSequence[] = "AT\nATE0Q0\n";
const char ReadingRegistersText[] = "S-Register werden gelesen";
const char CheckMatchesText[] = "Trivo21 stimmt mit der Konfiguration \xFC"
                                "berein";
const char CheckDiffersText[] = "Trivo21 weicht von der Konfiguration ab:";
const char CheckUnreadableText[] = "Trivo21 konnte nicht gepr\xFC"
                                   "ft werden:";
const char MsnNotListedText[] = "MSN nicht gepr\xFC"
                                "ft (AT&V zeigt keine)";

const short CheckedRegisters[CheckedRegisterCount] = {27, 28, 59, 96, 99};

namespace
{

const char registerDiffersFormat[] = "S%d ist %d, erwartet %d";
const char msnDiffersFormat[] = "MSN ist %s, erwartet %s";
const char msnMissingFormat[] = "MSN fehlt, erwartet %s";
const char noMsnText[] = "keine";
const char eibRefusedText[] = "EIB-Protokoll nicht erlaubt";
const char noReplyText[] = "keine Antwort auf AT";
const char noFirmwareText[] = "keine Firmware 210 oder 210-2 auf ATI";
const char registerUnreadableFormat[] = "S%d nicht lesbar (ATS%d?)";
const char noProfileLineText[] = "keine S96-Zeile in AT&V";
const char heldFormat[] = "gelesen: S27=%d S28=%d S59=%d S96=%d S99=%d";
const char heldMsnFormat[] = ", MSN %s";

// A step that reads a register bears the register's number.
enum CheckStep : short {
    ReadingS27 = 27,
    ReadingS28 = 28,
    ReadingS59 = 59,
    ReadingS96 = 96,
    ReadingS99 = 99,
    ReadingCheckListing = 100,
    CheckLineFound = 101,
};

// The check's conversation. The OK that each query still has queued is read in the next
// step and passes, as a register's value is the only line of one to three digits.
// clang-format off
const Turn checkConversation[] = {
    // in step           the adapter is sent  while the dialog shows
    //  the answers (firmware variant) that move on to  step, phase  and the other lines
    {AwaitingFirstOk,     CheckResetSequence,  nullptr,
     {{"OK",  WholeLine,  0}},                          Identifying,         ComposePhase,
     OthersKept, LearnsNothing},
    {Identifying,         "ATI",               IdentifyText,
     {{"210", WholeLine,  1}, {"210-2", WholeLine, 2}}, ReadingS27,          ComposePhase,
     OthersKept, LearnsFirmware},
    {ReadingS27,          "ATS27?",            ReadingRegistersText,
     {{nullptr, Digits,   0}},                          ReadingS28,          ComposePhase,
     OthersKept, LearnsNothing},
    {ReadingS28,          "ATS28?",            ReadingRegistersText,
     {{nullptr, Digits,   0}},                          ReadingS59,          ComposePhase,
     OthersKept, LearnsNothing},
    {ReadingS59,          "ATS59?",            ReadingRegistersText,
     {{nullptr, Digits,   0}},                          ReadingS96,          ComposePhase,
     OthersKept, LearnsNothing},
    {ReadingS96,          "ATS96?",            ReadingRegistersText,
     {{nullptr, Digits,   0}},                          ReadingS99,          ComposePhase,
     OthersKept, LearnsNothing},
    {ReadingS99,          "ATS99?",            ReadingRegistersText,
     {{nullptr, Digits,   0}},                          ReadingCheckListing, ComposePhase,
     OthersKept, LearnsNothing},
    {ReadingCheckListing, "AT&V",              ListingText,
     {{"S96", LineBegins, 0}},                          CheckLineFound,      CheckPhase,
     OthersDiscarded, LearnsListing},
};
// clang-format on

// An MSN as the adapter's listing shows it came over the line and may hold anything: it is
// shown, logged and kept in the history escaped.
std::string shownRead(const char* msn)
{
    return EscapeText(msn, TEXT_BYTES);
}

// What the adapter answered so far in this check.
EibHolding held;

int registerIndex(int number)
{
    for (int i = 0; i < CheckedRegisterCount; ++i)
        if (CheckedRegisters[i] == number)
            return i;
    return -1;
}

// Adds a line, after "\r\n" when the text holds one already; what does not fit is cut.
void appendLine(char* text, int size, const char* line)
{
    if (line[0] == '\0')
        return;
    const std::size_t width = static_cast<std::size_t>(size);
    std::size_t used = std::strlen(text);
    for (const char* part : {used > 0 ? "\r\n" : "", line}) {
        std::size_t length = std::min(std::strlen(part), width - 1 - used);
        std::memcpy(text + used, part, length);
        used += length;
    }
    text[used] = '\0';
}

void expectForCurrentSet(EibHolding& expected)
{
    char command[100];
    composeEibRegisterCommand(command, sizeof command, CurrentSettings.dialNumber,
                              CurrentSettings.msnOff, CurrentSettings.zeroPrefixMode);
    expectHolding(command, expected);
}

void prepareCheck()
{
    held = EibHolding{};
    for (short& value : held.values)
        value = -1;
}

void takeRegisterValue(const Turn& turn, LPCSTR line)
{
    int index = registerIndex(turn.step);
    if (index >= 0)
        held.values[index] = static_cast<short>(std::atoi(line));
}

// The record's detail: the differences, then what was read.
void describeHeld(char* text, int size)
{
    char line[200];
    std::snprintf(line, sizeof line, heldFormat, held.values[0], held.values[1], held.values[2],
                  held.values[3], held.values[4]);
    if (held.msnKnown) {
        std::size_t used = std::strlen(line);
        std::snprintf(line + used, sizeof line - used, heldMsnFormat,
                      held.msn[0] != '\0' ? shownRead(held.msn).c_str() : noMsnText);
    }
    appendLine(text, size, line);
}

// The status field shows three lines: beyond two differences, two share a line, so that up to
// four are seen at once below the first line.
void pairLines(const char* lines, char* text, int size)
{
    const std::size_t width = static_cast<std::size_t>(size);
    std::size_t used = 0;
    int breaks = 0;
    for (const char* p = lines; *p != '\0' && used + 2 < width; ++p) {
        if (p[0] == '\r' && p[1] == '\n') {
            const char* joint = ++breaks % 2 == 1 ? "; " : "\r\n";
            text[used++] = joint[0];
            text[used++] = joint[1];
            ++p;
        } else {
            text[used++] = *p;
        }
    }
    text[used] = '\0';
}

int judgeHolding(HWND dialog, AtExchange& exchange)
{
    EibHolding expected;
    expectForCurrentSet(expected);
    held.msnKnown = listedMsn(CurrentOutcome.listing, held.msn, sizeof held.msn);
    bool eibAllowed = profileLineAllowsEib(exchange.lineBuffer);
    char differences[512] = "";
    int count = describeDifferences(expected, held, eibAllowed, differences, sizeof differences);
    char text[512] = "";
    appendLine(text, sizeof text, count == 0 ? CheckMatchesText : CheckDiffersText);
    char shown[512];
    if (count > 2)
        pairLines(differences, shown, sizeof shown);
    else
        std::snprintf(shown, sizeof shown, "%s", differences);
    appendLine(text, sizeof text, shown);
    // An adapter whose listing shows no MSN cannot be checked for one: the end text says so,
    // so that a match is not taken to include it.
    if (expected.msnKnown && !held.msnKnown) {
        appendLine(text, sizeof text, MsnNotListedText);
        appendLine(differences, sizeof differences, MsnNotListedText);
    }
    describeHeld(differences, sizeof differences);
    endExchangeShowing(dialog, exchange, count == 0 ? CheckMatches : CheckDiffers, text,
                       differences);
    return 1;
}

// What the step that fell silent could not read.
void describeUnread(short step, char* text, int size)
{
    const std::size_t width = static_cast<std::size_t>(size);
    if (step == AwaitingFirstOk)
        std::snprintf(text, width, "%s", noReplyText);
    else if (step == Identifying)
        std::snprintf(text, width, "%s", noFirmwareText);
    else if (registerIndex(step) >= 0)
        std::snprintf(text, width, registerUnreadableFormat, step, step);
    else
        std::snprintf(text, width, "%s", noProfileLineText);
}

// A device that went away, and a wait past the limit without a window, keep their kinds; the
// end text says so below its first line, and for the wait also what did not come.
void endCheckOnSilence(HWND dialog, AtExchange& exchange, OutcomeKind kind)
{
    char what[80];
    if (kind == DeviceGone)
        std::snprintf(what, sizeof what, "%s", DeviceGoneText);
    else
        describeUnread(exchange.step, what, sizeof what);
    char text[256] = "";
    appendLine(text, sizeof text, CheckUnreadableText);
    if (kind == OverallTimeOut)
        appendLine(text, sizeof text, OverallTimeOutText);
    appendLine(text, sizeof text, what);
    OutcomeKind end = kind == DeviceGone || kind == OverallTimeOut ? kind : CheckUnreadable;
    endExchangeShowing(dialog, exchange, end, text, kind == DeviceGone ? nullptr : what);
}

// The settings a check runs with are the values it expects.
void takeCheckSettings(ExchangeSettingsUsed& used)
{
    EibHolding expected;
    expectForCurrentSet(expected);
    used.s27 = expected.values[registerIndex(27)];
    used.s28 = expected.values[registerIndex(28)];
    used.s59 = expected.values[registerIndex(59)];
    used.s99 = expected.values[registerIndex(99)];
    used.msnOff = CurrentSettings.msnOff;
}

} // namespace

void expectHolding(const char* registerCommand, EibHolding& holding)
{
    holding = EibHolding{};
    for (short& value : holding.values)
        value = -1;
    const char msnCommand[] = "AT$M=";
    const char* p = registerCommand;
    if (std::strncmp(p, msnCommand, sizeof msnCommand - 1) == 0) {
        p += sizeof msnCommand - 1;
        std::size_t length = std::strcspn(p, "\n");
        if (length > sizeof holding.msn - 1)
            length = sizeof holding.msn - 1;
        std::memcpy(holding.msn, p, length);
        holding.msn[length] = '\0';
        holding.msnKnown = true;
        p += std::strcspn(p, "\n");
    }
    // Each "Sn=v" of the command lines that follow.
    for (; *p != '\0'; ++p) {
        if (*p != 'S' || p[1] < '0' || p[1] > '9')
            continue;
        char* end = nullptr;
        long number = std::strtol(p + 1, &end, 10);
        if (*end != '=' || end[1] < '0' || end[1] > '9')
            continue;
        long value = std::strtol(end + 1, &end, 10);
        int index = registerIndex(static_cast<int>(number));
        if (index >= 0 && value <= 255)
            holding.values[index] = static_cast<short>(value);
        p = end - 1;
    }
}

bool listedMsn(const char* listing, char* msn, int size)
{
    for (const char* line = listing; *line != '\0';) {
        std::size_t length = std::strcspn(line, "\n");
        if (std::strncmp(line, "MSN", 3) == 0 && length >= 3) {
            std::size_t at = 3;
            while (at < length && (line[at] == ':' || line[at] == '=' || line[at] == ' '))
                ++at;
            std::size_t end = length;
            while (end > at && line[end - 1] == ' ')
                --end;
            std::snprintf(msn, static_cast<std::size_t>(size), "%.*s", static_cast<int>(end - at),
                          line + at);
            return true;
        }
        line += length;
        if (*line == '\n')
            ++line;
    }
    msn[0] = '\0';
    return false;
}

int describeDifferences(const EibHolding& expected, const EibHolding& read, bool eibAllowed,
                        char* text, int size)
{
    char line[240];
    int count = 0;
    text[0] = '\0';
    for (int i = 0; i < CheckedRegisterCount; ++i) {
        if (expected.values[i] < 0 || read.values[i] < 0 || expected.values[i] == read.values[i])
            continue;
        std::snprintf(line, sizeof line, registerDiffersFormat, CheckedRegisters[i], read.values[i],
                      expected.values[i]);
        appendLine(text, size, line);
        ++count;
    }
    if (expected.msnKnown && read.msnKnown && std::strcmp(expected.msn, read.msn) != 0) {
        const std::string wanted = EscapeText(expected.msn, TEXT_ANSI);
        if (read.msn[0] == '\0')
            std::snprintf(line, sizeof line, msnMissingFormat, wanted.c_str());
        else
            std::snprintf(line, sizeof line, msnDiffersFormat, shownRead(read.msn).c_str(),
                          expected.msn[0] != '\0' ? wanted.c_str() : noMsnText);
        appendLine(text, size, line);
        ++count;
    }
    if (!eibAllowed) {
        appendLine(text, size, eibRefusedText);
        ++count;
    }
    return count;
}

// clang-format off
const ExchangeScript EibCheckScript = {
    EibSide,           prepareCheck,      CheckTitleText,    CheckStartText,
    nullptr,           nullptr,           takeCheckSettings, CheckAction,
    checkConversation, static_cast<int>(sizeof checkConversation / sizeof checkConversation[0]),
    takeRegisterValue, judgeHolding,      endCheckOnSilence, true,
};
// clang-format on
