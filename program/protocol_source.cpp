// SPDX-License-Identifier: MIT
// A set's protocol from the history: its rows, and the reasons a protocol cannot be made.
#include "program/protocol_source.h"

#include <cstdio>
#include <string>

#include "link/exchange_record.h"
#include "platform/text.h"
#include "program/history/history.h"
#include "settings/parameter_sets.h"
#include "settings/set_names.h"

namespace
{

const char noSuchSetFormat[] = "Die Konfiguration \x84%s\x93 gibt es nicht.";
const char noExchangeFormat[] =
    "F\xFCr die Konfiguration \x84%s\x93 ist noch kein Vorgang aufgezeichnet.";
const char noNameText[] = "Bitte eine Konfiguration angeben.";
const char notWrittenFormat[] = "Das Protokoll kann nicht nach %s geschrieben werden.";
const char notPrintedText[] = "Das Protokoll konnte nicht gedruckt werden.";

void keepRow(const HistoryRow& row, void* context)
{
    static_cast<std::vector<ProtocolRow>*>(context)->push_back(ProtocolRow{row.outcome, row.used});
}

// The set's name as its latest exchange recorded it: the one the user gave it, whatever the
// letter case or blanks of the name asked for.
const char* recordedName(const char* asked, const std::vector<ProtocolRow>& rows)
{
    const char* recorded = rows.back().used.setName;
    return recorded[0] != '\0' ? recorded : asked;
}

// The set's rows, or 2 with why there is no protocol to make. A name of nothing but blanks
// names no set, though the history holds the exchanges run without one under it.
int rowsForProtocol(const char* setName, std::vector<ProtocolRow>* rows, char* reason, int size)
{
    const std::size_t width = static_cast<std::size_t>(size);
    if (checkSetName(setName, 1) == SetNameEmpty) {
        rows->clear();
        std::snprintf(reason, width, "%s", noNameText);
        return 2;
    }
    const int count = protocolRowsOf(setName, rows);
    if (count < 0) {
        std::snprintf(reason, width, "%s", historyProblem());
        return 2;
    }
    if (count == 0) {
        // The name as it was asked for, which may hold anything: shown escaped.
        std::snprintf(reason, width, isKnownSet(setName) ? noExchangeFormat : noSuchSetFormat,
                      EscapeText(setName, TEXT_ANSI).c_str());
        return 2;
    }
    return 0;
}

} // namespace

int protocolRowsOf(const char* setName, std::vector<ProtocolRow>* rows)
{
    rows->clear();
    const int count = forEachHistoryRow(setName, keepRow, rows);
    if (count == HistoryAbsent)
        return 0;
    return count < 0 ? -1 : static_cast<int>(rows->size());
}

bool isKnownSet(const char* setName)
{
    char record[8];
    readSetRecord(setName, record, sizeof record);
    return record[0] != '\0';
}

int protocolMissing(const char* setName, char* reason, int size)
{
    std::vector<ProtocolRow> rows;
    return rowsForProtocol(setName, &rows, reason, size);
}

int writeSetProtocol(const char* setName, const char* path, char* reason, int size)
{
    std::vector<ProtocolRow> rows;
    if (rowsForProtocol(setName, &rows, reason, size) != 0)
        return 2;
    const ProtocolInput input{recordedName(setName, rows), rows.data(),
                              static_cast<int>(rows.size()), wallClockMilliseconds()};
    if (writeProtocolPdf(&input, path) != 0) {
        std::snprintf(reason, static_cast<std::size_t>(size), notWrittenFormat,
                      EscapeText(path, TEXT_ANSI).c_str());
        return 2;
    }
    return 0;
}

int printSetProtocol(const char* setName, HDC dc, char* reason, int size)
{
    std::vector<ProtocolRow> rows;
    if (rowsForProtocol(setName, &rows, reason, size) != 0)
        return 2;
    const ProtocolInput input{recordedName(setName, rows), rows.data(),
                              static_cast<int>(rows.size()), wallClockMilliseconds()};
    if (printProtocol(dc, &input) != 0) {
        std::snprintf(reason, static_cast<std::size_t>(size), "%s", notPrintedText);
        return 2;
    }
    return 0;
}
