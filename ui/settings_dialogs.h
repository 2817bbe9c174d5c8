// Procedures of the interface configuration and parameter-set dialogs.
#pragma once

#include "platform/windows.h"

BOOL CALLBACK interfaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK parameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
