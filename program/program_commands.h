// SPDX-License-Identifier: MIT
// The main window's commands that the program's own parts carry out (ui/program_commands.h),
// connected at start-up.
#pragma once

void connectProgramCommands();
