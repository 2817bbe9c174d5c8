// SPDX-License-Identifier: MIT
// The engine of an exchange: the conversation with the adapter as a table of steps, and the
// phases that carry it out one small piece per tick.
#include "link/at_exchange.h"

#include <cstdio>
#include <cstring>

#include "link/adapter_port.h"
#include "link/exchange_host.h"
#include "link/exchange_record.h"
#include "link/exchange_scripts.h"
#include "link/progress_gauge.h"
#include "link/reply_line.h"
#include "settings/current_settings.h"

const char ResetSequence[16] = {'A', 'T', '\n', 'A', 'T', '&', 'F',  '\n',
                                'A', 'T', 'E',  '0', 'Q', '0', '\n', '\0'};
const char TimedOutText[] = "Trivo21 konnte nicht konfiguriert werden";
const char DialFailedText[] = "Verbindung konnte nicht aufgebaut werden";
const char ConnectedText[] = "Verbindung aufgebaut, EIB-SW kann gestartet werden";
const char EibNotAllowedText[] = "Trivo21 erlaubt EIB-Protokoll nicht";
const char OverallTimeOutText[] = "Zeit\xFC"
                                  "berschreitung: der Trivo21 antwortet nicht wie erwartet";
const char DeviceGoneText[] = "Ger\xE4t nicht mehr erreichbar";
const char RegistersText[] = "S-Register werden eingestellt";
const char OkButtonText[] = "OK";
const char IdentifyText[] = "Trivo wird identifiziert";
const char ListingText[] = "EIB-Konfiguration wird abgefragt ";

// Each step: the command the adapter is sent on entering it and the status shown meanwhile,
// the answers that move the exchange on, and what becomes of the other lines read in the
// step. The first step's command is the reset, which the reset phase sends one byte per tick
// while the script's start message shows. The S96 line stays in the buffer for the check
// phase's EIB test; nothing else of the listing counts.
// clang-format off
const Turn ConfigureConversation[ConfigureTurnCount] = {
    // in step         the adapter is sent  while the dialog shows
    //  the answers (firmware variant) that move on to  step, phase  and the other lines
    {AwaitingFirstOk,  ResetSequence,       nullptr,
     {{"OK",  WholeLine,  0}},                          Identifying,      ComposePhase, OthersKept,
     LearnsNothing},
    {Identifying,      "ATI",               IdentifyText,
     {{"210", WholeLine,  1}, {"210-2", WholeLine, 2}}, SettingRegisters, ComposePhase, OthersKept,
     LearnsFirmware},
    {SettingRegisters, nullptr,             nullptr,
     {{"OK",  WholeLine,  0}},                          ReadingListing,   ComposePhase, OthersKept,
     LearnsNothing},
    {ReadingListing,   "AT&V",              ListingText,
     {{"S96", LineBegins, 0}},                          ProfileLineFound, CheckPhase,
     OthersDiscarded, LearnsListing},
};
// clang-format on

