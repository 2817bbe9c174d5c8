// SPDX-License-Identifier: MIT
// COM names as the serial functions know them: "com1:" and "COM1" name one port.
#pragma once

#include <string>

#include "platform/types.h"

// Upper case, without a trailing ':'.
std::string CommName(LPCSTR name);
// "COM1" to "COM9", as CommName gives them.
bool IsComName(const std::string& name);
