// SPDX-License-Identifier: MIT
// The history: one row for every exchange with an adapter, how it ended and the settings it
// ran with, for the installer who must document an installation and the service technician
// who comes back to it. One SQLite file, $REVUVODI_HISTORY when that is set, else
// $XDG_DATA_HOME/revuvodi/history.sqlite (an XDG_DATA_HOME that is not an absolute path does
// not count), else ~/.local/share/revuvodi/history.sqlite; a folder it creates is 0700, the
// file 0600.
//
//   appendToHistory(outcome, used)   one row, in a transaction of its own. HistoryOk, or
//                                    HistoryFailed when it could not be written: the reason
//                                    is said once (see setHistoryNotice) and the caller goes
//                                    on as before
//   forEachHistoryRow(setName, yield, context)
//                                    every row, oldest first, of one parameter set (its name
//                                    matched as the profile matches set names) or of all
//                                    (setName nullptr). The number of rows, or a result below
//                                    0: HistoryAbsent (no history yet), HistoryTooNew,
//                                    HistoryFailed (reason in historyProblem())
//   latestHistoryRow(setName, side, action, row)
//                                    the newest row of a set for one side (PcSide, EibSide)
//                                    and one action (ConfigureAction, CheckAction, or -1 for
//                                    either). 1 found, 0 none, or a result below 0 as above
//   historyPath()                    where the history is now; never nullptr
//   setHistoryPath(path)             another file for this process (nullptr: as above again)
//   historyProblem()                 why the last call failed, Windows-1252; "" after success
//   setHistoryNotice(notice)         who else hears the one line that says a row could not be
//                                    written (stderr always does), e.g. the exchange log
//
// Texts in the records are Windows-1252 as everywhere in the program; the file holds them as
// UTF-8, so a byte that Windows-1252 gives no character comes back as '?'. The kinds, sides and
// actions are stored as their numbers in link/exchange_outcome.h, which therefore never
// change. A history written by a newer version of the program is read and written by no older
// one: it is said, and the file is left as it is.
//
// Nothing here waits longer than a few seconds: a history that another copy keeps locked for
// longer counts as one that cannot be written. Every row is committed before its call returns;
// a process killed at any moment leaves a history that SQLite opens whole.
#pragma once

#include <cstdint>

#include "link/exchange_outcome.h"

enum HistoryResult : int {
    HistoryOk = 0,
    HistoryFailed = -1, // cannot be opened, read or written
    HistoryAbsent = -2, // no history file yet
    HistoryTooNew = -3, // written by a newer version of the program; left untouched
};

struct HistoryRow {
    std::int64_t id; // the row's number: rows are numbered in the order they were written
    ExchangeOutcome outcome;
    ExchangeSettingsUsed used;
};

using HistoryRowYield = void (*)(const HistoryRow& row, void* context);
using HistoryNotice = void (*)(const char* text);

int appendToHistory(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used);
int forEachHistoryRow(const char* setName, HistoryRowYield yield, void* context);
int latestHistoryRow(const char* setName, int side, int action, HistoryRow* row);

const char* historyPath();
void setHistoryPath(const char* path);
const char* historyProblem();
void setHistoryNotice(HistoryNotice notice);

// The schema version this program writes (PRAGMA user_version of the file).
int historySchemaVersion();
