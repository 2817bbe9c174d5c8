// SPDX-License-Identifier: MIT
// The record of each exchange, from the exchange's own point of view: the settings taken at
// its start, what the conversation brought, and its one end.
#include "link/exchange_record.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "link/exchange_host.h"
#include "link/exchange_scripts.h"
#include "settings/current_settings.h"

// Keeps one record per exchange and passes it to the host's observers. Beginning a record
// snapshots the settings into CurrentSettingsUsed and clears CurrentOutcome; the conversation then
// adds replies, listing lines and notes to it. The end comes in two steps, settling the outcome
// and then telling the observers, and two flags make each step take effect once per exchange. The
// text lookups at the end turn a stored outcome or the current settings into words.
const char CancelledText[] = "abgebrochen";
const char NotStartedText[] = "nicht gestartet";
const char LocalNumberMissingText[] = "Nummer des am PC angeschlossenen Trivo21 fehlt";
const char DialNumberMissingText[] = "ISDN-Nummer des Trivo21 beim EIB-Bus fehlt";
const char PortMissingText[] = "COM fehlt im Profil";
const char SpeedMissingText[] = "BAUD fehlt im Profil";
const char PortAndSpeedMissingText[] = "COM und BAUD fehlen im Profil";
const char PcSideName[] = "PC-Seite";
const char EibSideName[] = "EIB-Seite";
const char ConfigureActionName[] = "Konfiguration";
const char CheckActionName[] = "Pr\xFC"
                               "fung";

ExchangeOutcome CurrentOutcome;
ExchangeSettingsUsed CurrentSettingsUsed;

namespace
{

// True from beginExchangeRecord until settleOutcome. Notes and a second end are dropped while it
// is false; the record functions for replies and listing lines do not test it.
bool recordOpen = false;
bool endToTell = false; // settled, and the observers not yet told

// Adds text to a field, after a line feed when the field holds something already; what does
// not fit is cut.
template <std::size_t Width> void appendLine(char (&field)[Width], const char* text)
{
    std::size_t used = std::strlen(field);
    // The line feed goes in only if the terminator still fits after it. With Width 512 and 510
    // characters used, it takes index 510, no text follows and the terminator lands on 511.
    if (used > 0 && used < Width - 1)
        field[used++] = '\n';
    std::size_t length = std::strlen(text);
    if (length > Width - 1 - used)
        length = Width - 1 - used;
    std::memcpy(field + used, text, length);
    field[used + length] = '\0';
}

void takeSettingsUsed(const ExchangeScript& script)
{
    ExchangeSettingsUsed& used = CurrentSettingsUsed;
    used = ExchangeSettingsUsed{};
    copyField(used.setName, CurrentSettings.currentSetName);
    copyField(used.localMsn, CurrentSettings.localMsn);
    copyField(used.dialNumber, CurrentSettings.dialNumber);
    const char* subscriber = subscriberPart(CurrentSettings.dialNumber);
    // Without a blank, strcspn gives the whole length, so the entire number counts as area code
    // and the subscriber is empty. "030 1234567" gives "030" and "1234567".
    std::size_t areaLength = std::strcspn(CurrentSettings.dialNumber, " ");
    if (areaLength > sizeof used.areaCode - 1)
        areaLength = sizeof used.areaCode - 1;
    std::memcpy(used.areaCode, CurrentSettings.dialNumber, areaLength);
    used.areaCode[areaLength] = '\0';
    copyField(used.subscriber, subscriber);
    // Set before the script's function runs, so that a register the script leaves alone stays -1.
    used.s27 = used.s28 = used.s59 = used.s99 = used.msnOff = -1;
    script.takeSettingsUsed(used);
    copyField(used.portName, CurrentSettings.portName);
    // Without a port name, device stays empty from the clearing above.
    if (!isEmptyText(CurrentSettings.portName))
        GetCommDevice(CurrentSettings.portName, used.device, sizeof used.device);
    copyField(used.baudText, CurrentSettings.baudText);
}

} // namespace

void beginExchangeRecord(const ExchangeScript& script)
{
    // A record still open is ended first, while its outcome and settings are intact, so its
    // observers hear of that end before both are overwritten.
    if (recordOpen)
        endExchangeRecord(Cancelled, nullptr, nullptr);
    CurrentOutcome = ExchangeOutcome{};
    CurrentOutcome.kind = OutcomeRunning;
    CurrentOutcome.side = script.side;
    CurrentOutcome.action = script.action;
    CurrentOutcome.startedAt = wallClockMilliseconds();
    takeSettingsUsed(script);
    // Opened before the observer is called, so a note made from inside that call is accepted.
    recordOpen = true;
    if (ExchangeHost.exchangeBegins != nullptr)
        ExchangeHost.exchangeBegins(CurrentOutcome, CurrentSettingsUsed);
}