namespace
{

const char gaugeRedrawText[] = "  ";
const char waitedFormat[] = "keine erwartete Antwort in %lu s";

// How a call that the PC side has dialled ends; tested before the steps while dialling.
struct DialOutcome {
    LPCSTR lineBegins;
    OutcomeKind kind;
};

const DialOutcome dialOutcomes[] = {
    {"RELEAS", DialReleased},
    {"CONN", Connected},
};

// What the dialog shows at each end of a running exchange. A released call, and one that
// timed out, keep the port until the dialog ends. A device that went away ends where the
// silence it leaves times out, with the time-out's text and a line that says why.
struct EndLook {
    OutcomeKind kind;
    LPCSTR statusText; // nullptr: the time-out text, while dialling the dial's
    LPCSTR addedLine;  // a second line below it, or nullptr
    short gaugeValue;
    bool closesPort;
    bool showsStatus; // the status field is made visible as well
};

const EndLook endLooks[] = {
    {EibConfigured, EibConfiguredText, nullptr, GaugeSucceeded, true, true},
    {EibConfiguredPartly, EibConfiguredPartlyText, nullptr, GaugeSucceeded, true, true},
    {Connected, ConnectedText, nullptr, GaugeSucceeded, true, false},
    {DialReleased, DialFailedText, nullptr, GaugeFailed, false, false},
    {TimedOut, TimedOutText, nullptr, GaugeFailed, false, false},
    {DialTimedOut, DialFailedText, nullptr, GaugeFailed, false, false},
    {DeviceGone, nullptr, DeviceGoneText, GaugeFailed, false, false},
    {OverallTimeOut, OverallTimeOutText, nullptr, GaugeFailed, false, false},
    {EibNotAllowed, EibNotAllowedText, nullptr, GaugeFailed, true, true},
    // A check has read the adapter whole, or stopped where a reply did not come; its script
    // composes the text.
    {CheckMatches, nullptr, nullptr, GaugeSucceeded, true, true},
    {CheckDiffers, nullptr, nullptr, GaugeFailed, true, true},
    {CheckUnreadable, nullptr, nullptr, GaugeFailed, false, false},
};

// The look of an end; one that the table does not know shows as a failure, never as success.
const EndLook* lookFor(OutcomeKind kind)
{
    static const EndLook failed = {OutcomeRunning, nullptr, nullptr, GaugeFailed, false, false};
    for (const EndLook& look : endLooks)
        if (look.kind == kind)
            return &look;
    return &failed;
}

// Set when the port reports that its device has gone; a time-out then ends the exchange as
// the device's loss.
bool deviceLost = false;

// When the exchange began to wait for its next expected line: the reset or a command has been
// sent in full. The host's overall limit counts from here.
DWORD waitingSince = 0;

void startWaiting(AtExchange& exchange)
{
    exchange.phase = ReadPhase;
    waitingSince = GetTickCount();
}

bool waitedTooLong()
{
    return ExchangeHost.overallLimit != 0 &&
           GetTickCount() - waitingSince > ExchangeHost.overallLimit;
}

const Turn* turnFor(const ExchangeScript& script, short step)
{
    for (int i = 0; i < script.turnCount; ++i)
        if (script.conversation[i].step == step)
            return &script.conversation[i];
    return nullptr; // the conversation is over: only the dial outcomes and the time-out apply
}

void sendByte(char byte)
{
    WriteComm(AdapterPort.commId, &byte, 1);
}

void emptyLine(AtExchange& exchange)
{
    exchange.lineLength = 0;
    exchange.lineBuffer[0] = '\0';
}

bool lineBegins(const AtExchange& exchange, const char* prefix)
{
    return std::strncmp(exchange.lineBuffer, prefix, std::strlen(prefix)) == 0;
}

bool isRegisterValue(const char* line)
{
    std::size_t digits = std::strspn(line, "0123456789");
    return digits >= 1 && digits <= 3 && line[digits] == '\0';
}

bool answers(const AtExchange& exchange, const Answer& answer)
{
    switch (answer.test) {
    case NoAnswer: return false;
    case WholeLine: return std::strcmp(exchange.lineBuffer, answer.text) == 0;
    case LineBegins: return lineBegins(exchange, answer.text);
    case Digits: return isRegisterValue(exchange.lineBuffer);
    }
    return false;
}

// Every move empties the line, so a line acts only once, except the S96 line that the check
// still needs.
void moveOn(AtExchange& exchange, const Turn& turn)
{
    exchange.phase = turn.nextPhase;
    exchange.step = turn.next;
    exchange.idleTicks = 0;
    if (turn.nextPhase == ComposePhase)
        emptyLine(exchange);
}

int resetPhase(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    const char* reset = script.conversation[0].command;
    if (exchange.step < static_cast<short>(std::strlen(reset))) {
        sendByte(reset[exchange.step]);
        ++exchange.step;
        return 0;
    }
    SetDlgItemText(dialog, CommandField, "ATI");
    startWaiting(exchange);
    exchange.step = AwaitingFirstOk;
    exchange.idleTicks = 0;
    emptyLine(exchange);
    return 0;
}

// Reads until one line is complete or nothing more waits; takeReplyRead keeps the rules of a
// line. Every read counts for the time-out. True when a line was completed; a script that
// reads whole lines keeps a line that nothing more ends in this tick open for the next.
bool readLine(AtExchange& exchange, const ExchangeScript& script)
{
    static_assert(sizeof(AtExchange::lineBuffer) > LongestReplyLine);
    for (int reads = 1;; ++reads) {
        char byte = '\n';
        int count = ReadComm(AdapterPort.commId, &byte, 1);
        if ((GetCommError(AdapterPort.commId, nullptr) & CE_MODE) != 0)
            deviceLost = true;
        if (exchange.idleTicks < 0x7FFF)
            ++exchange.idleTicks;
        if (count != 0)
            exchange.idleTicks = 0;
        else if (script.readsWholeLines)
            return false;
        short before = exchange.lineLength;
        if (takeReplyRead(exchange.lineBuffer, exchange.lineLength, reads, count, byte) ==
            ReadingEnds)
            return before != 0 && exchange.lineLength == 0;
    }
}

// The record keeps what the adapter said about itself: the reply to ATI (also one that is
// not a known firmware, which is what support needs to see) and the listing up to its S96
// line. The OKs that the earlier commands still have queued say nothing about either.
void learnFromLine(const AtExchange& exchange, const ExchangeScript& script)
{
    const Turn* turn = turnFor(script, exchange.step);
    if (turn == nullptr || std::strcmp(exchange.lineBuffer, "OK") == 0)
        return;
    if (turn->learns == LearnsFirmware)
        recordFirmwareReply(exchange.lineBuffer, 0);
    else if (turn->learns == LearnsListing)
        recordListingLine(exchange.lineBuffer);
}

int evaluateLine(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    if (isDialling(exchange)) {
        for (const DialOutcome& outcome : dialOutcomes) {
            if (lineBegins(exchange, outcome.lineBegins)) {
                recordDialLine(exchange.lineBuffer);
                endExchange(dialog, exchange, outcome.kind);
                return 1;
            }
        }
    }
    const Turn* turn = turnFor(script, exchange.step);
    if (turn == nullptr)
        return 0;
    for (const Answer& answer : turn->answers) {
        if (answers(exchange, answer)) {
            if (script.takeAnswer != nullptr)
                script.takeAnswer(*turn, exchange.lineBuffer);
            if (answer.firmwareVariant != 0) {
                CurrentSettings.firmwareVariant = answer.firmwareVariant;
                recordFirmwareReply(exchange.lineBuffer, answer.firmwareVariant);
            }
            if (turn->nextPhase == CheckPhase)
                recordEibLine(exchange.lineBuffer);
            moveOn(exchange, *turn);
            return 0;
        }
    }
    if (turn->otherLines == OthersDiscarded)
        emptyLine(exchange);
    return 0;
}

// An adapter that said nothing more, or nothing that moves the exchange on, ends it as `kind`
// (TimedOut, DialTimedOut, OverallTimeOut or DeviceGone), in the script's words where it has
// its own.
void endOnSilence(HWND dialog, AtExchange& exchange, const ExchangeScript& script, OutcomeKind kind)
{
    if (script.endOnSilence != nullptr)
        script.endOnSilence(dialog, exchange, kind);
    else
        endExchange(dialog, exchange, kind);
}

// Without a window the exchange also ends when it has waited longer than the host's limit for
// a line that moves it on (the answers of the conversation, the dial's outcome), however much
// else the adapter sends; that line, read in the tick the limit passes, still counts.
int readPhase(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    if (readLine(exchange, script))
        learnFromLine(exchange, script);
    SetDlgItemText(dialog, ReplyField, exchange.lineBuffer);
    if (exchange.idleTicks > exchange.idleLimit) {
        OutcomeKind kind = isDialling(exchange) ? DialTimedOut : TimedOut;
        endOnSilence(dialog, exchange, script, deviceLost ? DeviceGone : kind);
        return 1;
    }
    const bool lineOpen = script.readsWholeLines && exchange.lineLength != 0;
    if (!lineOpen && evaluateLine(dialog, exchange, script) != 0)
        return 1;
    if (exchange.phase == ReadPhase && waitedTooLong()) {
        if (!deviceLost) {
            char waited[sizeof waitedFormat + 20];
            std::snprintf(waited, sizeof waited, waitedFormat,
                          static_cast<unsigned long>((ExchangeHost.overallLimit + 999) / 1000));
            noteExchangeRecord(waited);
        }
        endOnSilence(dialog, exchange, script, deviceLost ? DeviceGone : OverallTimeOut);
        return 1;
    }
    return 0;
}

int composePhase(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    const Turn* turn = turnFor(script, exchange.step);
    if (turn == nullptr || turn->command == nullptr) {
        if (script.composeRegisterCommand != nullptr)
            script.composeRegisterCommand(dialog, exchange);
    } else {
        copyField(exchange.commandBuffer, turn->command);
        SetDlgItemText(dialog, StatusField, turn->statusText);
    }
    SetDlgItemText(dialog, CommandField, exchange.commandBuffer);
    exchange.phase = SendPhase;
    exchange.sendIndex = 0;
    return 0;
}

int sendPhase(AtExchange& exchange, const ExchangeScript& script)
{
    constexpr short last = sizeof(AtExchange::commandBuffer) - 1;
    if (exchange.sendIndex < last && exchange.commandBuffer[exchange.sendIndex] != '\0') {
        sendByte(exchange.commandBuffer[exchange.sendIndex]);
        ++exchange.sendIndex;
    }
    if (exchange.sendIndex >= last || exchange.commandBuffer[exchange.sendIndex] == '\0') {
        sendByte('\n');
        startWaiting(exchange);
        // The command that the script composed in a step of the conversation is its register
        // command; a command after the conversation (the dial) is not.
        const Turn* turn = turnFor(script, exchange.step);
        if (turn != nullptr && turn->command == nullptr)
            recordRegisterCommand(exchange.commandBuffer);
    }
    return 0;
}

} // namespace

