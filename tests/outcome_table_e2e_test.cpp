// SPDX-License-Identifier: MIT
// Every way an exchange ends, through the engine against the simulated adapter, as each
// reader of its record sees it: the outcome kind, the end text the dialog shows, the
// exchange log's end line, the history's row and the exit status of `revuvodi --send` (or
// `--check`). Each row runs twice at once: as the program's process without a display, and as
// the SEND dialog in this process. A reader of the record that comes later is one more column
// and one more check.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "history_fixture.h"
#include "link/adapter_port.h"
#include "link/at_exchange.h"
#include "link/eib_check.h"
#include "link/exchange_dialog.h"
#include "link/exchange_host.h"
#include "link/exchange_record.h"
#include "link/exchange_scripts.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/windows.h"
#include "program/history/history.h"
#include "program_fixture.h"
#include "program_run.h"
#include "settings/profile_store.h"
#include "sim_process.h"
#include "test_files.h"
#include "ui/program_handles.h"

namespace
{

enum Profile { Complete, NoPort, NoSpeed, NoSet };
enum Offered { NoDialog, InterfaceDialog, ParameterDialog };

struct OutcomeRow {
    const char* name;
    ExchangeSide side;
    std::vector<std::string> simOptions; // empty: no adapter, COM1 leads to a missing device
    Profile profile;
    const char* tDigits;    // the end of the current set's record: zero prefix and MSN off
    bool cancelWhenDialled; // the button (the dialog) or SIGTERM (--send) once ATD is sent
    OutcomeKind kind;
    const char* endText; // the record's, which the dialog shows; "" for none
    const char* logEnd;  // after "== ", as the log escapes it
    int exitStatus;
    Offered offered; // the settings dialog the window offers instead of starting
    int waitSeconds; // --timeout of --send, and the same overall limit for the dialog; 0: none
    ExchangeAction action = ConfigureAction;
    const char* stored = nullptr; // the adapter's stored profile at power-up (--store)
};

// What the set "Anlage" with T00 writes into the EIB side's adapter, as the simulator stores
// it, and the same with S59 changed behind the program's back.
const char storedAsConfigured[] = "revuvodi-adapter-sim stored profile 1\necho=0\nquiet=0\n"
                                  "verbose=1\nmsn=345\ns27=0\ns28=0\ns59=0\ns96=32\ns99=0\n";
const char storedWithS59Changed[] = "revuvodi-adapter-sim stored profile 1\necho=0\nquiet=0\n"
                                    "verbose=1\nmsn=345\ns27=0\ns28=0\ns59=1\ns96=32\ns99=0\n";

const OutcomeRow rows[] = {
    {"EibConfigured",
     EibSide,
     {"--firmware", "210-2"},
     Complete,
     "00",
     false,
     EibConfigured,
     EibConfiguredText,
     "Trivo21 erfolgreich konfiguriert\\r\\nTerminaladapter kann jetzt an EIB angeschlossen "
     "werden",
     0,
     NoDialog,
     0},
    {"EibConfiguredPartly",
     EibSide,
     {"--firmware", "210"},
     Complete,
     "10",
     false,
     EibConfiguredPartly,
     EibConfiguredPartlyText,
     "Trivo21 konfiguriert\\r\\nTerminaladapter kann jetzt an EIB angeschlossen werden\\r\\n"
     "Nicht alle Einstellungen sind bei dieser Firmware aktiv!",
     0,
     NoDialog,
     0},
    {"Connected",
     PcSide,
     {"--dial-delay", "200"},
     Complete,
     "00",
     false,
     Connected,
     ConnectedText,
     "Verbindung aufgebaut, EIB-SW kann gestartet werden",
     0,
     NoDialog,
     0},
    {"DialReleased",
     PcSide,
     {"--dial", "release", "--dial-delay", "200"},
     Complete,
     "00",
     false,
     DialReleased,
     DialFailedText,
     "Verbindung konnte nicht aufgebaut werden",
     1,
     NoDialog,
     0},
    {"DialTimedOut",
     PcSide,
     {"--dial", "silent"},
     Complete,
     "00",
     false,
     DialTimedOut,
     DialFailedText,
     "Verbindung konnte nicht aufgebaut werden",
     1,
     NoDialog,
     0},
    {"TimedOut",
     PcSide,
     {"--fault", "silence"},
     Complete,
     "00",
     false,
     TimedOut,
     TimedOutText,
     "Trivo21 konnte nicht konfiguriert werden",
     1,
     NoDialog,
     0},
    {"EibNotAllowed",
     EibSide,
     {"--eib", "disallow"},
     Complete,
     "00",
     false,
     EibNotAllowed,
     EibNotAllowedText,
     "Trivo21 erlaubt EIB-Protokoll nicht",
     1,
     NoDialog,
     0},
    {"DeviceGone",
     PcSide,
     {"--fault", "hangup-after=20"},
     Complete,
     "00",
     false,
     DeviceGone,
     "Trivo21 konnte nicht konfiguriert werden\r\nGer\xE4t nicht mehr erreichbar",
     "Trivo21 konnte nicht konfiguriert werden\\r\\nGer\xC3\xA4t nicht mehr erreichbar",
     1,
     NoDialog,
     0},
    {"OverallTimeOut",
     PcSide,
     {"--fault", "flood"},
     Complete,
     "00",
     false,
     OverallTimeOut,
     OverallTimeOutText,
     "Zeit\xC3\xBC"
     "berschreitung: der Trivo21 antwortet nicht wie erwartet",
     1,
     NoDialog,
     1},
    {"Cancelled",
     PcSide,
     {"--dial", "silent"},
     Complete,
     "00",
     true,
     Cancelled,
     "",
     "abgebrochen",
     128 + SIGTERM,
     NoDialog,
     0},
    {"PortNotOpened",
     PcSide,
     {},
     Complete,
     "00",
     false,
     PortNotOpened,
     "",
     "nicht gestartet",
     2,
     InterfaceDialog,
     0},
    {"PortNotConfigured",
     PcSide,
     {"--dial-delay", "200"},
     NoPort,
     "00",
     false,
     PortNotConfigured,
     "",
     "nicht gestartet: COM fehlt im Profil",
     2,
     InterfaceDialog,
     0},
    {"SpeedNotConfigured",
     EibSide,
     {},
     NoSpeed,
     "00",
     false,
     PortNotConfigured,
     "",
     "nicht gestartet: BAUD fehlt im Profil",
     2,
     InterfaceDialog,
     0},
    {"NumberMissing",
     PcSide,
     {"--dial-delay", "200"},
     NoSet,
     "00",
     false,
     NumberMissing,
     "",
     "ISDN-Nummer des Trivo21 beim EIB-Bus fehlt",
     2,
     ParameterDialog,
     0},
    {"CheckMatches",
     EibSide,
     {},
     Complete,
     "00",
     false,
     CheckMatches,
     CheckMatchesText,
     "Trivo21 stimmt mit der Konfiguration \xC3\xBC"
     "berein",
     0,
     NoDialog,
     0,
     CheckAction,
     storedAsConfigured},
    {"CheckDiffers",
     EibSide,
     {},
     Complete,
     "00",
     false,
     CheckDiffers,
     "Trivo21 weicht von der Konfiguration ab:\r\nS59 ist 1, erwartet 0",
     "Trivo21 weicht von der Konfiguration ab:\\r\\nS59 ist 1, erwartet 0",
     1,
     NoDialog,
     0,
     CheckAction,
     storedWithS59Changed},
    {"CheckUnreadable",
     EibSide,
     {"--eib", "missing"},
     Complete,
     "00",
     false,
     CheckUnreadable,
     "Trivo21 konnte nicht gepr\xFC"
     "ft werden:\r\nkeine S96-Zeile in AT&V",
     "Trivo21 konnte nicht gepr\xC3\xBC"
     "ft werden:\\r\\nkeine S96-Zeile in AT&V",
     1,
     NoDialog,
     0,
     CheckAction},
    {"CheckOverallTimeOut",
     EibSide,
     {"--fault", "flood"},
     Complete,
     "00",
     false,
     OverallTimeOut,
     "Trivo21 konnte nicht gepr\xFC"
     "ft werden:\r\nZeit\xFC"
     "berschreitung: der Trivo21 antwortet nicht wie erwartet\r\nkeine Antwort auf AT",
     "Trivo21 konnte nicht gepr\xC3\xBC"
     "ft werden:\\r\\nZeit\xC3\xBC"
     "berschreitung: der Trivo21 antwortet nicht wie erwartet\\r\\nkeine Antwort auf AT",
     1,
     NoDialog,
     1,
     CheckAction},
    {"CheckDeviceGone",
     EibSide,
     {"--fault", "hangup-after=20"},
     Complete,
     "00",
     false,
     DeviceGone,
     "Trivo21 konnte nicht gepr\xFC"
     "ft werden:\r\nGer\xE4t nicht mehr erreichbar",
     "Trivo21 konnte nicht gepr\xC3\xBC"
     "ft werden:\\r\\nGer\xC3\xA4t nicht mehr erreichbar",
     1,
     NoDialog,
     0,
     CheckAction},
};

// The log's end line: the text after "== " of its last line that has one.
std::string logEnd(const std::string& logPath)
{
    std::string end = "<none>";
    for (const std::string& line : lines(readAll(logPath))) {
        std::size_t at = line.find(" == ");
        if (at != std::string::npos)
            end = line.substr(at + 4);
    }
    return end;
}

struct DialogSeen {
    std::string endText;    // the status field once the record has ended; "" when never shown
    bool cancelled = false; // the button was pressed while the exchange ran
};

// The run of the SEND dialog in this process, reached from its wrapped procedure.
struct DialogDrive {
    const OutcomeRow* row = nullptr;
    DLGPROC side = nullptr;
    DialogSeen seen;
    bool pressed = false;
    int ticks = 0;
} drive;

// No row takes this many ticks (a minute and more): the dialog is ended, and the row fails.
constexpr int tickLimit = 3000;

BOOL CALLBACK drivenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    BOOL result = drive.side(dialog, message, wParam, lParam);
    if (message != WM_TIMER || drive.pressed)
        return result;
    if (!exchangeRecordOpen() || ++drive.ticks > tickLimit) {
        drive.seen.endText = itemText(dialog, StatusField);
        drive.pressed = true;
        PostMessage(dialog, WM_COMMAND, ExchangeButton, 0);
    } else if (drive.row->cancelWhenDialled && isDialling(pcExchange) &&
               pcExchange.phase == ReadPhase) {
        drive.seen.cancelled = true;
        drive.pressed = true;
        PostMessage(dialog, WM_COMMAND, ExchangeButton, 0);
    }
    return result;
}

