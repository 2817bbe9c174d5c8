// SPDX-License-Identifier: MIT
// `revuvodi --send pc|eib` as a process without a display, against the simulated adapter:
// the same bytes on the same ticks as the SEND dialog, the status texts on stdout, the exit
// status and the history row of each kind of end, and SIGINT or SIGTERM closing the port.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "history_fixture.h"
#include "link/adapter_port.h"
#include "link/at_exchange.h"
#include "link/exchange_record.h"
#include "link/exchange_scripts.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/windows.h"
#include "program/history/history.h"
#include "program/send_command.h"
#include "program_fixture.h"
#include "program_run.h"
#include "revuvodi_version.h"
#include "settings/current_settings.h"
#include "settings/profile_store.h"
#include "sim_process.h"
#include "test_files.h"
#include "ui/dialog_runners.h"
#include "ui/program_handles.h"

namespace
{

// What one exchange in this process sent, as the serial functions saw it: each byte with the
// ticks since what it follows, the byte sent before it or, after a wait, the last reply byte
// read. Ticks are WM_TIMER messages counted as they are dispatched, so a tick that a busy
// machine stretches is still one tick, and an adapter that answers late only moves the read.
struct Paced {
    std::string bytes;
    std::vector<unsigned long> after;
};

template <typename Exchange> Paced paced(Exchange exchange)
{
    Paced got;
    unsigned long last = PlatformTimerTicks();
    PlatformSetCommTap([&got, &last](bool sent, const char* bytes, std::size_t count) {
        unsigned long now = PlatformTimerTicks();
        for (std::size_t i = 0; i < count && sent; ++i) {
            got.bytes += bytes[i];
            got.after.push_back(now - last);
            last = now;
        }
        last = now;
    });
    exchange();
    PlatformSetCommTap(nullptr);
    return got;
}

// Runs the program with these arguments, no display in its environment, its exchange log and
// its history under `state`; sends `signal` once `signalWhen` holds (or after 60 s) when asked,
// unless the program has ended by then.
ProgramRun runWithState(const std::vector<std::string>& arguments, const std::string& state,
                        int signal = 0, const std::function<bool()>& signalWhen = nullptr)
{
    RunningProgram program(arguments, underHomes(state, state));
    if (signal != 0)
        program.signalWhen(signal, signalWhen, std::chrono::seconds(60));
    return program.finish();
}

// A program's text as the exchange log writes it: its line breaks visible.
std::string visibleBreaks(const char* text)
{
    std::string shown;
    for (const char* p = text; *p != '\0'; ++p)
        shown += *p == '\r'   ? std::string("\\r")
                 : *p == '\n' ? std::string("\\n")
                              : std::string(1, *p);
    return shown;
}

const std::vector<std::string> pcStatusLines = {
    "Konfiguration des Trivo21 wird gestartet",
    "Trivo wird identifiziert",
    "S-Register werden eingestellt",
    "EIB-Konfiguration wird abgefragt ",
    "Trivo21 erfolgreich konfiguriert",
    "Verbindung wird hergestellt",
    "Verbindung aufgebaut, EIB-SW kann gestartet werden",
};

class SendCommand : public testing::Test
{
  protected:
    std::string folder;
    std::string profile;

    static void SetUpTestSuite()
    {
        instanceHandle = PlatformInstance();
        mainWindow = createOwnerWindow(WS_OVERLAPPEDWINDOW);
    }

