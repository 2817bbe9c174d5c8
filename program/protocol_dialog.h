// SPDX-License-Identifier: MIT
// The protocol dialog "PROTOKOLL" (the last item of the first menu): choose a set,
// see every set with its latest outcome, print the chosen set's protocol through the print
// dialog or save it as PDF through the save dialog.
//
//   protocolDialogProc              the dialog procedure
//   runProtocolDialog()             runs the dialog modally with the main window as owner
//   overviewLine(name, rows, n, text, size)  one line of the overview: the set, its verdict
//                                   in short (with what a later check of the EIB side
//                                   found) and the time of its latest exchange
#pragma once

#include "program/protocol.h"

BOOL CALLBACK protocolDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void runProtocolDialog();
LPSTR overviewLine(const char* setName, const ProtocolRow* rows, int count, LPSTR text, int size);