class OutcomeTable : public testing::TestWithParam<OutcomeRow>
{
  protected:
    std::string folder;
    Offered offered = NoDialog;

    static void SetUpTestSuite()
    {
        instanceHandle = PlatformInstance();
        mainWindow = createOwnerWindow(WS_OVERLAPPEDWINDOW);
    }
    static void TearDownTestSuite()
    {
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }

    void SetUp() override
    {
        char dir[] = "/tmp/revuvodi-outcomes-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        setenv("XDG_STATE_HOME", (folder + "/dialog-state").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/dialog-state").c_str(), 1);
        AdapterPort.commId = -1;
        PlatformSetMessageBoxHook([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
    }
    void TearDown() override
    {
        PlatformSetMessageBoxHook(nullptr);
        PlatformSetProfilePath(nullptr);
        removeTree(folder);
    }

    std::string writeProfile(const std::string& name, const std::string& device)
    {
        const OutcomeRow& row = GetParam();
        std::string path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << "[ZELK_REVUVODI]\r\n"
            << "COM=" << (row.profile == NoPort ? "" : "COM1") << "\r\n"
            << "BAUD=" << (row.profile == NoSpeed ? "" : "9600") << "\r\n"
            << "S27=3\r\nS28=2\r\nLOCAL_MSN=12\r\n";
        if (row.profile != NoSet)
            out << "CURRPAR=Anlage\r\nAnlage=X3 2 N012 M345 T" << row.tDigits << "\r\n";
        out << "[SerialDevices]\r\nCOM1=" << device << "\r\n";
        return path;
    }

    // An adapter of its own for one way of running the row (with its stored profile, where
    // the row has one), or a device that is not there.
    std::string deviceFor(SimProcess& adapter, const std::string& name)
    {
        const OutcomeRow& row = GetParam();
        if (row.simOptions.empty() && row.stored == nullptr)
            return folder + "/ttyUSB9";
        std::vector<std::string> options = row.simOptions;
        if (row.stored != nullptr) {
            writeAll(folder + "/" + name + ".profile", row.stored);
            options.insert(options.end(), {"--store", folder + "/" + name + ".profile"});
        }
        return adapter.start(options) ? adapter.slave : "";
    }

    std::vector<std::string> sendArguments(const std::string& profile)
    {
        std::vector<std::string> arguments{"--profile", profile,
                                           GetParam().action == CheckAction ? "--check" : "--send",
                                           GetParam().side == PcSide ? "pc" : "eib"};
        if (GetParam().waitSeconds > 0)
            arguments.insert(arguments.end(),
                             {"--timeout", std::to_string(GetParam().waitSeconds)});
        return arguments;
    }

    DialogSeen runDialog(const std::string& profile)
    {
        PlatformSetProfilePath(profile.c_str());
        loadSettings(mainWindow);
        loadPortSettings();
        ExchangeHostRecord program = ExchangeHost;
        static Offered* shown;
        shown = &offered;
        ExchangeHost.offerInterfaceDialog = [] { *shown = InterfaceDialog; };
        ExchangeHost.offerParameterDialog = [] { *shown = ParameterDialog; };
        ExchangeHost.overallLimit = static_cast<DWORD>(GetParam().waitSeconds) * 1000;
        drive = DialogDrive{};
        drive.row = &GetParam();
        drive.side = GetParam().action == CheckAction ? eibCheckProc
                     : GetParam().side == PcSide      ? pcSideExchangeProc
                                                      : eibSideExchangeProc;
        DLGPROC procedure = MakeProcInstance(drivenProc, instanceHandle);
        DialogBox(instanceHandle, "Send", mainWindow, procedure);
        FreeProcInstance(procedure);
        ExchangeHost = program;
        return drive.seen;
    }
};

