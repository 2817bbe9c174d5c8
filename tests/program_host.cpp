// SPDX-License-Identifier: MIT
// For the tests of the whole program: the exchange is connected to the program (its dialogs,
// handles and the exchange log) before any test runs, as the program's start connects it.
#include <gtest/gtest.h>

#include "program/exchange_observers.h"
#include "ui/dialog_runners.h"

namespace
{

struct ProgramHost : testing::Environment {
    void SetUp() override
    {
        connectExchangeObservers();
        connectExchangeHost();
    }
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new ProgramHost);

} // namespace
