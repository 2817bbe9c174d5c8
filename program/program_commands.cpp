// SPDX-License-Identifier: MIT
// The main window reaches the protocol dialog through ProgramCommands, filled here.
#include "program/program_commands.h"

#include "program/protocol_dialog.h"
#include "ui/program_commands.h"

void connectProgramCommands()
{
    ProgramCommands.runProtocolDialog = runProtocolDialog;
}
