// SPDX-License-Identifier: MIT
// The history as a table and as CSV. Both are made in Windows-1252, where one byte is one
// character, so that the table's columns line up by counting bytes, and turned into UTF-8 for
// the terminal at the end.
#include "program/history/history_print.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "link/exchange_record.h"
#include "platform/text.h"

namespace
{

// Reads the recorded exchanges and writes them to standard output, as aligned columns to read or
// as comma-separated lines for another program. printHistory drives it: collectRow copies each row
// the history yields into a vector, and historyTable or historyCsv then builds the whole output as
// one string before a byte of it is written. The small helpers turn single values into cell text
// and keep no state between calls. Failures go to standard error, and so does the sentence about a
// missing history in CSV mode, so that redirected CSV holds nothing but CSV.
const char dateHeading[] = "Datum";
const char timeHeading[] = "Zeit";
const char sideHeading[] = "Seite";
const char setHeading[] = "Konfiguration";
const char portHeading[] = "Port";
const char resultHeading[] = "Ergebnis";
const char noneText[] = "-";
const char lineSeparator[] = " / ";
// The 27 names stand in the order of the fields array in historyCsv. Nothing checks that the two
// agree, so a column must be added, moved or removed in both places.
const char csvHeader[] =
    "nr,beginn,ende,seite,aktion,ergebnis,konfiguration,port,geraet,baud,msn,rufnummer,"
    "vorwahl,teilnehmer,s27,s28,s59,s99,msn_aus,firmware,antwort_ati,registerbefehl,liste,"
    "s96_zeile,wahlzeile,endtext,detail";
const char absentFormat[] =
    "Noch kein Verlauf: bisher ist kein Austausch aufgezeichnet (%s gibt es noch nicht).";
const char emptyText[] = "Im Verlauf ist noch kein Austausch aufgezeichnet.";
// \x84 and \x93 are the German opening and closing quotation marks in Windows-1252.
const char setEmptyFormat[] =
    "F\xFCr die Konfiguration \x84%s\x93 ist kein Austausch aufgezeichnet.";

// Indexed by the kind's number, so the order here is that of the enumeration. Some words are split
// into two literals because a hex escape takes every hex digit that follows: in
// "\xFCberschreitung" the b and e would become part of the escape.
const char* const kindTexts[] = {
    "nicht beendet",
    "konfiguriert",
    "konfiguriert, Firmware-Warnung",
    "verbunden",
    "Verbindung ausgel\xF6st",
    "Zeit\xFC"
    "berschreitung",
    "Zeit\xFC"
    "berschreitung beim W\xE4hlen",
    "EIB-Protokoll nicht erlaubt",
    "abgebrochen",
    "Schnittstelle nicht ge\xF6"
    "ffnet",
    "Rufnummer fehlt",
    "Ger\xE4t getrennt",
    "keine erwartete Antwort",
    "Pr\xFC"
    "fung: stimmt \xFC"
    "berein",
    "Pr\xFC"
    "fung: Abweichung",
    "Pr\xFC"
    "fung: nicht lesbar",
    "Schnittstelle nicht eingerichtet",
};
// This catches a missing or surplus word, but not two words that have changed places.
static_assert(sizeof kindTexts / sizeof kindTexts[0] == PortNotConfigured + 1,
              "a word for every kind of outcome");

// Local date and time of a moment in milliseconds since 1970; empty for 0.
std::string localTime(std::int64_t milliseconds, const char* format)
{
    // 0 stands for a moment that was not recorded. Without this test it would appear as a date
    // around the start of 1970.
    if (milliseconds == 0)
        return "";
    std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    const std::tm* local = std::localtime(&seconds);
    // Starts empty, so a moment that localtime cannot convert gives an empty text too.
    char text[40] = "";
    if (local != nullptr)
        std::strftime(text, sizeof text, format, local);
    return text;
}

// Each line break (CR LF, CR or LF) as " / ".
std::string oneLine(const char* text)
{
    std::string line;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') {
            // Takes CR LF as one break: "a\r\nb" becomes "a / b", not "a /  / b".
            if (*p == '\r' && p[1] == '\n')
                ++p;
            line += lineSeparator;
        } else {
            line += *p;
        }
    }
    return line;
}

// How the exchange ended, in the words of the exchange log's end line; for one that never
// showed an end text, with the reason beside it.
std::string resultText(const ExchangeOutcome& outcome)
{
    char described[sizeof outcome.endText + sizeof outcome.detail];
    std::string text = describeOutcome(outcome, described, sizeof described);
    // The detail is added only when there is no end text and the description does not contain it
    // already, so that the reason is not told twice.
    if (outcome.endText[0] == '\0' && outcome.detail[0] != '\0' &&
        text.find(outcome.detail) == std::string::npos)
        text += std::string(": ") + outcome.detail;
    return oneLine(text.c_str());
}

std::string orNone(const char* text)
{
    return text[0] != '\0' ? text : noneText;
}

// A name from the profile as the table shows it: escaped, as every name is shown.
std::string shownName(const char* text)
{
    // Escaping happens before historyTable measures its columns, so the widths count the
    // characters that are really printed.
    return EscapeText(orNone(text), TEXT_ANSI);
}