    void SetUp() override
    {
        char dir[] = "/tmp/revuvodi-send-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        profile = folder + "/win.ini";
        PlatformSetProfilePath(profile.c_str());
        setenv("XDG_STATE_HOME", (folder + "/dialog-state").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/dialog-state").c_str(), 1);
        AdapterPort.commId = -1;
    }
    void TearDown() override
    {
        PlatformSetMessageBoxHook(nullptr);
        PlatformSetProfilePath(nullptr);
        removeTree(folder);
    }

    // The settings both ways of running read: port, speed, the PC side's number, timers and
    // a current set "Anlage" whose record ends in `tDigits`.
    void writeProfile(const std::string& device, const std::string& tDigits = "00",
                      bool withNumbers = true)
    {
        std::ofstream(profile, std::ios::binary)
            << "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nS27=3\r\nS28=2\r\n"
            << (withNumbers
                    ? "LOCAL_MSN=12\r\nCURRPAR=Anlage\r\nAnlage=X3 2 N012 M345 T" + tDigits + "\r\n"
                    : "")
            << "[SerialDevices]\r\nCOM1=" << device << "\r\n";
    }

    ProgramRun send(const std::string& side, int signal = 0,
                    const std::function<bool()>& signalWhen = nullptr)
    {
        std::string state = folder + "/cli-state";
        std::filesystem::create_directories(state);
        return runWithState({"--profile", profile, "--send", side}, state, signal, signalWhen);
    }
    std::string cliLog() { return readAll(folder + "/cli-state/revuvodi/exchange.log"); }
    // The rows the program wrote as a process (cli-state), and those of this process's own
    // exchanges (dialog-state).
    std::vector<HistoryRow> historyRows(const char* where)
    {
        return historyRowsUnder(folder + "/" + where);
    }
};

TEST_F(SendCommand, SameBytesOnTheSameTicksAsTheDialog)
{
    struct Side {
        const char* name;
        int side; // as runExchangeWithoutWindow takes it
        void (*runner)();
        std::vector<std::string> simOptions;
        const char* endText;
    };
    const Side sides[] = {
        {"pc", 1, runPcSideExchange, {"--dial", "connect", "--dial-delay", "300"}, ConnectedText},
        {"eib", 2, runEibSideExchange, {"--firmware", "210-2"}, EibConfiguredText},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        // The program as a process without a display.
        SimProcess cliAdapter;
        ASSERT_TRUE(cliAdapter.start(side.simOptions));
        writeProfile(cliAdapter.slave);
        ProgramRun cli = send(side.name);
        EXPECT_EQ(cli.status, 0) << cli.out << cli.err;
        std::vector<std::string> printed = lines(cli.out);
        ASSERT_FALSE(printed.empty()) << cli.err;
        EXPECT_EQ(printed.back(), lines(side.endText).back()) << "the end text last";
        if (std::string(side.name) == "pc") {
            EXPECT_EQ(printed, pcStatusLines);
        }

        // The SEND dialog, and the same exchange without a window as the process runs it, in
        // this process, where the serial functions show on which tick each byte leaves.
        SimProcess dialogAdapter;
        ASSERT_TRUE(dialogAdapter.start(side.simOptions));
        writeProfile(dialogAdapter.slave);
        loadSettings(mainWindow);
        loadPortSettings();
        DialogRun dialog;
        Paced fromDialog = paced([&] { dialog = runExchange({side.runner}); });
        ASSERT_TRUE(dialog.ended);
        EXPECT_EQ(dialog.status, side.endText);

        SimProcess windowlessAdapter;
        ASSERT_TRUE(windowlessAdapter.start(side.simOptions));
        writeProfile(windowlessAdapter.slave);
        int status = -1;
        Paced fromWindowless = paced([&] { status = runExchangeWithoutWindow(side.side); });
        EXPECT_EQ(status, 0);

        // Each of the three exchanges left its row: the process's in its history, the
        // dialog's and the windowless one's in this process's.
        std::vector<HistoryRow> cliRows = historyRows("cli-state");
        ASSERT_FALSE(cliRows.empty());
        EXPECT_EQ(cliRows.back().outcome.side, side.side);
        EXPECT_STREQ(cliRows.back().outcome.endText, side.endText);
        std::vector<HistoryRow> ownRows = historyRows("dialog-state");
        ASSERT_GE(ownRows.size(), 2u);
        for (std::size_t i = ownRows.size() - 2; i < ownRows.size(); ++i) {
            EXPECT_EQ(ownRows[i].outcome.side, side.side);
            EXPECT_STREQ(ownRows[i].outcome.endText, side.endText);
            EXPECT_STREQ(ownRows[i].used.setName, "Anlage");
        }

        EXPECT_EQ(visible(cliAdapter.received()), visible(fromDialog.bytes));
        EXPECT_EQ(visible(dialogAdapter.received()), visible(fromDialog.bytes));
        EXPECT_EQ(visible(fromWindowless.bytes), visible(fromDialog.bytes));
        EXPECT_GT(fromDialog.bytes.size(), 60u);
        // One byte a tick, a command's line feed with its last byte, and the next command two
        // ticks after the reply that it answers: the same both ways, byte for byte.
        ASSERT_EQ(fromWindowless.after.size(), fromDialog.after.size());
        for (std::size_t i = 0; i < fromDialog.after.size(); ++i) {
            SCOPED_TRACE("byte " + std::to_string(i) + " " +
                         visible(fromDialog.bytes.substr(i, 1)));
            EXPECT_EQ(fromWindowless.after[i], fromDialog.after[i]);
            EXPECT_LE(fromDialog.after[i], 2u);
            EXPECT_TRUE(fromDialog.after[i] > 0 || fromDialog.bytes[i] == '\n');
        }
    }
}

TEST_F(SendCommand, OutcomesAndExitStatus)
{
    struct Case {
        const char* label;
        const char* side;
        std::vector<std::string> simOptions; // empty: no adapter, COM1 leads nowhere
        const char* tDigits;
        bool withNumbers;
        int status;
        const char* lastLine; // of stdout; nullptr: nothing printed
        const char* onStderr; // a line stderr must hold, or nullptr
        OutcomeKind kind;     // of the row the exchange adds to the history
    };
    const Case cases[] = {
        {"connected",
         "pc",
         {"--dial-delay", "200"},
         "00",
         true,
         0,
         pcStatusLines.back().c_str(),
         nullptr,
         Connected},
        {"released",
         "pc",
         {"--dial", "release", "--dial-delay", "200"},
         "00",
         true,
         1,
         "Verbindung konnte nicht aufgebaut werden",
         nullptr,
         DialReleased},
        {"timed out",
         "pc",
         {"--fault", "silence"},
         "00",
         true,
         1,
         "Trivo21 konnte nicht konfiguriert werden",
         nullptr,
         TimedOut},
        {"EIB not allowed",
         "eib",
         {"--eib", "disallow"},
         "00",
         true,
         1,
         "Trivo21 erlaubt EIB-Protokoll nicht",
         nullptr,
         EibNotAllowed},
        {"old firmware warned",
         "eib",
         {"--firmware", "210"},
         "10",
         true,
         0,
         "Nicht alle Einstellungen sind bei dieser Firmware aktiv!",
         nullptr,
         EibConfiguredPartly},
        {"no device",
         "pc",
         {},
         "00",
         true,
         2,
         "ist nicht vorhanden",
         "ist nicht vorhanden",
         PortNotOpened},
        {"number missing",
         "pc",
         {"--dial-delay", "200"},
         "00",
         false,
         2,
         nullptr,
         "revuvodi: ISDN-Nummer des Trivo21 beim EIB-Bus fehlt",
         NumberMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SimProcess adapter;
        std::string device = folder + "/ttyUSB9";
        if (!c.simOptions.empty()) {
            ASSERT_TRUE(adapter.start(c.simOptions));
            device = adapter.slave;
        }
        writeProfile(device, c.tDigits, c.withNumbers);
        ProgramRun run = send(c.side);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        std::vector<std::string> printed = lines(run.out);
        if (c.lastLine == nullptr) {
            EXPECT_TRUE(printed.empty()) << run.out;
        } else {
            ASSERT_FALSE(printed.empty()) << run.err;
            EXPECT_NE(printed.back().find(c.lastLine), std::string::npos) << run.out;
        }
        if (c.onStderr != nullptr) {
            EXPECT_NE(run.err.find(c.onStderr), std::string::npos) << run.err;
        }
        // One row more in the history, of this kind and side, ended as the log says.
        std::vector<HistoryRow> rows = historyRows("cli-state");
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(&c - cases + 1));
        const HistoryRow& row = rows.back();
        EXPECT_EQ(row.outcome.kind, c.kind);
        EXPECT_EQ(row.outcome.side, std::string(c.side) == "pc" ? PcSide : EibSide);
        EXPECT_STREQ(row.used.portName, "COM1");
        EXPECT_STREQ(row.used.baudText, "9600");
        EXPECT_STREQ(row.used.setName, c.withNumbers ? "Anlage" : "");
        EXPECT_GT(row.outcome.endedAt, 0);
        char described[800];
        std::string logEnd = lines(cliLog()).back();
        EXPECT_EQ(
            logEnd.substr(logEnd.find("== ") + 3),
            AnsiToUtf8(visibleBreaks(describeOutcome(row.outcome, described, sizeof described))))
            << "the log's end line says what the row holds";
        if (std::string(c.label) == "old firmware warned") {
            // The warning is printed where the dialog would show its box, and the
            // exchange goes on.
            std::string out = run.out;
            std::size_t registers = out.find("S-Register werden eingestellt\n");
            std::size_t warning = out.find("Achtung: Die aktuelle Firmware kann keine Nullen "
                                           "voranstellen!\n");
            EXPECT_NE(warning, std::string::npos) << out;
            EXPECT_LT(registers, warning) << out;
            EXPECT_LT(warning, out.find("EIB-Konfiguration wird abgefragt")) << out;
        }
        if (std::string(c.label) == "no device") {
            EXPECT_NE(run.out.find("Fehler: kann COM1 nicht \xC3\xB6"
                                   "ffnen\n"),
                      std::string::npos)
                << run.out;
        }
    }
    // A wrong option needs no adapter and no display.
    ProgramRun wrong = runWithState({"--send", "modem"}, folder);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("revuvodi: --send erwartet pc oder eib"), std::string::npos);
}

// A history that cannot be written costs the exchange nothing: it ends as it would have, and
// the reason is said once on stderr and in the exchange's log, before its end.
TEST_F(SendCommand, HistoryThatCannotBeWrittenIsSaidAndTheExchangeEndsAsItWould)
{
    SimProcess adapter;
    ASSERT_TRUE(adapter.start({"--firmware", "210-2"}));
    writeProfile(adapter.slave);
    const std::string history = folder + "/cli-state/revuvodi/history.sqlite";
    std::filesystem::create_directories(history); // a folder where the file belongs
    ProgramRun run = send("eib");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(lines(run.out).back(), lines(EibConfiguredText).back());
    const std::string said = "Verlauf " + history +
                             " kann nicht geschrieben werden (keine Datei); der Austausch wird "
                             "nicht aufgezeichnet";
    EXPECT_EQ(run.err, "revuvodi: " + said + "\n");
    std::vector<std::string> log = lines(cliLog());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].substr(log[log.size() - 2].find(" -- ") + 4), said);
    EXPECT_NE(log.back().find(" == Trivo21 erfolgreich konfiguriert"), std::string::npos)
        << log.back();
}