void noteExchangeRecord(LPCSTR text)
{
    if (!recordOpen)
        return;
    appendLine(CurrentOutcome.detail, text);
    if (ExchangeHost.exchangeNoted != nullptr)
        ExchangeHost.exchangeNoted(CurrentOutcome, text);
}

// The first end wins: a later call finds the record closed and changes nothing. The detail is
// added below earlier notes, not put in their place. The observers hear nothing until
// tellExchangeEnded, which must come before the next begin reuses the record.
void settleOutcome(OutcomeKind kind, LPCSTR endText, LPCSTR detail)
{
    if (!recordOpen)
        return;
    recordOpen = false;
    endToTell = true;
    CurrentOutcome.kind = kind;
    copyField(CurrentOutcome.endText, endText);
    if (detail != nullptr)
        appendLine(CurrentOutcome.detail, detail);
    CurrentOutcome.endedAt = wallClockMilliseconds();
}

void tellExchangeEnded()
{
    if (!endToTell)
        return;
    // Cleared before the call, so an observer that gets back here does not report the same end
    // twice.
    endToTell = false;
    if (ExchangeHost.exchangeEnded != nullptr)
        ExchangeHost.exchangeEnded(CurrentOutcome, CurrentSettingsUsed);
}

void endExchangeRecord(OutcomeKind kind, LPCSTR endText, LPCSTR detail)
{
    settleOutcome(kind, endText, detail);
    tellExchangeEnded();
}

bool exchangeRecordOpen()
{
    return recordOpen;
}

void recordFirmwareReply(LPCSTR line, short firmwareVariant)
{
    copyField(CurrentOutcome.firmwareReply, line);
    CurrentOutcome.firmwareVariant = firmwareVariant;
}

void recordRegisterCommand(LPCSTR command)
{
    copyField(CurrentOutcome.registerCommand, command);
}

void recordListingLine(LPCSTR line)
{
    // At most 1023 characters are used, so snprintf has room for at least the terminator. A line
    // that does not fit is cut and loses its line feed.
    std::size_t used = std::strlen(CurrentOutcome.listing);
    std::snprintf(CurrentOutcome.listing + used, sizeof CurrentOutcome.listing - used, "%s\n",
                  line);
}

void recordEibLine(LPCSTR line)
{
    copyField(CurrentOutcome.eibLine, line);
}

void recordDialLine(LPCSTR line)
{
    copyField(CurrentOutcome.dialLine, line);
}

// A stored end text takes precedence; the kind matters only without one. A missing port then reads
// "nicht gestartet: COM fehlt im Profil", while a missing number shows its detail alone.
LPSTR describeOutcome(const ExchangeOutcome& outcome, LPSTR text, int size)
{
    const std::size_t width = static_cast<std::size_t>(size);
    if (outcome.endText[0] != '\0')
        std::snprintf(text, width, "%s", outcome.endText);
    else if (outcome.kind == Cancelled)
        std::snprintf(text, width, "%s", CancelledText);
    else if (outcome.kind == NumberMissing)
        std::snprintf(text, width, "%s", outcome.detail);
    else if (outcome.kind == PortNotConfigured)
        std::snprintf(text, width, "%s: %s", NotStartedText, outcome.detail);
    else
        std::snprintf(text, width, "%s", NotStartedText);
    return text;
}

std::int64_t wallClockMilliseconds()
{
    using namespace std::chrono;
    // The system clock can be adjusted during an exchange, so endedAt minus startedAt is not a
    // reliable duration.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LPCSTR exchangeSideName(short side)
{
    return side == PcSide ? PcSideName : side == EibSide ? EibSideName : "-";
}

LPCSTR exchangeActionName(short action)
{
    return action == CheckAction ? CheckActionName : ConfigureActionName;
}

// Null means both numbers are there. If both are missing, only the local one is named.
LPCSTR missingNumberText()
{
    if (isEmptyText(CurrentSettings.localMsn))
        return LocalNumberMissingText;
    if (isEmptyText(CurrentSettings.dialNumber))
        return DialNumberMissingText;
    return nullptr;
}

LPCSTR missingPortText()
{
    bool noPort = isEmptyText(CurrentSettings.portName);
    bool noSpeed = isEmptyText(CurrentSettings.baudText);
    // Tested before the single cases, which would otherwise name only the port when both are
    // missing.
    if (noPort && noSpeed)
        return PortAndSpeedMissingText;
    if (noPort)
        return PortMissingText;
    if (noSpeed)
        return SpeedMissingText;
    return nullptr;
}