std::string padded(const std::string& text, std::size_t width)
{
    // The sizes are unsigned, so the difference is taken only when width is the larger one. A text
    // that is already wider comes back uncut.
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string csvField(const std::string& text)
{
    // Only a comma, a quotation mark or a line break makes quoting necessary. A quotation mark
    // inside is doubled: 5" lang becomes "5"" lang".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string registerText(short value)
{
    // A negative value means that none is recorded and gives an empty field, while 0 is a real
    // value and is written as "0".
    return value < 0 ? "" : std::to_string(value);
}

const char* firmwareText(int variant)
{
    return variant == 1 ? "210" : variant == 2 ? "210-2" : "";
}

void collectRow(const HistoryRow& row, void* context)
{
    // The context must be the vector that printHistory passes. The row is copied, so it outlives
    // the callback.
    static_cast<std::vector<HistoryRow>*>(context)->push_back(row);
}

} // namespace

const char* outcomeKindText(int kind)
{
    // The kind may come from a stored number, so one outside the table gives "-" instead of an
    // access beyond its end.
    if (kind < 0 || kind >= static_cast<int>(std::size(kindTexts)))
        return noneText;
    return kindTexts[kind];
}

std::string historyTable(const HistoryRow* rows, int count)
{
    constexpr int columnCount = 6;
    std::vector<std::vector<std::string>> cells;
    cells.push_back(
        {dateHeading, timeHeading, sideHeading, setHeading, portHeading, resultHeading});
    for (int i = 0; i < count; ++i) {
        const HistoryRow& row = rows[i];
        std::string side = exchangeSideName(row.outcome.side);
        // Only a check is marked beside the side's name; a row without the mark is any other
        // action.
        if (row.outcome.action == CheckAction)
            side = side + " (" + exchangeActionName(CheckAction) + ")";
        cells.push_back({localTime(row.outcome.startedAt, "%Y-%m-%d"),
                         localTime(row.outcome.startedAt, "%H:%M:%S"), side,
                         shownName(row.used.setName), shownName(row.used.portName),
                         resultText(row.outcome)});
    }
    std::size_t widths[columnCount] = {};
    for (const auto& line : cells)
        for (int c = 0; c < columnCount; ++c)
            widths[c] = std::max(widths[c], line[c].size());
    std::string table;
    for (const auto& line : cells) {
        std::string text;
        // The last column is left out of the padding, so lines do not end in blanks and a long
        // result widens no other line.
        for (int c = 0; c < columnCount - 1; ++c)
            text += padded(line[c], widths[c]) + "  ";
        table += text + line[columnCount - 1] + "\n";
    }
    return AnsiToUtf8(table);
}

std::string historyCsv(const HistoryRow* rows, int count)
{
    std::string csv = std::string(csvHeader) + "\r\n";
    for (int i = 0; i < count; ++i) {
        const ExchangeOutcome& outcome = rows[i].outcome;
        const ExchangeSettingsUsed& used = rows[i].used;
        // Names and texts go in as recorded, neither escaped nor joined into one line as in the
        // table; csvField quotes any line breaks they contain. A row without a side gets an empty
        // field.
        const std::string fields[] = {
            std::to_string(rows[i].id),
            localTime(outcome.startedAt, "%Y-%m-%d %H:%M:%S"),
            localTime(outcome.endedAt, "%Y-%m-%d %H:%M:%S"),
            outcome.side == NoSide ? "" : exchangeSideName(outcome.side),
            exchangeActionName(outcome.action),
            outcomeKindText(outcome.kind),
            used.setName,
            used.portName,
            used.device,
            used.baudText,
            used.localMsn,
            used.dialNumber,
            used.areaCode,
            used.subscriber,
            registerText(used.s27),
            registerText(used.s28),
            registerText(used.s59),
            registerText(used.s99),
            registerText(used.msnOff),
            firmwareText(outcome.firmwareVariant),
            outcome.firmwareReply,
            outcome.registerCommand,
            outcome.listing,
            outcome.eibLine,
            outcome.dialLine,
            outcome.endText,
            outcome.detail,
        };
        std::string line = csvField(fields[0]);
        for (std::size_t f = 1; f < std::size(fields); ++f)
            line += "," + csvField(fields[f]);
        csv += line + "\r\n";
    }
    return AnsiToUtf8(csv);
}

int printHistory(const char* setName, int csv)
{
    std::vector<HistoryRow> rows;
    int count = forEachHistoryRow(setName, collectRow, &rows);
    // A missing history is no error, hence status 0. In CSV mode standard output still gets the
    // header line, so a reader finds a valid file with no records.
    if (count == HistoryAbsent) {
        // The words are Windows-1252, the path as the file system names it, escaped.
        char text[sizeof absentFormat + 4 * 4096 + 200];
        std::snprintf(text, sizeof text, AnsiToUtf8(absentFormat).c_str(),
                      EscapeText(historyPath(), TEXT_UTF8).c_str());
        // With a count of 0 the null pointer is not read; only the header comes back.
        if (csv)
            std::fputs(historyCsv(nullptr, 0).c_str(), stdout);
        std::fprintf(csv ? stderr : stdout, "%s%s\n", csv ? "revuvodi: " : "", text);
        return 0;
    }
    if (count < 0) {
        std::fprintf(stderr, "revuvodi: %s\n", AnsiToUtf8(historyProblem()).c_str());
        return 2;
    }
    // Stands before the test for an empty result, so an empty selection gives the bare header here
    // and not a German sentence.
    if (csv) {
        std::fputs(historyCsv(rows.data(), count).c_str(), stdout);
        return 0;
    }
    if (count == 0) {
        // Filled only when a set is named; otherwise it stays unset and emptyText is printed in
        // its place.
        char text[sizeof setEmptyFormat + 4 * 100];
        if (setName != nullptr)
            std::snprintf(text, sizeof text, setEmptyFormat,
                          EscapeText(setName, TEXT_ANSI).c_str());
        std::puts(AnsiToUtf8(setName != nullptr ? text : emptyText).c_str());
        return 0;
    }
    std::fputs(historyTable(rows.data(), count).c_str(), stdout);
    return 0;
}
