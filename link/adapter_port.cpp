// SPDX-License-Identifier: MIT
// Opening and closing the adapter's serial port from the current settings, with the
// program's German message when the port is not configured or does not open.
#include "link/adapter_port.h"

#include <cstdio>
#include <string>

#include "link/exchange_host.h"
#include "link/exchange_record.h"
#include "platform/entry.h"
#include "platform/text.h"
#include "settings/current_settings.h"

namespace
{

const char notConfiguredText[] = "nicht konfiguriert!";
const char cannotOpenFormat[] = "kann %s nicht \xF6"
                                "ffnen";
const char errorCaption[] = "Fehler";

constexpr UINT receiveQueueSize = 2048;
constexpr UINT transmitQueueSize = 1024;

void showPortError(const char* text)
{
    MessageBox(hostOwner(), text, errorCaption, MB_OK | MB_ICONHAND);
}

// The box keeps its first line as it always was; the platform's reason, naming the device,
// is the second. The same two, as one line, go to stderr and into the exchange log.
void showOpenFailure()
{
    // The name as the profile holds it may carry anything; it is shown escaped.
    const std::string port = EscapeText(CurrentSettings.portName, TEXT_ANSI);
    char firstLine[sizeof cannotOpenFormat + 4 * sizeof CurrentSettings.portName];
    std::snprintf(firstLine, sizeof firstLine, cannotOpenFormat, port.c_str());
    char reason[400];
    GetCommOpenReason(reason, sizeof reason);
    char line[sizeof firstLine + sizeof reason + 2];
    std::snprintf(line, sizeof line, reason[0] != '\0' ? "%s: %s" : "%s", firstLine, reason);
    ReportProblem(line);
    noteExchangeRecord(line);
    char text[sizeof firstLine + sizeof reason + 1];
    std::snprintf(text, sizeof text, reason[0] != '\0' ? "%s\n%s" : "%s", firstLine, reason);
    showPortError(text);
}

} // namespace

AdapterPortRecord AdapterPort = {-1, {}};

int readUnsignedDecimal(const char* text, std::uint32_t* value)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text < '0' || *text > '9')
        return 0;
    std::uint64_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (number <= 0xFFFFFFFFu)
            number = number * 10 + static_cast<std::uint64_t>(*text - '0');
    // A speed beyond 32 bits cannot be a real one; keep the largest rather than wrap.
    *value = number > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(number);
    return 1;
}

int openAdapterPort()
{
    if (!portConfigured()) {
        showPortError(notConfiguredText);
        return -1;
    }
    if (AdapterPort.commId >= 0)
        return 0;

    AdapterPort.commId =
        static_cast<short>(OpenComm(CurrentSettings.portName, receiveQueueSize, transmitQueueSize));
    if (AdapterPort.commId < 0) {
        showOpenFailure();
        return -1;
    }

    GetCommState(AdapterPort.commId, &AdapterPort.dcb);
    AdapterPort.dcb.Parity = NOPARITY;
    char definition[sizeof CurrentSettings.portName + 16];
    std::snprintf(definition, sizeof definition, "%s:9600,N,8,2", CurrentSettings.portName);
    BuildCommDCB(definition, &AdapterPort.dcb);
    // The speed of the settings replaces the 9600 of the definition; the frame stays 8N2.
    readUnsignedDecimal(CurrentSettings.baudText, &CurrentSettings.baudRate);
    AdapterPort.dcb.BaudRate = CurrentSettings.baudRate;
    SetCommState(&AdapterPort.dcb);
    return 0;
}

void closeAdapterPort()
{
    if (AdapterPort.commId >= 0)
        CloseComm(AdapterPort.commId);
    AdapterPort.commId = -1;
}