TEST_P(OutcomeTable, EveryReaderOfTheRecordSeesTheSameEnd)
{
    const OutcomeRow& row = GetParam();

    // The program as a process without a display, with an adapter of its own.
    SimProcess cliAdapter;
    std::string cliDevice = deviceFor(cliAdapter, "cli");
    ASSERT_FALSE(cliDevice.empty());
    const std::string state = folder + "/cli-state";
    RunningProgram cli(sendArguments(writeProfile("cli.ini", cliDevice)), underHomes(state, state));
    ASSERT_GT(cli.pid(), 0);
    if (row.cancelWhenDialled) {
        EXPECT_TRUE(cli.signalWhen(
            SIGTERM, [&] { return cliAdapter.received().find("ATD") != std::string::npos; },
            std::chrono::seconds(20)));
    }

    // Meanwhile the SEND dialog in this process, with another adapter.
    SimProcess dialogAdapter;
    std::string dialogDevice = deviceFor(dialogAdapter, "dialog");
    ASSERT_FALSE(dialogDevice.empty());
    DialogSeen seen = runDialog(writeProfile("dialog.ini", dialogDevice));

    EXPECT_FALSE(exchangeRecordOpen());
    EXPECT_EQ(CurrentOutcome.kind, row.kind);
    EXPECT_EQ(CurrentOutcome.side, row.side);
    EXPECT_EQ(CurrentOutcome.action, row.action);
    EXPECT_STREQ(CurrentOutcome.endText, row.endText);
    EXPECT_EQ(seen.endText, row.cancelWhenDialled ? "" : row.endText) << "what the dialog shows";
    EXPECT_EQ(seen.cancelled, row.cancelWhenDialled);
    EXPECT_EQ(offered, row.offered);
    EXPECT_EQ(logEnd(folder + "/dialog-state/revuvodi/exchange.log"), row.logEnd);
    EXPECT_LT(AdapterPort.commId, 0) << "the port is released";
    // The history holds the record as it ended, and the settings it ran with.
    std::vector<HistoryRow> dialogRows = historyRowsUnder(folder + "/dialog-state");
    ASSERT_EQ(dialogRows.size(), 1u) << historyProblem();
    const HistoryRow& kept = dialogRows[0];
    EXPECT_EQ(kept.outcome.kind, row.kind);
    EXPECT_EQ(kept.outcome.side, row.side);
    EXPECT_EQ(kept.outcome.action, row.action);
    EXPECT_STREQ(kept.outcome.endText, row.endText);
    EXPECT_STREQ(kept.outcome.detail, CurrentOutcome.detail);
    EXPECT_STREQ(kept.outcome.registerCommand, CurrentOutcome.registerCommand);
    EXPECT_EQ(kept.outcome.startedAt, CurrentOutcome.startedAt);
    EXPECT_EQ(kept.outcome.endedAt, CurrentOutcome.endedAt);
    EXPECT_STREQ(kept.used.setName, row.profile == NoSet ? "" : "Anlage");
    EXPECT_STREQ(kept.used.portName, CurrentSettingsUsed.portName);
    EXPECT_STREQ(kept.used.baudText, CurrentSettingsUsed.baudText);

    ASSERT_TRUE(cli.endsWithin(std::chrono::seconds(60)));
    const ProgramRun ended = cli.finish();
    ASSERT_EQ(ended.signal, 0) << "ended by signal " << ended.signal;
    EXPECT_EQ(ended.status, row.exitStatus) << ended.out << ended.err;
    EXPECT_EQ(logEnd(folder + "/cli-state/revuvodi/exchange.log"), row.logEnd);
    std::vector<HistoryRow> cliRows = historyRowsUnder(folder + "/cli-state");
    ASSERT_EQ(cliRows.size(), 1u) << historyProblem();
    EXPECT_EQ(cliRows[0].outcome.kind, row.kind);
    EXPECT_EQ(cliRows[0].outcome.side, row.side);
    EXPECT_EQ(cliRows[0].outcome.action, row.action);
    EXPECT_STREQ(cliRows[0].outcome.endText, row.endText);
    // Its last line on stdout is the record's end text (in UTF-8), where the dialog shows one.
    std::vector<std::string> printed = lines(ended.out);
    if (row.endText[0] != '\0') {
        ASSERT_FALSE(printed.empty()) << ended.err;
        EXPECT_EQ(printed.back(), AnsiToUtf8(lines(row.endText).back())) << ended.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutcomeTable, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<OutcomeRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
