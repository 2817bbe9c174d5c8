#include "link/at_exchange.h"

#include <cstring>

#include "link/adapter_port.h"
#include "link/exchange_record.h"
#include "settings/current_settings.h"
#include "ui/app.h"

const char ResetSequence[16] = {'A', 'T', '\n', 'A', 'T', '&', 'F',  '\n',
                                'A', 'T', 'E',  '0', 'Q', '0', '\n', '\0'};
const char TimedOutText[] = "Trivo21 konnte nicht konfiguriert werden";
const char DialFailedText[] = "Verbindung konnte nicht aufgebaut werden";
const char ConnectedText[] = "Verbindung aufgebaut, EIB-SW kann gestartet werden";
const char EibNotAllowedText[] = "Trivo21 erlaubt EIB-Protokoll nicht";
const char RegistersText[] = "S-Register werden eingestellt";
const char OkButtonText[] = "OK";

namespace
{

const char identifyText[] = "Trivo wird identifiziert";
const char listingText[] = "EIB-Konfiguration wird abgefragt ";
const char gaugeRedrawText[] = "  ";

constexpr short resetLength = 15;
constexpr short longestLine = 255;
// A tick never reads more than the receive queue holds, so even a stream of bare line
// ends cannot keep one tick busy.
constexpr int mostBytesPerTick = 2048;

void sendByte(char byte)
{
    WriteComm(AdapterPort.commId, &byte, 1);
}

void emptyLine(AtExchange& exchange)
{
    exchange.lineLength = 0;
    exchange.lineBuffer[0] = '\0';
}

void advanceTo(AtExchange& exchange, short step)
{
    exchange.phase = ComposePhase;
    exchange.step = step;
    exchange.idleTicks = 0;
    emptyLine(exchange);
}

bool lineBegins(const AtExchange& exchange, const char* prefix)
{
    return std::strncmp(exchange.lineBuffer, prefix, std::strlen(prefix)) == 0;
}

bool lineIs(const AtExchange& exchange, const char* text)
{
    return std::strcmp(exchange.lineBuffer, text) == 0;
}

int resetPhase(HWND dialog, AtExchange& exchange)
{
    if (exchange.step < resetLength) {
        sendByte(ResetSequence[exchange.step]);
        ++exchange.step;
        return 0;
    }
    SetDlgItemText(dialog, CommandField, "ATI");
    exchange.phase = ReadPhase;
    exchange.step = 0;
    exchange.idleTicks = 0;
    emptyLine(exchange);
    return 0;
}

// Reads until one line is complete or nothing more waits. The byte is preset to a line feed
// so that a read bringing nothing also ends a started line: a partial line is never carried
// over to the next tick.
void readLine(AtExchange& exchange)
{
    for (int reads = 0; reads < mostBytesPerTick; ++reads) {
        char byte = '\n';
        int count = ReadComm(AdapterPort.commId, &byte, 1);
        GetCommError(AdapterPort.commId, nullptr);
        if (exchange.idleTicks < 0x7FFF)
            ++exchange.idleTicks;
        if (count != 0)
            exchange.idleTicks = 0;
        if (byte == '\n' || byte == '\r' || exchange.lineLength >= longestLine) {
            if (exchange.lineLength != 0) {
                exchange.lineLength = 0;
                return;
            }
        } else {
            exchange.lineBuffer[exchange.lineLength] = byte;
            ++exchange.lineLength;
            exchange.lineBuffer[exchange.lineLength] = '\0';
        }
        if (count == 0)
            return;
    }
}

int evaluateLine(HWND dialog, AtExchange& exchange)
{
    if (isDialling(exchange)) {
        if (lineBegins(exchange, "RELEAS")) {
            endExchange(dialog, exchange, DialFailedText, GaugeFailed, false);
            return 1;
        }
        if (lineBegins(exchange, "CONN")) {
            endExchange(dialog, exchange, ConnectedText, GaugeSucceeded, true);
            return 1;
        }
    }
    if (exchange.step == 1) {
        if (lineIs(exchange, "210")) {
            CurrentSettings.firmwareVariant = 1;
            advanceTo(exchange, 2);
        } else if (lineIs(exchange, "210-2")) {
            CurrentSettings.firmwareVariant = 2;
            advanceTo(exchange, 2);
        }
    }
    if ((exchange.step == 0 || exchange.step == 2) && lineIs(exchange, "OK"))
        advanceTo(exchange, static_cast<short>(exchange.step + 1));
    if (exchange.step == 3) {
        if (lineBegins(exchange, "S96")) {
            exchange.phase = CheckPhase;
            exchange.step = 4;
            exchange.idleTicks = 0;
        } else {
            emptyLine(exchange);
        }
    }
    return 0;
}

int readPhase(HWND dialog, AtExchange& exchange)
{
    readLine(exchange);
    SetDlgItemText(dialog, ReplyField, exchange.lineBuffer);
    if (exchange.idleTicks > exchange.idleLimit) {
        endExchange(dialog, exchange, isDialling(exchange) ? DialFailedText : TimedOutText,
                    GaugeFailed, false);
        return 1;
    }
    return evaluateLine(dialog, exchange);
}

int composePhase(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    if (exchange.step == 1) {
        copyField(exchange.commandBuffer, "ATI");
        SetDlgItemText(dialog, StatusField, identifyText);
    } else if (exchange.step == 2) {
        script.composeRegisterCommand(dialog, exchange);
    } else {
        copyField(exchange.commandBuffer, "AT&V");
        SetDlgItemText(dialog, StatusField, listingText);
    }
    SetDlgItemText(dialog, CommandField, exchange.commandBuffer);
    exchange.phase = SendPhase;
    exchange.sendIndex = 0;
    return 0;
}

int sendPhase(AtExchange& exchange)
{
    constexpr short last = sizeof(AtExchange::commandBuffer) - 1;
    if (exchange.sendIndex < last && exchange.commandBuffer[exchange.sendIndex] != '\0') {
        sendByte(exchange.commandBuffer[exchange.sendIndex]);
        ++exchange.sendIndex;
    }
    if (exchange.sendIndex >= last || exchange.commandBuffer[exchange.sendIndex] == '\0') {
        sendByte('\n');
        exchange.phase = ReadPhase;
    }
    return 0;
}

int checkPhase(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    if (std::strstr(exchange.lineBuffer, "EIB") != nullptr &&
        std::strstr(exchange.lineBuffer, "disa") == nullptr)
        return script.onEibAllowed(dialog, exchange);
    endExchange(dialog, exchange, EibNotAllowedText, GaugeFailed, true);
    ShowWindow(GetDlgItem(dialog, StatusField), SW_SHOW);
    return 1;
}

int runPhase(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    switch (exchange.phase) {
    case ResetPhase: return resetPhase(dialog, exchange);
    case ReadPhase: return readPhase(dialog, exchange);
    case ComposePhase: return composePhase(dialog, exchange, script);
    case SendPhase: return sendPhase(exchange);
    case CheckPhase: return checkPhase(dialog, exchange, script);
    }
    return 0;
}

} // namespace

