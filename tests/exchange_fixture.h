// SPDX-License-Identifier: MIT
// A SEND dialog created modeless over a serial device in memory, with an adapter that
// answers each command line from a table. Ticks are sent by hand: no real timer runs.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "link/adapter_port.h"
#include "link/at_exchange.h"
#include "link/exchange_dialog.h"
#include "link/exchange_scripts.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "resources/resource_ids.h"
#include "settings/current_settings.h"
#include "ui/program_handles.h"

struct RecordedBox {
    std::string text;
    std::string caption;
    UINT type;
    std::string sentBefore; // what the adapter had received when the box came up
};

// Replies a terminal adapter gives; a command line maps to the bytes it answers with.
struct FakeAdapter {
    MemoryCommDevice device;
    std::map<std::string, std::string> replies;
    std::string dialReply = "\r\nCONNECT 64000\r\n";
    std::size_t seen = 0;
    std::string partial;

    FakeAdapter();
    // Answers the command lines completed since the last call.
    void answer();
    // A fresh device (still attached), nothing seen.
    void reset();
};

class ExchangeTest : public testing::Test
{
  protected:
    FakeAdapter adapter;
    HWND dialog = nullptr;
    std::vector<RecordedBox> boxes;
    std::vector<std::string> otherDialogs; // captions of the dialogs the exchange opened
    DLGPROC procedure = pcSideExchangeProc;
    AtExchange* exchange = &pcExchange;

    void SetUp() override;
    void TearDown() override;

    // Opens the dialog; its WM_INITDIALOG starts the exchange.
    void open(DLGPROC dialogProcedure = pcSideExchangeProc);
    void openEibSide();
    void openEibCheck();
    // Before each case of a table: the dialog of the case before closed, a fresh adapter.
    void nextCase();
    void tick(int count = 1);
    // A tick with no answer from the adapter.
    void rawTick(int count = 1);
    // Ticks (answering after each) until the button reads "OK"; the number of ticks taken,
    // or -1 when it did not end within limit.
    int runToEnd(int limit = 2000);
    std::string text(int id);
    bool ended() { return text(ExchangeButton) == "OK"; }
};

// The byte stream of a whole exchange up to (and including) the listing request.
std::string configureStream(const std::string& registerCommand);