bool profileLineAllowsEib(LPCSTR line)
{
    return std::strstr(line, "EIB") != nullptr && std::strstr(line, "disa") == nullptr;
}

namespace
{

int checkPhase(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    if (script.judgeProfileLine != nullptr)
        return script.judgeProfileLine(dialog, exchange);
    if (profileLineAllowsEib(exchange.lineBuffer))
        return script.onEibAllowed(dialog, exchange);
    endExchange(dialog, exchange, EibNotAllowed);
    return 1;
}

int runPhase(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    switch (exchange.phase) {
    case ResetPhase: return resetPhase(dialog, exchange, script);
    case ReadPhase: return readPhase(dialog, exchange, script);
    case ComposePhase: return composePhase(dialog, exchange, script);
    case SendPhase: return sendPhase(exchange, script);
    case CheckPhase: return checkPhase(dialog, exchange, script);
    }
    return 0;
}

} // namespace

AtExchange pcExchange;
AtExchange eibExchange;
AtExchange eibCheckExchange;

bool isDialling(const AtExchange& exchange)
{
    return exchange.idleLimit > ConfigureIdleLimit;
}

// A draw that would show the very cells the gauge shows is spared: only the count goes on, as
// the draw request would have moved it, so that every tick shows the cells it always showed.
void redrawGauge(HWND dialog, AtExchange& exchange)
{
    if (gaugeShowsAlready(dialog, exchange)) {
        advanceGaugeCount(exchange);
        return;
    }
    SetWindowText(GetDlgItem(dialog, GaugeControl), gaugeRedrawText);
}