AtExchange pcExchange;
AtExchange eibExchange;

bool isDialling(const AtExchange& exchange)
{
    return exchange.idleLimit > ConfigureIdleLimit;
}

void redrawGauge(HWND dialog)
{
    SetWindowText(GetDlgItem(dialog, GaugeControl), gaugeRedrawText);
}

void endExchange(HWND dialog, AtExchange& exchange, LPCSTR statusText, short gaugeValue,
                 bool closePort)
{
    SetDlgItemText(dialog, StatusField, statusText);
    SetDlgItemText(dialog, ExchangeButton, OkButtonText);
    exchange.gaugeCount = gaugeValue;
    redrawGauge(dialog);
    if (closePort)
        closeAdapterPort();
}

BOOL startExchange(HWND dialog, AtExchange& exchange, const ExchangeScript& script)
{
    script.prepare();
    beginExchangeRecord(script);
    if (openAdapterPort() != 0) {
        endExchangeRecord(NotStartedText);
        runInterfaceDialog();
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
    if (isEmptyText(CurrentSettings.localMsn) || isEmptyText(CurrentSettings.dialNumber)) {
        closeAdapterPort();
        endExchangeRecord(missingNumberText());
        runParameterDialog();
        EndDialog(dialog, IDCANCEL);
        return FALSE;
    }
    SetTimer(dialog, ExchangeTimer, TickMilliseconds, nullptr);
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
    if (runPhase(dialog, exchange, script) != 0) {
        endExchangeRecordAsShown(dialog);
        return; // the exchange has ended: the timer stays off
    }
    SetTimer(dialog, ExchangeTimer, TickMilliseconds, nullptr);
    redrawGauge(dialog);
}

BOOL endOnButton(HWND dialog, WPARAM id)
{
    if (id != ExchangeButton && id != IDCANCEL)
        return FALSE;
    closeAdapterPort();
    endExchangeRecord(CancelledText);
    KillTimer(dialog, ExchangeTimer);
    EndDialog(dialog, static_cast<int>(id));
    return TRUE;
}