TEST_F(SendCommand, SignalsCloseThePortAndEndWithTheirStatus)
{
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        SimProcess adapter;
        // The call is never answered: the exchange waits for it when the signal comes.
        ASSERT_TRUE(adapter.start({"--dial", "silent"}));
        writeProfile(adapter.slave);
        std::remove((folder + "/cli-state/revuvodi/exchange.log").c_str());
        ProgramRun run = send("pc", c.signal, [&adapter] {
            return adapter.received().find("ATD012 345\n") != std::string::npos;
        });
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        std::string log = cliLog();
        EXPECT_NE(log.find("-> ATD012 345\\n"), std::string::npos) << log;
        EXPECT_NE(log.find("-- beendet durch Signal " + std::to_string(c.signal) + "\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("== abgebrochen\n"), std::string::npos) << log;
        // Closed: this process opens the port at once.
        int id = OpenComm("COM1", 64, 64);
        EXPECT_GE(id, 0);
        CloseComm(id);
    }
}

TEST_F(SendCommand, PortsMapHelpAndVersionWithoutADisplay)
{
    SimProcess adapter;
    ASSERT_TRUE(adapter.start({}));
    std::string missing = folder + "/ttyUSB9";
    writeProfile(adapter.slave);
    const std::string state = folder;

    ProgramRun mapped = runWithState({"--profile", profile, "--map", "com2=" + missing}, state);
    EXPECT_EQ(mapped.status, 0) << mapped.err;
    const std::string notPresent = missing + " ist nicht vorhanden: Kabel pr\xC3\xBC"
                                             "fen";
    EXPECT_EQ(mapped.out, "COM2 = " + missing + ", eingetragen in " + profile +
                              "\nZustand: " + notPresent + ", siehe revuvodi --ports\n");
    std::string text = readAll(profile);
    EXPECT_NE(text.find("[ZELK_REVUVODI]\r\nCOM=COM1\r\n"), std::string::npos)
        << "the rest of the file as it was";
    EXPECT_NE(text.find("COM2=" + missing + "\r\n"), std::string::npos) << text;

    ProgramRun ports = runWithState({"--profile", profile, "--ports"}, state);
    EXPECT_EQ(ports.status, 0) << ports.err;
    std::vector<std::string> shown = lines(ports.out);
    ASSERT_GE(shown.size(), 5u) << ports.out;
    EXPECT_EQ(shown[0], "Profil: " + profile);
    EXPECT_EQ(shown[1], "COM1 = " + adapter.slave + " ([SerialDevices]): nutzbar");
    EXPECT_EQ(shown[2], "COM2 = " + missing + " ([SerialDevices]): " + notPresent);
    EXPECT_EQ(shown[3].rfind("COM3 = /dev/ttyS2 (Voreinstellung): ", 0), 0u) << shown[3];

    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* out; // the beginning of stdout
        const char* err; // the beginning of stderr
    } calls[] = {
        {{"--version"}, 0, "revuvodi " REVUVODI_VERSION "\n", ""},
        {{"-platform", "offscreen", "--version"}, 0, "revuvodi " REVUVODI_VERSION "\n", ""},
        {{"--help"}, 0, "Aufruf: revuvodi [Option]\n", ""},
        {{"--map", "COM5=/dev/ttyUSB0"}, 2, "", "revuvodi: --map erwartet COMn=GER\xC3\x84T"},
        {{"--map", "COM1=ttyUSB0"}, 2, "", "revuvodi: --map braucht den vollst"},
        {{"--frobnicate"},
         2,
         "",
         "revuvodi: unbekannte Option \xE2\x80\x9E--frobnicate\xE2\x80\x9C\nHilfe: revuvodi "
         "--help\n"},
        {{}, 2, "", "revuvodi: kein Bildschirm"},
        {{"--history"}, 0, "Noch kein Verlauf: bisher ist kein Austausch aufgezeichnet (", ""},
        {{"--history", "Anlage", "Nord"},
         2,
         "",
         "revuvodi: unerwartetes Argument \xE2\x80\x9ENord\xE2\x80\x9C\n"},
        {{"Anlage"},
         2,
         "",
         "revuvodi: unerwartetes Argument \xE2\x80\x9E"
         "Anlage\xE2\x80\x9C\n"},
        {{"--csv"}, 2, "", "revuvodi: --csv gilt nur mit --history\n"},
        {{"--history", "--send", "pc"},
         2,
         "",
         "revuvodi: --ports, --map, --send, --check, --history und --protocol gehen nur "
         "einzeln\n"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.arguments.empty() ? "(none)" : call.arguments.back());
        ProgramRun run = runWithState(call.arguments, state);
        EXPECT_EQ(run.status, call.status) << run.err;
        EXPECT_EQ(run.out.rfind(call.out, 0), 0u) << run.out;
        EXPECT_EQ(run.err.rfind(call.err, 0), 0u) << run.err;
    }
}

