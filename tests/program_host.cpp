// SPDX-License-Identifier: MIT
// For the tests of the whole program: the exchange is connected to the program (its dialogs,
// handles and the exchange log), and the main window to the program's own commands, before
// any test runs, as the program's start connects them.
#include <gtest/gtest.h>

#include "program/exchange_observers.h"
#include "program/program_commands.h"
#include "ui/dialog_runners.h"

namespace
{

struct ProgramHost : testing::Environment {
    void SetUp() override
    {
        connectExchangeObservers();
        connectExchangeHost();
        connectProgramCommands();
    }
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new ProgramHost);

} // namespace
