// SPDX-License-Identifier: MIT
// What the tests of the protocol in the window and on the command line share: a profile with
// two sets, and a history of the test's own in which "Schule Nord" is put into service, the
// set "Beispiel" has no exchange yet, and "Altbau", gone from the profile, failed once.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "program/history/history.h"
#include "tests/pdf_reader.h"
#include "tests/program_fixture.h"
#include "tests/test_files.h"

constexpr std::int64_t ProtocolMorning = 1798192800000; // 25.12.2026 10:00:00 UTC
constexpr std::int64_t ProtocolMinute = 60000;

template <std::size_t N> void setProtocolField(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

inline void recordExchange(const char* setName, short side, short kind, std::int64_t at,
                           const char* endText)
{
    ExchangeOutcome outcome{};
    ExchangeSettingsUsed used{};
    outcome.kind = kind;
    outcome.side = side;
    outcome.action = ConfigureAction;
    outcome.startedAt = at;
    outcome.endedAt = at + 20000;
    setProtocolField(outcome.firmwareReply, "210-2");
    setProtocolField(outcome.registerCommand, "AT$M=345\nATS27=0S59=2S28=0S96=32S99=0&w ");
    setProtocolField(outcome.eibLine, "S96:032 EIB-Protokoll erlaubt");
    setProtocolField(outcome.endText, endText);
    setProtocolField(used.setName, setName);
    setProtocolField(used.localMsn, "12");
    setProtocolField(used.dialNumber, "012 345");
    setProtocolField(used.portName, side == PcSide ? "COM2" : "COM1");
    setProtocolField(used.baudText, "9600");
    ASSERT_EQ(appendToHistory(outcome, used), HistoryOk) << historyProblem();
}

class ProtocolHistory : public testing::Test
{
  protected:
    ScratchProfile profile{"revuvodi-protocol"};
    std::string folder;

    static void SetUpTestSuite()
    {
        // The protocol's dates are local time; the tests read them in UTC.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(havePoppler()) << "pdftotext, pdfinfo and pdftoppm (poppler-utils) are needed";
        folder = (std::filesystem::path(testing::TempDir()) /
                  ("protocol_" + std::to_string(getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        removeTree(folder);
        std::filesystem::create_directories(folder);
        setHistoryPath(historyFile().c_str());
        profile.write("COM=COM1\r\nBAUD=9600\r\nCURRPAR=Schule Nord\r\nPARA000=Schule Nord\r\n"
                      "PARA001=Beispiel\r\n"
                      "Schule Nord=X0 0 N012 M345 T20\r\nBeispiel=X0 0 N089 M777 T00\r\n");
        recordExchange("Schule Nord", EibSide, EibConfigured, ProtocolMorning,
                       "Trivo21 erfolgreich konfiguriert\r\nTerminaladapter kann jetzt an EIB "
                       "angeschlossen werden");
        recordExchange("Schule Nord", PcSide, Connected, ProtocolMorning + ProtocolMinute,
                       "Verbindung aufgebaut, EIB-SW kann gestartet werden");
        recordExchange("Altbau", EibSide, TimedOut, ProtocolMorning + 2 * ProtocolMinute,
                       "Trivo21 konnte nicht konfiguriert werden");
    }

    void TearDown() override
    {
        setHistoryPath(nullptr);
        removeTree(folder);
    }

    std::string historyFile() const { return folder + "/history.sqlite"; }
};
