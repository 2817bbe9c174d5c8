// SPDX-License-Identifier: MIT
// The whole commissioning path with the program's own windows: the interface dialog, a
// parameter set, the EIB-side exchange against one simulated adapter, then the PC-side
// exchange against a second one that reaches the first over the simulated ISDN line. The
// profile is checked afterwards and after a restart, and the history as `--history` shows it.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "link/exchange_scripts.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/windows.h"
#include "program/history/history.h"
#include "program_fixture.h"
#include "program_run.h"
#include "resources/resource_ids.h"
#include "settings/current_settings.h"
#include "sim_process.h"
#include "test_files.h"
#include "ui/main_window.h"
#include "ui/program_handles.h"

namespace
{

// Answers each dialog as it opens, as the person commissioning the installation would.
struct Commissioner {
    int port = 1;                  // the COM port to choose in the interface dialog
    std::vector<std::string> ends; // the status texts the exchanges ended with
    std::vector<std::string> seen; // the captions of the dialogs, in order

    void answer(HWND dialog)
    {
        std::string title = captionOf(dialog);
        seen.push_back(title);
        if (title == "Konfiguration ") {
            SendDlgItemMessage(dialog, InterfaceControls::portList, LB_SETTOPINDEX,
                               static_cast<WPARAM>(port - 1), 0);
            SetDlgItemText(dialog, InterfaceControls::msnField, "12");
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        } else if (title == "Parameter-Einstellungen ") {
            SetDlgItemText(dialog, ParameterControls::nameBox, "Anlage Nord");
            SetDlgItemText(dialog, ParameterControls::areaField, "012");
            SetDlgItemText(dialog, ParameterControls::subscriberField, "345");
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        } else {
            waitForTheEnd(dialog);
        }
    }

    // An exchange: OK is pressed once the button reads "OK".
    void waitForTheEnd(HWND dialog)
    {
        auto* poll = new QTimer;
        poll->start(20);
        QObject::connect(poll, &QTimer::timeout, [this, dialog, poll] {
            if (!IsWindow(dialog) || itemText(dialog, ExchangeButton) == "OK") {
                if (IsWindow(dialog)) {
                    ends.push_back(itemText(dialog, StatusField));
                    PostMessage(dialog, WM_COMMAND, ExchangeButton, 0);
                }
                poll->deleteLater();
            }
        });
    }
};

class Commissioning : public testing::Test
{
  protected:
    ScratchProfile profile{"revuvodi-commission"};
    std::string history;

    void SetUp() override
    {
        // The history of this commissioning alone, as the program and --history find it.
        history = profile.path + ".history.sqlite";
        setenv("REVUVODI_HISTORY", history.c_str(), 1);
        CurrentSettings = CurrentSettingsRecord{};
        instanceHandle = PlatformInstance();
        registerMainClass(instanceHandle);
        PlatformSetMessageBoxHook([](HWND, LPCSTR message, LPCSTR, UINT) {
            ADD_FAILURE() << "message box: " << message;
            return IDOK;
        });
    }

