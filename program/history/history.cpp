// SPDX-License-Identifier: MIT
// The history in SQLite: the file found and made private, its schema brought to this
// program's version step by step, one row written per exchange and rows read back for one set
// or all. The only file of the program that speaks to SQLite.
//
// The file is opened for each call and closed again, so that two copies of the program (a
// window and an exchange without one) share it as two writers: in write-ahead mode a reader
// never waits, and a writer waits for the other's row (a few milliseconds) at most
// lockWaitMilliseconds. Every statement's values are bound parameters.
#include "program/history/history.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "platform/profile.h"
#include "platform/text.h"
#include "settings/set_names.h"

namespace
{

const char historyEnvironment[] = "REVUVODI_HISTORY";
const char historyFolder[] = "/revuvodi";
const char historyFile[] = "/history.sqlite";

const char cannotWriteFormat[] =
    "Verlauf %s kann nicht geschrieben werden (%s); der Austausch wird nicht aufgezeichnet";
const char cannotReadFormat[] = "Verlauf %s kann nicht gelesen werden (%s)";
const char tooNewFormat[] = "Verlauf %s stammt von einer neueren Version des Programms "
                            "(Schema %d, dieses Programm kennt %d) und bleibt unver\xE4ndert";
const char notAFileText[] = "keine Datei";
const char noFolderText[] = "der Ordner kann nicht angelegt werden";
const char lockedText[] = "von einem anderen Programm gesperrt";
const char diskFullText[] = "Datentr\xE4ger voll";
const char readOnlyText[] = "nur lesbar";
const char cannotOpenText[] = "kann nicht ge\xF6"
                              "ffnet werden";
const char corruptText[] = "besch\xE4"
                           "digt oder keine Verlaufsdatei";
const char noPermissionText[] = "keine Berechtigung";
const char inputOutputText[] = "Ein-/Ausgabefehler";

// Longer than another copy ever holds the file for one row, short enough that an exchange's
// end does not stand still for long behind a copy that keeps it locked.
constexpr int lockWaitMilliseconds = 3000;
constexpr int writeAheadRetryMilliseconds = 10;

// Each step takes a file from one version to the next and sets the version it reached, in
// the same transaction; a new file (version 0) goes through all of them, so a file of any
// older version ends as a new one does. A later version adds a step and never changes one.
const char* const schemaSteps[] = {
    // 0 -> 1: the exchanges, one row each
    "CREATE TABLE exchange ("
    " id INTEGER PRIMARY KEY,"
    " started_at INTEGER NOT NULL," // milliseconds since 1970-01-01 00:00 UTC
    " ended_at INTEGER NOT NULL,"
    " side INTEGER NOT NULL,"   // ExchangeSide
    " action INTEGER NOT NULL," // ExchangeAction
    " kind INTEGER NOT NULL,"   // OutcomeKind
    " firmware_variant INTEGER NOT NULL,"
    " firmware_reply TEXT NOT NULL,"
    " register_command TEXT NOT NULL,"
    " listing TEXT NOT NULL,"
    " eib_line TEXT NOT NULL,"
    " dial_line TEXT NOT NULL,"
    " end_text TEXT NOT NULL,"
    " detail TEXT NOT NULL,"
    " set_name TEXT NOT NULL,"
    " local_msn TEXT NOT NULL,"
    " dial_number TEXT NOT NULL,"
    " area_code TEXT NOT NULL,"
    " subscriber TEXT NOT NULL,"
    " s27 INTEGER NOT NULL," // -1 for a register the side is not sent
    " s28 INTEGER NOT NULL,"
    " s59 INTEGER NOT NULL,"
    " s99 INTEGER NOT NULL,"
    " msn_off INTEGER NOT NULL,"
    " port TEXT NOT NULL,"
    " device TEXT NOT NULL,"
    " baud TEXT NOT NULL"
    ") STRICT;"
    "PRAGMA user_version = 1;",
    // 1 -> 2: each row's set as the profile matches set names, to find a set's rows by
    "ALTER TABLE exchange ADD COLUMN set_key TEXT NOT NULL DEFAULT '';"
    "UPDATE exchange SET set_key = revuvodi_set_key(set_name);"
    "CREATE INDEX exchange_by_set ON exchange (set_key, side, action, id);"
    "PRAGMA user_version = 2;",
};
constexpr int schemaVersion = static_cast<int>(std::size(schemaSteps));

// The columns of a row and where each lives in the two records; the statements below list
// them in this order.
enum ColumnType { WideNumber, Number, Text }; // std::int64_t, short, char[size]
enum ColumnRecord { InOutcome, InSettings };
struct Column {
    const char* name;
    ColumnRecord record;
    ColumnType type;
    std::size_t offset;
    std::size_t size; // of a text field
};
using Outcome = ExchangeOutcome;
using Used = ExchangeSettingsUsed;
const Column columns[] = {
    {"started_at", InOutcome, WideNumber, offsetof(Outcome, startedAt), 0},
    {"ended_at", InOutcome, WideNumber, offsetof(Outcome, endedAt), 0},
    {"side", InOutcome, Number, offsetof(Outcome, side), 0},
    {"action", InOutcome, Number, offsetof(Outcome, action), 0},
    {"kind", InOutcome, Number, offsetof(Outcome, kind), 0},
    {"firmware_variant", InOutcome, Number, offsetof(Outcome, firmwareVariant), 0},
    {"firmware_reply", InOutcome, Text, offsetof(Outcome, firmwareReply),
     sizeof Outcome::firmwareReply},
    {"register_command", InOutcome, Text, offsetof(Outcome, registerCommand),
     sizeof Outcome::registerCommand},
    {"listing", InOutcome, Text, offsetof(Outcome, listing), sizeof Outcome::listing},
    {"eib_line", InOutcome, Text, offsetof(Outcome, eibLine), sizeof Outcome::eibLine},
    {"dial_line", InOutcome, Text, offsetof(Outcome, dialLine), sizeof Outcome::dialLine},
    {"end_text", InOutcome, Text, offsetof(Outcome, endText), sizeof Outcome::endText},
    {"detail", InOutcome, Text, offsetof(Outcome, detail), sizeof Outcome::detail},
    {"set_name", InSettings, Text, offsetof(Used, setName), sizeof Used::setName},
    {"local_msn", InSettings, Text, offsetof(Used, localMsn), sizeof Used::localMsn},
    {"dial_number", InSettings, Text, offsetof(Used, dialNumber), sizeof Used::dialNumber},
    {"area_code", InSettings, Text, offsetof(Used, areaCode), sizeof Used::areaCode},
    {"subscriber", InSettings, Text, offsetof(Used, subscriber), sizeof Used::subscriber},
    {"s27", InSettings, Number, offsetof(Used, s27), 0},
    {"s28", InSettings, Number, offsetof(Used, s28), 0},
    {"s59", InSettings, Number, offsetof(Used, s59), 0},
    {"s99", InSettings, Number, offsetof(Used, s99), 0},
    {"msn_off", InSettings, Number, offsetof(Used, msnOff), 0},
    {"port", InSettings, Text, offsetof(Used, portName), sizeof Used::portName},
    {"device", InSettings, Text, offsetof(Used, device), sizeof Used::device},
    {"baud", InSettings, Text, offsetof(Used, baudText), sizeof Used::baudText},
};
constexpr int columnCount = static_cast<int>(std::size(columns));

std::string pathOverride;
std::string currentPath;
std::string problem;
HistoryNotice notice = nullptr;
bool writeProblemSaid = false;

// The statements, from the column table and constant words only.
std::string columnList()
{
    std::string list;
    for (const Column& column : columns)
        list += std::string(list.empty() ? "" : ", ") + column.name;
    return list;
}

std::string insertStatement()
{
    std::string values;
    for (int i = 1; i <= columnCount; ++i)
        values += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return "INSERT INTO exchange (" + columnList() + ", set_key) VALUES (" + values + ", ?" +
           std::to_string(columnCount + 1) + ")";
}

std::string selectStatement(const char* rest)
{
    return "SELECT id, " + columnList() + " FROM exchange " + rest;
}

// A text field up to its NUL, or all of it when it has none.
std::string fieldText(const char* field, std::size_t size)
{
    return std::string(field, std::find(field, field + size, '\0'));
}

// The set name as the profile matches it, as the file holds it.
std::string setKeyOf(const std::string& name)
{
    char bounded[sizeof ExchangeSettingsUsed::setName];
    CopyTextInto(name, bounded, sizeof bounded);
    char seen[sizeof CurrentSettings.currentSetName];
    seenSetName(seen, bounded);
    return AnsiToUtf8(setNameKey(seen));
}

void setKeyFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    const unsigned char* name = sqlite3_value_text(values[0]);
    std::string key =
        setKeyOf(Utf8ToAnsi(name != nullptr ? reinterpret_cast<const char*>(name) : ""));
    sqlite3_result_text(context, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

const char* reasonFor(int code)
{
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return lockedText;
    case SQLITE_FULL: return diskFullText;
    case SQLITE_READONLY: return readOnlyText;
    case SQLITE_CANTOPEN: return cannotOpenText;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return corruptText;
    case SQLITE_PERM:
    case SQLITE_AUTH: return noPermissionText;
    case SQLITE_IOERR: return inputOutputText;
    }
    return sqlite3_errstr(code);
}

// The path in a message: escaped, as every path is shown.
std::string shownPath()
{
    return Utf8ToAnsi(EscapeText(historyPath(), TEXT_UTF8));
}

void setProblem(const char* format, const char* reason)
{
    std::string path = shownPath();
    char text[1200];
    std::snprintf(text, sizeof text, format, path.c_str(), reason);
    problem = text;
}

void setTooNewProblem(int version)
{
    std::string path = shownPath();
    char text[1200];
    std::snprintf(text, sizeof text, tooNewFormat, path.c_str(), version, schemaVersion);
    problem = text;
}

// The file's schema version; a negative one is no version this program ever wrote: the file
// is taken as no history of its own.
int readVersion(sqlite3* db, int* version)
{
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            *version = sqlite3_column_int(statement, 0);
            code = *version < 0 ? SQLITE_CORRUPT : SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return code;
}

// Write-ahead: a reader never waits for a writer, and a kill at any moment leaves the file
// whole. A file in that mode stays in it; a new one is switched once, and when two copies
// make it at once the switch of one of them finds the file busy without waiting for it
// (SQLite does not call the busy handler there), so it waits here as the handler would.
int useWriteAhead(sqlite3* db)
{
    int code = SQLITE_BUSY;
    for (int waited = 0; code == SQLITE_BUSY; waited += writeAheadRetryMilliseconds) {
        code = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (code != SQLITE_BUSY || waited >= lockWaitMilliseconds)
            break;
        sqlite3_sleep(writeAheadRetryMilliseconds);
    }
    return code;
}

// Takes the file from the version it has to this program's, every step it lacks in one
// transaction: the file is at its old version or at this one, and a new file is synced to the
// disk once, not once a step. Another copy may be doing the same: the version is read again
// once the file is ours to write, and after each step.
int upgradeSchema(sqlite3* db, int version)
{
    if (version >= schemaVersion)
        return SQLITE_OK;
    int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return code;
    code = readVersion(db, &version);
    while (code == SQLITE_OK && version < schemaVersion) {
        code = sqlite3_exec(db, schemaSteps[version], nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            code = readVersion(db, &version);
    }
    if (code == SQLITE_OK)
        code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return code;
}

// Opens the history for reading (create 0) or for writing (create 1, making the file and
// its folders when they are missing). On failure db is closed and the problem set in the
// words of `format`.
int openHistory(int create, const char* format, sqlite3** db)
{
    *db = nullptr;
    const std::string path = historyPath();
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    bool exists = std::filesystem::exists(status);
    if (exists && !std::filesystem::is_regular_file(status)) {
        setProblem(format, notAFileText);
        return HistoryFailed;
    }
    if (!exists && !create)
        return HistoryAbsent;
    if (!exists && !PlatformMakeFoldersFor(path)) {
        setProblem(format, noFolderText);
        return HistoryFailed;
    }

    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int code = sqlite3_open_v2(path.c_str(), db, flags, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_busy_timeout(*db, lockWaitMilliseconds);
    if (code == SQLITE_OK)
        code =
            sqlite3_create_function(*db, "revuvodi_set_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                    nullptr, setKeyFunction, nullptr, nullptr);
    int version = 0;
    if (code == SQLITE_OK)
        code = readVersion(*db, &version);
    // A file this program starts (also one that a copy killed at its start left empty) is
    // the user's alone; SQLite gives its journals the file's permissions.
    if (code == SQLITE_OK && (version == 0 || !exists))
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    if (code == SQLITE_OK && version > schemaVersion) {
        sqlite3_close(*db);
        *db = nullptr;
        setTooNewProblem(version);
        return HistoryTooNew;
    }
    if (code == SQLITE_OK)
        code = useWriteAhead(*db);
    // Every commit reaches the disk before the exchange counts as recorded.
    if (code == SQLITE_OK)
        code = sqlite3_exec(*db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK)
        code = upgradeSchema(*db, version);
    if (code != SQLITE_OK) {
        setProblem(format, reasonFor(code));
        sqlite3_close(*db);
        *db = nullptr;
        return HistoryFailed;
    }
    return HistoryOk;
}

int bindRow(sqlite3_stmt* statement, const ExchangeOutcome& outcome,
            const ExchangeSettingsUsed& used)
{
    int code = SQLITE_OK;
    for (int i = 0; i < columnCount && code == SQLITE_OK; ++i) {
        const Column& column = columns[i];
        const char* base = column.record == InOutcome ? reinterpret_cast<const char*>(&outcome)
                                                      : reinterpret_cast<const char*>(&used);
        const char* field = base + column.offset;
        if (column.type == WideNumber) {
            std::int64_t value;
            std::memcpy(&value, field, sizeof value);
            code = sqlite3_bind_int64(statement, i + 1, value);
        } else if (column.type == Number) {
            short value;
            std::memcpy(&value, field, sizeof value);
            code = sqlite3_bind_int(statement, i + 1, value);
        } else {
            std::string text = AnsiToUtf8(fieldText(field, column.size));
            code = sqlite3_bind_text(statement, i + 1, text.c_str(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        }
    }
    if (code == SQLITE_OK) {
        std::string key = setKeyOf(fieldText(used.setName, sizeof used.setName));
        code = sqlite3_bind_text(statement, columnCount + 1, key.c_str(),
                                 static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }
    return code;
}

// The row the statement stands on (column 0 the id, then the column table's).
void readRow(sqlite3_stmt* statement, HistoryRow* row)
{
    *row = HistoryRow{};
    row->id = sqlite3_column_int64(statement, 0);
    for (int i = 0; i < columnCount; ++i) {
        const Column& column = columns[i];
        char* base = column.record == InOutcome ? reinterpret_cast<char*>(&row->outcome)
                                                : reinterpret_cast<char*>(&row->used);
        char* field = base + column.offset;
        if (column.type == WideNumber) {
            std::int64_t value = sqlite3_column_int64(statement, i + 1);
            std::memcpy(field, &value, sizeof value);
        } else if (column.type == Number) {
            short value = static_cast<short>(sqlite3_column_int(statement, i + 1));
            std::memcpy(field, &value, sizeof value);
        } else {
            const unsigned char* text = sqlite3_column_text(statement, i + 1);
            CopyTextInto(Utf8ToAnsi(text != nullptr ? reinterpret_cast<const char*>(text) : ""),
                         field, static_cast<int>(column.size));
        }
    }
}

void sayWriteProblem()
{
    if (writeProblemSaid)
        return;
    writeProblemSaid = true;
    std::fprintf(stderr, "revuvodi: %s\n", AnsiToUtf8(problem).c_str());
    if (notice != nullptr)
        notice(problem.c_str());
}

// Runs a reading statement over the history: yield for each row, or only the first into
// `first`. The number of rows, or a HistoryResult below 0.
int readRows(const std::string& sql, const char* setName, int side, int action,
             HistoryRowYield yield, void* context, HistoryRow* first)
{
    if (first != nullptr)
        *first = HistoryRow{};
    sqlite3* db = nullptr;
    int result = openHistory(0, cannotReadFormat, &db);
    if (result != HistoryOk)
        return result;
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (code == SQLITE_OK && setName != nullptr) {
        std::string key = setKeyOf(setName);
        code = sqlite3_bind_text(statement, 1, key.c_str(), static_cast<int>(key.size()),
                                 SQLITE_TRANSIENT);
    }
    if (code == SQLITE_OK && side >= 0)
        code = sqlite3_bind_int(statement, 2, side);
    if (code == SQLITE_OK && side >= 0)
        code = sqlite3_bind_int(statement, 3, action);
    int count = 0;
    while (code == SQLITE_OK) {
        int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            code = step;
            break;
        }
        HistoryRow row;
        readRow(statement, first != nullptr ? first : &row);
        ++count;
        if (first != nullptr)
            break;
        yield(row, context);
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_OK) {
        setProblem(cannotReadFormat, reasonFor(code));
        sqlite3_close(db);
        return HistoryFailed;
    }
    sqlite3_close(db);
    problem.clear();
    return count;
}

} // namespace

int appendToHistory(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used)
{
    sqlite3* db = nullptr;
    int result = openHistory(1, cannotWriteFormat, &db);
    if (result == HistoryTooNew)
        problem += "; der Austausch wird nicht aufgezeichnet";
    if (result != HistoryOk) {
        sayWriteProblem();
        return HistoryFailed;
    }
    sqlite3_stmt* statement = nullptr;
    const std::string sql = insertStatement();
    int code = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (code == SQLITE_OK)
        code = bindRow(statement, outcome, used);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_DONE)
            code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    // The row is committed by now; closing only folds the journal back into the file.
    sqlite3_close(db);
    if (code != SQLITE_OK) {
        setProblem(cannotWriteFormat, reasonFor(code));
        sayWriteProblem();
        return HistoryFailed;
    }
    problem.clear();
    writeProblemSaid = false;
    return HistoryOk;
}

int forEachHistoryRow(const char* setName, HistoryRowYield yield, void* context)
{
    static const std::string all = selectStatement("ORDER BY id");
    static const std::string ofSet = selectStatement("WHERE set_key = ?1 ORDER BY id");
    return readRows(setName != nullptr ? ofSet : all, setName, -1, -1, yield, context, nullptr);
}

int latestHistoryRow(const char* setName, int side, int action, HistoryRow* row)
{
    static const std::string latest = selectStatement(
        "WHERE set_key = ?1 AND side = ?2 AND (?3 < 0 OR action = ?3) ORDER BY id DESC LIMIT 1");
    return readRows(latest, setName != nullptr ? setName : "", side, action, nullptr, nullptr, row);
}

const char* historyPath()
{
    if (!pathOverride.empty()) {
        currentPath = pathOverride;
        return currentPath.c_str();
    }
    const char* chosen = std::getenv(historyEnvironment);
    if (chosen != nullptr && chosen[0] != '\0') {
        currentPath = chosen;
        return currentPath.c_str();
    }
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        currentPath = std::string(data) + historyFolder + historyFile;
    } else {
        std::string home = PlatformHomeFolder();
        currentPath = (home.empty() ? std::string(".") : home) + "/.local/share" + historyFolder +
                      historyFile;
    }
    return currentPath.c_str();
}

void setHistoryPath(const char* path)
{
    pathOverride = path != nullptr ? path : "";
    writeProblemSaid = false; // another file, whose problems are its own
}

const char* historyProblem()
{
    return problem.c_str();
}

void setHistoryNotice(HistoryNotice function)
{
    notice = function;
}

int historySchemaVersion()
{
    return schemaVersion;
}