// Without a window nobody can cancel: an adapter that sends and sends but never what the
// exchange waits for is ended by the limit, however it floods the line. A program that does
// not end within a minute is killed, and the case fails.
TEST_F(SendCommand, NoFloodKeepsTheExchangeWithoutAWindowWaiting)
{
    const struct {
        const char* side;
        const char* fault;
    } cases[] = {
        {"pc", "flood"},
        {"pc", "flood=nul"},
        {"eib", "flood=garbage"},
    };
    const std::string endText = AnsiToUtf8(OverallTimeOutText);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.fault);
        SimProcess adapter;
        ASSERT_TRUE(adapter.start({"--fault", c.fault}));
        writeProfile(adapter.slave);
        std::remove((folder + "/cli-state/revuvodi/exchange.log").c_str());
        std::string state = folder + "/cli-state";
        std::filesystem::create_directories(state);
        const auto start = std::chrono::steady_clock::now();
        ProgramRun run = runWithState({"--profile", profile, "--send", c.side, "--timeout", "1"},
                                      state, SIGKILL, [] { return false; });
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_LT(took, std::chrono::seconds(30));
        std::vector<std::string> printed = lines(run.out);
        ASSERT_FALSE(printed.empty()) << run.err;
        EXPECT_EQ(printed.back(), endText);
        const std::string log = cliLog();
        EXPECT_GT(log.size(), 4096u) << "the flood was read and logged";
        EXPECT_NE(log.find("-- keine erwartete Antwort in 1 s\n"), std::string::npos) << log;
        EXPECT_NE(log.find("== " + endText + "\n"), std::string::npos) << log;
    }

    // What --timeout takes, and that it belongs to --send and --check.
    const struct {
        std::vector<std::string> arguments;
        const char* err;
    } wrong[] = {
        {{"--send", "pc", "--timeout", "0"}, "--timeout erwartet Sekunden von 1 bis 86400"},
        {{"--send", "pc", "--timeout", "86401"}, "--timeout erwartet Sekunden von 1 bis 86400"},
        {{"--send", "pc", "--timeout", "1.5"}, "--timeout erwartet Sekunden von 1 bis 86400"},
        {{"--send", "pc", "--timeout", "-3"}, "--timeout erwartet Sekunden von 1 bis 86400"},
        {{"--ports", "--timeout", "5"}, "--timeout gilt nur mit --send oder --check"},
        {{"--check", "eib", "--timeout", "x"}, "--timeout erwartet Sekunden von 1 bis 86400"},
    };
    for (const auto& call : wrong) {
        SCOPED_TRACE(call.arguments.back());
        ProgramRun run = runWithState(call.arguments, folder);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(call.err), std::string::npos) << run.err;
    }
}