    void TearDown() override
    {
        unsetenv("REVUVODI_HISTORY");
        for (const char* end : {"", "-wal", "-shm"})
            std::remove((history + end).c_str());
        PlatformSetDialogHook(nullptr);
        PlatformSetMessageBoxHook(nullptr);
    }
};

TEST_F(Commissioning, FromTheInterfaceToTheConnectionAndAfterARestart)
{
    AdaptersOnOneLine adapters;
    ASSERT_TRUE(adapters.start());

    Commissioner person;
    PlatformSetDialogHook([&person](HWND dialog) { person.answer(dialog); });
    ASSERT_EQ(createMainWindow(instanceHandle), 1); // no COM yet: the interface dialog opens

    // The EIB-side adapter is cabled to COM1; the rest goes through the menu's commands.
    std::vector<WPARAM> commands = {IDM_PARAMS, IDM_SEND_EIB, IDM_CONFIG, IDM_SEND_PC, IDM_EXIT};
    // Each command runs its modal dialog to the end before the next is chosen: the next one
    // waits until the dialog before it has opened and, with the main window enabled again,
    // has ended. The first waits for the interface dialog of the start.
    std::function<void(std::size_t, std::size_t)> next = [&](std::size_t i, std::size_t opened) {
        if (i >= commands.size() || !IsWindow(mainWindow))
            return;
        if (person.seen.size() < opened || !IsWindowEnabled(mainWindow)) {
            QTimer::singleShot(20, [&, i, opened] { next(i, opened); });
            return;
        }
        if (commands[i] == IDM_CONFIG)
            person.port = 2; // recabled: the PC-side adapter on COM2
        std::size_t withItsDialog = person.seen.size() + 1;
        PostMessage(mainWindow, WM_COMMAND, commands[i], 0);
        QTimer::singleShot(0, [&, i, withItsDialog] { next(i + 1, withItsDialog); });
    };
    QTimer::singleShot(0, [&] { next(0, 1); });
    ASSERT_TRUE(runProgramUntilQuit(60000)) << "the commissioning did not finish in time";

    EXPECT_EQ(person.ends, (std::vector<std::string>{EibConfiguredText, ConnectedText}));
    EXPECT_EQ(profileValue("COM"), "COM2");
    EXPECT_EQ(profileValue("BAUD"), "9600");
    EXPECT_EQ(profileValue("LOCAL_MSN"), "12");
    EXPECT_EQ(profileValue("CURRPAR"), "Anlage Nord");
    EXPECT_EQ(profileValue("PARA000"), "Anlage Nord");
    EXPECT_EQ(profileValue("Anlage Nord"), "X0 0 N012 M345 T00");
    EXPECT_EQ(profileValue("ISDN_NR"), "012 345");
    EXPECT_EQ(adapters.eibSide.received().find("AT$M=345\nATS27=0S59=0S28=0S96=32S99=0&w \n") !=
                  std::string::npos,
              true);
    EXPECT_NE(adapters.pcSide.received().find("ATD012 345\n"), std::string::npos);

    // Both exchanges are in the history, and --history shows them as the dialogs ended.
    HistoryRow eib, pc;
    ASSERT_EQ(latestHistoryRow("Anlage Nord", EibSide, ConfigureAction, &eib), 1)
        << historyProblem();
    ASSERT_EQ(latestHistoryRow("Anlage Nord", PcSide, ConfigureAction, &pc), 1);
    EXPECT_EQ(eib.outcome.kind, EibConfigured);
    EXPECT_STREQ(eib.outcome.endText, EibConfiguredText);
    EXPECT_STREQ(eib.used.portName, "COM1");
    EXPECT_EQ(eib.used.s59, 0);
    EXPECT_NE(std::string(eib.outcome.registerCommand).find("AT$M=345\n"), std::string::npos);
    EXPECT_EQ(pc.outcome.kind, Connected);
    EXPECT_STREQ(pc.outcome.endText, ConnectedText);
    EXPECT_STREQ(pc.used.portName, "COM2");
    EXPECT_STREQ(pc.used.dialNumber, "012 345");
    EXPECT_EQ(std::string(pc.outcome.dialLine).rfind("CONNECT", 0), 0u) << pc.outcome.dialLine;
    EXPECT_LT(eib.id, pc.id);
    // The program as a process without a display, with the history of this commissioning.
    const ProgramRun listed = runProgram({"--history", "anlage nord"});
    const std::string& shown = listed.out;
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::printf("revuvodi --history \"anlage nord\":\n%s", shown.c_str());
    std::vector<std::string> table = lines(shown);
    ASSERT_EQ(table.size(), 3u) << shown;
    EXPECT_EQ(table[0], "Datum       Zeit      Seite      Konfiguration  Port  Ergebnis");
    const std::string when = "\\d{4}-\\d\\d-\\d\\d  \\d\\d:\\d\\d:\\d\\d  ";
    EXPECT_TRUE(std::regex_match(
        table[1], std::regex(when + "EIB-Seite  Anlage Nord    COM1  Trivo21 erfolgreich "
                                    "konfiguriert / Terminaladapter kann jetzt an EIB "
                                    "angeschlossen werden")))
        << table[1];
    EXPECT_TRUE(std::regex_match(
        table[2], std::regex(when + "PC-Seite   Anlage Nord    COM2  " + ConnectedText)))
        << table[2];

    // A restart finds everything again and asks for nothing.
    CurrentSettings = CurrentSettingsRecord{};
    person.seen.clear();
    ASSERT_EQ(createMainWindow(instanceHandle), 1);
    QTimer::singleShot(300, [] { PostMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0); });
    ASSERT_TRUE(runProgramUntilQuit(10000));
    EXPECT_TRUE(person.seen.empty()) << person.seen.front();
    EXPECT_STREQ(CurrentSettings.portName, "COM2");
    EXPECT_STREQ(CurrentSettings.currentSetName, "Anlage Nord");
    EXPECT_STREQ(CurrentSettings.dialNumber, "012 345");
    EXPECT_STREQ(CurrentSettings.localMsn, "12");
}

} // namespace
