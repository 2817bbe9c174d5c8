// SPDX-License-Identifier: MIT
// The history on the command line, for a terminal or a spreadsheet.
//
//   historyTable(rows, count)   a table, UTF-8: a header line, then one line per row in the
//                               order given, with date and time (local), side, set, port and
//                               the end text the dialog showed, its line breaks as " / "
//   historyCsv(rows, count)     CSV (RFC 4180: fields quoted where needed, lines ended by
//                               CR LF), UTF-8: a header line, then one line per row with every
//                               field of the row
//   printHistory(setName, csv)  the history (all sets, or the one named, Windows-1252) on
//                               standard output, oldest first; the exit status: 0, also when
//                               nothing is recorded yet (a German line says so), 2 when the history
//                               cannot be read
//   outcomeKindText(kind)       the kind in a few German words
#pragma once

#include <string>

#include "program/history/history.h"

std::string historyTable(const HistoryRow* rows, int count);
std::string historyCsv(const HistoryRow* rows, int count);
int printHistory(const char* setName, int csv);
const char* outcomeKindText(int kind);
