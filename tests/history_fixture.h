// SPDX-License-Identifier: MIT
// A history of its own for each test (a fresh folder), exchange records to append, and a look
// into the file with SQLite itself, past the program's own functions.
#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text.h"
#include "program/history/history.h"
#include "tests/test_files.h"

template <std::size_t Width> void setField(char (&field)[Width], const std::string& text)
{
    std::snprintf(field, Width, "%s", text.c_str());
}

struct ExchangeRecords {
    ExchangeOutcome outcome;
    ExchangeSettingsUsed used;
};

// An ended exchange of a side for a set, at `startedAt` milliseconds, with every field set.
inline ExchangeRecords exchangeOf(const std::string& set, short side, short action, short kind,
                                  std::int64_t startedAt, const std::string& endText = "")
{
    ExchangeRecords r{};
    r.outcome.kind = kind;
    r.outcome.side = side;
    r.outcome.action = action;
    r.outcome.firmwareVariant = 2;
    setField(r.outcome.firmwareReply, "210-2");
    setField(r.outcome.registerCommand, "AT$M=345\nATS27=0S59=2S28=0S96=32S99=0&w ");
    setField(r.outcome.listing, "S27=000\nS96=032 EIB erlaubt\n");
    setField(r.outcome.eibLine, "S96=032 EIB erlaubt");
    setField(r.outcome.dialLine, side == PcSide ? "CONNECT 64000" : "");
    setField(r.outcome.endText, endText);
    setField(r.outcome.detail, "");
    r.outcome.startedAt = startedAt;
    r.outcome.endedAt = startedAt + 4200;
    setField(r.used.setName, set);
    setField(r.used.localMsn, "12");
    setField(r.used.dialNumber, "012 345");
    setField(r.used.areaCode, "012");
    setField(r.used.subscriber, "345");
    r.used.s27 = side == PcSide ? 3 : 0;
    r.used.s28 = side == PcSide ? 2 : 0;
    r.used.s59 = 2;
    r.used.s99 = side == PcSide ? -1 : 0;
    r.used.msnOff = 0;
    setField(r.used.portName, side == PcSide ? "COM2" : "COM1");
    setField(r.used.device, side == PcSide ? "/dev/ttyUSB1" : "/dev/ttyUSB0");
    setField(r.used.baudText, "9600");
    return r;
}

inline int append(const ExchangeRecords& r)
{
    return appendToHistory(r.outcome, r.used);
}

inline void collect(const HistoryRow& row, void* rows)
{
    static_cast<std::vector<HistoryRow>*>(rows)->push_back(row);
}

// The rows of one set (nullptr: all) and the result of reading them.
struct RowsRead {
    int result;
    std::vector<HistoryRow> rows;
};
inline RowsRead readHistory(const char* set)
{
    RowsRead read;
    read.result = forEachHistoryRow(set, collect, &read.rows);
    return read;
}

// The rows of the history kept under a state folder, as the program finds it there; the
// history's path is reset afterwards.
inline std::vector<HistoryRow> historyRowsUnder(const std::string& state)
{
    setHistoryPath((state + "/revuvodi/history.sqlite").c_str());
    std::vector<HistoryRow> rows = readHistory(nullptr).rows;
    setHistoryPath(nullptr);
    return rows;
}

// The first column of the first row of a query on the file, as text; "" when there is none,
// "error: ..." when SQLite refuses.
inline std::string queryFile(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        answer = std::string("error: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return answer;
    }
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        answer = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    } else if (code != SQLITE_DONE) {
        answer = std::string("error: ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return answer;
}

// Runs statements on the file, creating it; false when SQLite refuses.
inline bool runOnFile(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

class HistoryTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        dir = freshFolder("history_test");
        ASSERT_NE(dir, "");
        path = dir + "/history.sqlite";
        setHistoryPath(path.c_str());
    }
    void TearDown() override
    {
        setHistoryPath(nullptr);
        setHistoryNotice(nullptr);
        removeTree(dir);
    }

    std::string dir;
    std::string path;
};
