// SPDX-License-Identifier: MIT
// The exchange dialog (template "Send"): one procedure per adapter, each with its own
// exchange record and script.
#pragma once

#include "platform/windows.h"

BOOL CALLBACK pcSideExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK eibSideExchangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The check of the EIB side's adapter, in the same dialog; it writes nothing.
BOOL CALLBACK eibCheckProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