void endExchange(HWND dialog, AtExchange& exchange, OutcomeKind kind)
{
    const EndLook* look = lookFor(kind);
    LPCSTR timedOut = isDialling(exchange) ? DialFailedText : TimedOutText;
    LPCSTR firstLine = look->statusText != nullptr ? look->statusText : timedOut;
    char endText[sizeof CurrentOutcome.endText];
    if (look->addedLine != nullptr)
        std::snprintf(endText, sizeof endText, "%s\r\n%s", firstLine, look->addedLine);
    else
        copyField(endText, firstLine);
    endExchangeShowing(dialog, exchange, kind, endText, nullptr);
}

void endExchangeShowing(HWND dialog, AtExchange& exchange, OutcomeKind kind, LPCSTR endText,
                        LPCSTR detail)
{
    const EndLook* look = lookFor(kind);
    settleOutcome(kind, endText, detail);
    SetDlgItemText(dialog, StatusField, CurrentOutcome.endText);
    if (look->showsStatus)
        ShowWindow(GetDlgItem(dialog, StatusField), SW_SHOW);
    SetDlgItemText(dialog, ExchangeButton, OkButtonText);
    exchange.gaugeCount = look->gaugeValue;
    redrawGauge(dialog, exchange);
    if (look->closesPort)
        closeAdapterPort();
    // What the dialog shows now is told to the log and the history: the one place where
    // every running exchange's end is known, shown and released.
    tellExchangeEnded();
}