// However the adapter goes away in the middle (it hangs up while the program reads or while
// it sends, or the device node the port was opened by is removed), the log says so once, the
// end text says so below the time-out's, and the exit status is a failure's.
TEST_F(SendCommand, EveryWayTheDeviceGoesIsNotedOnceAndSaid)
{
    const std::string link = folder + "/ttyTrivo";
    const struct {
        const char* label;
        std::vector<std::string> simOptions;
        bool viaLink;      // COM1 leads to the adapter by a link, removed once ATD is out
        const char* first; // the end text's first line, as for a silent line
    } cases[] = {
        // The sim hangs up on the line feed of ATI, with the reset's answers still unread.
        {"hung up while reading", {"--fault", "hangup-after=19"}, false, TimedOutText},
        // ... on the first byte of the register command, which goes on being sent.
        {"hung up while sending", {"--fault", "hangup-after=20"}, false, TimedOutText},
        {"node removed", {"--dial", "silent", "--link", link}, true, DialFailedText},
    };
    const std::string note =
        "-- " + AnsiToUtf8(DeviceGoneText) + " (abgezogen, aufgelegt oder geschlossen)\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SimProcess adapter;
        ASSERT_TRUE(adapter.start(c.simOptions));
        writeProfile(c.viaLink ? link : adapter.slave);
        std::remove((folder + "/cli-state/revuvodi/exchange.log").c_str());
        std::string state = folder + "/cli-state";
        std::filesystem::create_directories(state);
        bool removed = false;
        ProgramRun run = runWithState({"--profile", profile, "--send", "pc"}, state, SIGKILL, [&] {
            if (c.viaLink && !removed &&
                adapter.received().find("ATD012 345\n") != std::string::npos)
                removed = ::unlink(link.c_str()) == 0;
            return false;
        });
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(removed, c.viaLink);
        std::vector<std::string> printed = lines(run.out);
        ASSERT_GE(printed.size(), 2u) << run.err;
        EXPECT_EQ(printed[printed.size() - 2], AnsiToUtf8(c.first)) << run.out;
        EXPECT_EQ(printed.back(), AnsiToUtf8(DeviceGoneText)) << run.out;
        const std::string log = cliLog();
        EXPECT_EQ(occurrences(log, note), 1) << log;
        EXPECT_NE(
            log.find("== " + AnsiToUtf8(c.first) + "\\r\\n" + AnsiToUtf8(DeviceGoneText) + "\n"),
            std::string::npos)
            << log;
        EXPECT_LT(log.find(note), log.find(" == ")) << log;
    }
}

} // namespace