BOOL startExchange(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    script.prepare();
    beginExchangeRecord(script);
    deviceLost = false;
    if (openAdapterPort() != 0) {
        if (portConfigured())
            endExchangeRecord(PortNotOpened, nullptr, nullptr);
        else
            endExchangeRecord(PortNotConfigured, nullptr, missingPortText());
        if (ExchangeHost.offerInterfaceDialog != nullptr)
            ExchangeHost.offerInterfaceDialog();
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
    if (isEmptyText(CurrentSettings.localMsn) || isEmptyText(CurrentSettings.dialNumber)) {
        closeAdapterPort();
        endExchangeRecord(NumberMissing, nullptr, missingNumberText());
        if (ExchangeHost.offerParameterDialog != nullptr)
            ExchangeHost.offerParameterDialog();
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
    SetTimer(dialog, ExchangeTimer, TickMilliseconds, nullptr);
    forgetGaugePicture(); // the dialog's first showing draws it
    exchange.gaugeCount = 0;
    exchange.phase = ResetPhase;
    exchange.step = 0;
    exchange.idleLimit = ConfigureIdleLimit;
    if (script.dialogTitle != nullptr)
        SetWindowText(dialog, script.dialogTitle);
    SetDlgItemText(dialog, StatusField, script.startMessage);
    return TRUE;
}

void tickExchange(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    KillTimer(dialog, ExchangeTimer);
    if (runPhase(dialog, exchange, script) != 0)
        return; // the exchange has ended: the timer stays off
    SetTimer(dialog, ExchangeTimer, TickMilliseconds, nullptr);
    redrawGauge(dialog, exchange);
}

BOOL endOnButton(HWND dialog, WPARAM id)
{
    if (id != ExchangeButton && id != IDCANCEL)
        return FALSE;
    closeAdapterPort();
    endExchangeRecord(Cancelled, nullptr, nullptr);
    KillTimer(dialog, ExchangeTimer);
    EndDialog(dialog, static_cast<int>(id));
    return TRUE;
}

void endOnDestroy(HWND dialog)
{
    closeAdapterPort();
    endExchangeRecord(Cancelled, nullptr, nullptr);
    KillTimer(dialog, ExchangeTimer);
}
