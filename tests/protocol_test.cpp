// SPDX-License-Identifier: MIT
// The commissioning protocol: the verdict from a set's exchanges (a table of histories), the
// pieces of a register command, and the protocol as a PDF read back as its reader sees it,
// for an installation with both sides done, with one side failed and with none, and one whose
// list of exchanges runs over several pages.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "link/eib_check.h"
#include "program/protocol.h"
#include "program/protocol_dialog.h"
#include "revuvodi_version.h"
#include "tests/pdf_reader.h"
#include "tests/program_fixture.h"
#include "tests/test_files.h"

namespace
{

namespace fs = std::filesystem;

// 25.12.2026 10:00:00 UTC, and one minute.
constexpr std::int64_t Morning = 1798192800000;
constexpr std::int64_t Minute = 60000;

// The first line carries the MSN after "AT$M=", the second the registers. Both commands end in a
// space, which the splitting functions are expected to drop.
const char EibCommand[] = "AT$M=345\nATS27=0S59=2S28=0S96=32S99=0&w ";
const char PcCommand[] = "AT$M=12\nATS27=30S28=2S96=32S99=0 ";
const char EibLine[] = "S96:032 EIB-Protokoll erlaubt";

// The field's size comes from its array type, so a longer text is cut and still ends in a zero
// byte. A plain pointer does not compile here.
template <std::size_t N> void set(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

// One exchange of the set "Schule Nord" as the history keeps it.
ProtocolRow row(short side, short kind, std::int64_t at, short action = ConfigureAction)
{
    // Starts from zeroes, so whatever the code below does not set stays an empty text. The PDF
    // tests depend on this for wordings such as "keine Meldung" and "nicht gesendet".
    ProtocolRow r{};
    r.outcome.kind = kind;
    r.outcome.side = side;
    r.outcome.action = action;
    r.outcome.startedAt = at;
    // Twenty seconds is less than the minute between the rows of most tests, so those exchanges do
    // not overlap.
    r.outcome.endedAt = at + 20000;
    set(r.used.setName, "Schule Nord");
    set(r.used.localMsn, "12");
    set(r.used.dialNumber, "012 345");
    set(r.used.areaCode, "012");
    set(r.used.subscriber, "345");
    set(r.used.portName, side == PcSide ? "COM2" : "COM1");
    set(r.used.device, side == PcSide ? "/dev/ttyUSB1" : "/dev/ttyUSB0");
    set(r.used.baudText, "9600");
    // These three kinds end before anything is exchanged with the adapter. A run of this sort must
    // not change what the protocol says about its side.
    const bool reached =
        kind != PortNotOpened && kind != NumberMissing && kind != PortNotConfigured;
    // A reply and a command are recorded when a configuration got an answer. A timed-out run has
    // neither, and a check writes no registers, so both keep these fields empty.
    if (reached && action == ConfigureAction && kind != TimedOut) {
        r.outcome.firmwareVariant = 2;
        set(r.outcome.firmwareReply, "210-2");
        set(r.outcome.registerCommand, side == PcSide ? PcCommand : EibCommand);
    }
    // Kinds without a case here, such as Cancelled, keep an empty end text.
    switch (kind) {
    case EibConfigured:
        set(r.outcome.eibLine, EibLine);
        set(r.outcome.endText, "Trivo21 erfolgreich konfiguriert\r\nTerminaladapter kann jetzt an "
                               "EIB angeschlossen werden");
        break;
    case EibConfiguredPartly:
        // Replaces the variant 2 and the reply "210-2" set above, so that the row looks like
        // firmware on which some settings have no effect.
        r.outcome.firmwareVariant = 1;
        set(r.outcome.firmwareReply, "210");
        set(r.outcome.eibLine, EibLine);
        set(r.outcome.endText, "Trivo21 konfiguriert\r\nTerminaladapter kann jetzt an EIB "
                               "angeschlossen werden\r\nNicht alle Einstellungen sind bei dieser "
                               "Firmware aktiv!");
        break;
    case Connected:
        set(r.outcome.eibLine, EibLine);
        set(r.outcome.dialLine, "CONNECT 64000");
        set(r.outcome.endText, "Verbindung aufgebaut, EIB-SW kann gestartet werden");
        break;
    case DialReleased:
        set(r.outcome.eibLine, EibLine);
        set(r.outcome.dialLine, "RELEASE 1");
        set(r.outcome.endText, "Verbindung konnte nicht aufgebaut werden");
        break;
    case TimedOut: set(r.outcome.endText, "Trivo21 konnte nicht konfiguriert werden"); break;
    case EibNotAllowed:
        set(r.outcome.eibLine, "S96:000 EIB-Protokoll disabled");
        set(r.outcome.endText, "Trivo21 erlaubt EIB-Protokoll nicht");
        break;
    case CheckMatches: set(r.outcome.endText, CheckMatchesText); break;
    // The end text has two lines. The verdict is expected to join them with a space, while the
    // overview shows the first alone and without its colon.
    case CheckDiffers:
        set(r.outcome.endText, "Trivo21 weicht von der Konfiguration ab:\r\nS59 ist 0, erwartet 2");
        break;
    // The reason goes into detail and the end text stays empty. The literal is split because the f
    // after \xF6 is a hex digit and would be taken into the escape.
    case PortNotOpened:
        set(r.outcome.detail, "kann COM2 nicht \xF6"
                              "ffnen");
        break;
    }
    return r;
}

// One history and the verdict expected from it: whether the installation is complete, the state of
// each side, and the text line by line.
struct VerdictCase {
    const char* name;
    std::vector<ProtocolRow> rows;
    bool complete;
    short eib, pc;
    std::vector<std::string> lines; // the verdict's lines
};

// Splits at \r\n and keeps empty pieces: "a\r\nb" gives two lines, "a\r\n" gives "a" and an empty
// one. A stray line break at the end of a verdict therefore fails the comparison.
std::vector<std::string> verdictLines(const char* text)
{
    std::vector<std::string> out;
    std::string current;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '\r' && p[1] == '\n') {
            out.push_back(current);
            current.clear();
            // Steps over the \n, as the loop itself moves past one character only. Looking at p[1]
            // stays within the text, since p[0] is not the terminator and so p[1] is at most that.
            ++p;
        } else {
            current += *p;
        }
    }
    out.push_back(current);
    return out;
}

// The same sentence is expected with and without added lines: the firmware hint and the line about
// a check come after it and leave it unchanged.
const char Complete[] = "Inbetriebnahme abgeschlossen: EIB-Seite konfiguriert, PC-Seite "
                        "konfiguriert und Verbindung aufgebaut.";
const char Open[] = "Inbetriebnahme nicht abgeschlossen:";
// Expected when a side has no configuration that reached the adapter. A check alone does not
// remove this line, even if it matched.
const char EibNotYet[] = "EIB-Seite: noch nicht konfiguriert";
const char PcNotYet[] = "PC-Seite: noch nicht konfiguriert, keine Verbindung aufgebaut";
const char Partly[] =
    "Hinweis: Nicht alle Einstellungen sind bei der Firmware der EIB-Seite aktiv.";

// The line that tells a check of the EIB side beside the verdict.
std::string checkedLine(std::int64_t at, const char* outcome)
{
    // formatWhen writes into this buffer and its result is used in the same expression, so the
    // buffer has to live until the sum has been copied into the returned string.
    char when[40];
    return std::string("Pr\xFC"
                       "fung der EIB-Seite am ") +
           formatWhen(at, when, sizeof when) + ": " + outcome;
}
// The line break of the recorded end text has become a space here, because the verdict tells a
// check in one line. The time is that of the check, two minutes after Morning.
const std::string differsAfter =
    checkedLine(Morning + 2 * Minute, "Trivo21 weicht von der Konfiguration ab: S59 ist 0, "
                                      "erwartet 2");
const std::string differsFirst =
    checkedLine(Morning, "Trivo21 weicht von der Konfiguration ab: S59 ist 0, erwartet 2");
const std::string matchesFirst = checkedLine(Morning, CheckMatchesText);

TEST(ProtocolVerdict, FromTheSetsExchanges)
{
    // Rows stand oldest first, and for each side the last configuration that reached the adapter
    // decides. Configured at 0, connected at 1 and a timeout on the EIB side at 2 minutes give a
    // failed EIB side, whereas PortNotOpened at 2 minutes leaves the PC side done. A check on the
    // EIB side adds a line until a later configuration of that side makes it out of date. In the
    // case where a failure and a check have the same time, their order in the list tells which
    // came later.
    const VerdictCase cases[] = {
        {"nothing yet", {}, false, SideNotDone, SideNotDone, {Open, EibNotYet, PcNotYet}},
        {"both done",
         {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute)},
         true,
         SideDone,
         SideDone,
         {Complete}},
        {"with the firmware warning",
         {row(EibSide, EibConfiguredPartly, Morning), row(PcSide, Connected, Morning + Minute)},
         true,
         SideDone,
         SideDone,
         {Complete, Partly}},
        {"call released",
         {row(EibSide, EibConfigured, Morning), row(PcSide, DialReleased, Morning + Minute)},
         false,
         SideDone,
         SideFailed,
         {Open, "PC-Seite: Verbindung konnte nicht aufgebaut werden"}},
        {"EIB side refuses",
         {row(EibSide, EibNotAllowed, Morning)},
         false,
         SideFailed,
         SideNotDone,
         {Open, "EIB-Seite: Trivo21 erlaubt EIB-Protokoll nicht", PcNotYet}},
        {"a later run failed",
         {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute),
          row(EibSide, TimedOut, Morning + 2 * Minute)},
         false,
         SideFailed,
         SideDone,
         {Open, "EIB-Seite: Trivo21 konnte nicht konfiguriert werden"}},
        {"a later run that never reached the adapter",
         {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute),
          row(PcSide, PortNotOpened, Morning + 2 * Minute)},
         true,
         SideDone,
         SideDone,
         {Complete}},
        {"a failure put right",
         {row(PcSide, DialReleased, Morning), row(EibSide, EibConfigured, Morning + Minute),
          row(PcSide, Connected, Morning + 2 * Minute)},
         true,
         SideDone,
         SideDone,
         {Complete}},
        // A check writes nothing: the side stays as its configuration left it, and the check
        // is told beside the verdict.
        {"a check finds a difference",
         {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute),
          row(EibSide, CheckDiffers, Morning + 2 * Minute, CheckAction)},
         true,
         SideDone,
         SideDone,
         {Complete, differsAfter}},
        {"a check that read nothing changes nothing",
         {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute),
          row(EibSide, Cancelled, Morning + 2 * Minute, CheckAction)},
         true,
         SideDone,
         SideDone,
         {Complete}},
        {"a matching check without a configuration recorded",
         {row(EibSide, CheckMatches, Morning, CheckAction),
          row(PcSide, Connected, Morning + Minute)},
         false,
         SideNotDone,
         SideDone,
         {Open, EibNotYet, matchesFirst}},
        {"a failed configuration, then a check that differs",
         {row(EibSide, TimedOut, Morning), row(EibSide, CheckDiffers, Morning, CheckAction)},
         false,
         SideFailed,
         SideNotDone,
         {Open, "EIB-Seite: Trivo21 konnte nicht konfiguriert werden", PcNotYet, differsFirst}},
        {"configured again after a difference",
         {row(EibSide, CheckDiffers, Morning, CheckAction),
          row(EibSide, EibConfigured, Morning + Minute), row(PcSide, Connected, Morning + Minute)},
         true,
         SideDone,
         SideDone,
         {Complete}},
    };
    for (const VerdictCase& c : cases) {
        InstallationVerdict verdict;
        // For the case without rows data() may be null, so the count of 0 has to be enough to keep
        // the function from reading a row.
        judgeInstallation(c.rows.data(), static_cast<int>(c.rows.size()), &verdict);
        EXPECT_EQ(verdict.complete, c.complete) << c.name;
        EXPECT_EQ(verdict.eibState, c.eib) << c.name;
        EXPECT_EQ(verdict.pcState, c.pc) << c.name;
        // Compares the whole list, so a line too many or a changed order fails as well as a
        // missing line.
        EXPECT_EQ(verdictLines(verdict.text), c.lines) << c.name;
    }
}

// The protocol dialog's overview tells the latest check beside the verdict, in the words of
// its first line.
TEST(ProtocolVerdict, OverviewTellsALaterCheck)
{
    char when[40];
    // Copied into a string because the expected lines below are built from it. In each case the
    // last row is at this time, so the overview must show the time of the latest exchange, even
    // when that was a cancelled check which leaves the verdict as it was.
    const std::string late = formatWhen(Morning + 2 * Minute, when, sizeof when);
    const struct {
        const char* name;
        std::vector<ProtocolRow> rows;
        std::string line;
    } cases[] = {
        {"no check",
         {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + 2 * Minute)},
         "Schule Nord \x96 Inbetriebnahme abgeschlossen (" + late + ")"},
        {"a check that differs",
         {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute),
          row(EibSide, CheckDiffers, Morning + 2 * Minute, CheckAction)},
         "Schule Nord \x96 Inbetriebnahme abgeschlossen, Pr\xFC"
         "fung: Trivo21 weicht von der Konfiguration ab (" +
             late + ")"},
        {"a matching check and no configuration",
         {row(EibSide, CheckMatches, Morning, CheckAction),
          row(PcSide, Connected, Morning + 2 * Minute)},
         "Schule Nord \x96 EIB-Seite: noch nicht konfiguriert, Pr\xFC"
         "fung: " +
             std::string(CheckMatchesText) + " (" + late + ")"},
        {"a check that read nothing",
         {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute),
          row(EibSide, Cancelled, Morning + 2 * Minute, CheckAction)},
         "Schule Nord \x96 Inbetriebnahme abgeschlossen (" + late + ")"},
    };
    for (const auto& c : cases) {
        char text[600];
        // Gets the rows of a single set, oldest first, and the set's name separately. A check that
        // read nothing may change the time in the line but must not add the word for a check.
        overviewLine("Schule Nord", c.rows.data(), static_cast<int>(c.rows.size()), text,
                     sizeof text);
        EXPECT_EQ(text, c.line) << c.name;
    }
}

TEST(ProtocolPieces, RegisterCommandSplitsIntoMsnAndRegisters)
{
    // A command together with the two pieces expected from it. An empty string means that the
    // piece is not in the command.
    struct Case {
        const char* command;
        const char* msn;
        const char* registers;
    };
    // The second command has an AT$M line with nothing after the equals sign, which gives an empty
    // MSN but leaves the registers whole. "ATS27=1" has no such line, so all of it counts as
    // registers. The empty command, as recorded for a run that sent nothing, gives two empty
    // pieces.
    const Case cases[] = {
        {EibCommand, "345", "ATS27=0S59=2S28=0S96=32S99=0&w"},
        {"AT$M=\nATS27=0S59=0S28=0S96=32S99=0&w ", "", "ATS27=0S59=0S28=0S96=32S99=0&w"},
        {PcCommand, "12", "ATS27=30S28=2S96=32S99=0"},
        {"", "", ""},
        {"ATS27=1", "", "ATS27=1"},
    };
    for (const Case& c : cases) {
        char msn[32];
        char registers[64];
        // The function returns text that can be compared directly; the buffer and its size are
        // passed so that the result can be cut to fit.
        EXPECT_STREQ(sentMsn(c.command, msn, sizeof msn), c.msn) << c.command;
        EXPECT_STREQ(sentRegisters(c.command, registers, sizeof registers), c.registers)
            << c.command;
    }
    // Room for three characters and the terminator, so "ATS27=0..." has to come back as "ATS".
    char tiny[4];
    EXPECT_STREQ(sentRegisters(EibCommand, tiny, sizeof tiny), "ATS") << "cut to its field";
}

// Hands rows made in memory straight to the PDF writer and reads the file back with the poppler
// tools. No profile, history file or window is involved, so a failure here lies in the writing of
// the protocol or in the reading of it.
class ProtocolPdf : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // The dates in the protocol are local time; the tests read them in UTC.
        setenv("TZ", "UTC", 1);
        // Makes the C library take over the changed TZ; local times could otherwise still be
        // worked out in the zone used before.
        tzset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(havePoppler()) << "pdftotext, pdfinfo and pdftoppm (poppler-utils) are needed";
        // The process number and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder = (fs::path(testing::TempDir()) /
                  ("protocol_test_" + std::to_string(getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        // Process numbers are used again, so a folder left by an earlier run could have the same
        // name.
        removeTree(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { removeTree(folder); }

    // The protocol of rows as the PDF's reader reads it.
    std::string protocolText(const std::vector<ProtocolRow>& rows, int* pages = nullptr,
                             std::int64_t madeAt = Morning + 3 * Minute)
    {
        // The name is fixed: a second call in one test writes to the same file again, and a test
        // can open the file after this call to make a picture of it.
        const std::string pdf = folder + "/protokoll.pdf";
        // The input points to the caller's rows and does not own them, so they have to live until
        // the PDF is written.
        ProtocolInput input{"Schule Nord", rows.data(), static_cast<int>(rows.size()), madeAt};
        // Not fatal, because the fatal form can be used only in functions that return nothing.
        EXPECT_EQ(writeProtocolPdf(&input, pdf.c_str()), 0);
        if (pages != nullptr)
            *pages = pdfPages(pdf);
        return pdfText(pdf);
    }

    std::string folder;
};

// Each expected text once in the protocol, in this order.
void expectInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    // The search goes on behind the last match, so a text listed twice has to be in the protocol
    // twice. This is how one list can check "EIB-Seite" as a heading and again in the table.
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << "\"" << part << "\" after offset " << at << " in\n"
                                            << text;
        // After a missing text the position stays where it was, so the texts that follow are still
        // looked for and one run reports each gap.
        if (found != std::string::npos)
            at = found + part.size();
    }
}

TEST_F(ProtocolPdf, BothSidesDone)
{
    int pages = 0;
    // Without a time of its own the protocol counts as made three minutes after Morning, which is
    // the 10:03:00 expected below its title.
    const std::string text = protocolText(
        {row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute)}, &pages);
    EXPECT_EQ(pages, 1);
    // The expected texts are UTF-8, as the reader delivers them, although the rows hold
    // Windows-1252. "EIB-Seite" and the times come twice because the list at the end repeats what
    // the blocks above have shown.
    expectInOrder(text, {
                            "Inbetriebnahmeprotokoll",
                            "erstellt am 25.12.2026 10:03:00",
                            "Anlage",
                            "Konfiguration:",
                            "Schule Nord",
                            "ISDN-Nummer der EIB-Seite:",
                            "012 345",
                            "Nummer der PC-Seite:",
                            "12",
                            "EIB-Seite",
                            "Konfiguration am 25.12.2026 10:00:00",
                            "Trivo21 erfolgreich konfiguriert",
                            "Terminaladapter kann jetzt an EIB angeschlossen werden",
                            "COM1 (/dev/ttyUSB0), 9600 Baud",
                            "210-2",
                            "MSN:",
                            "345",
                            "ATS27=0S59=2S28=0S96=32S99=0&w",
                            "S96:032 EIB-Protokoll erlaubt",
                            "PC-Seite",
                            "Konfiguration am 25.12.2026 10:01:00",
                            "Verbindung aufgebaut, EIB-SW kann gestartet werden",
                            "COM2 (/dev/ttyUSB1), 9600 Baud",
                            "ATS27=30S28=2S96=32S99=0",
                            "Gewählte Nummer:",
                            "012 345",
                            "CONNECT 64000",
                            "Ergebnis der Inbetriebnahme",
                            "Inbetriebnahme abgeschlossen: EIB-Seite konfiguriert, PC-Seite",
                            "Alle Vorgänge dieser Anlage",
                            "25.12.2026 10:00:00",
                            "EIB-Seite",
                            "COM1",
                            "25.12.2026 10:01:00",
                            "PC-Seite",
                            "Verbindung aufgebaut",
                            "ZELK Trivo Konfiguration – revuvodi " REVUVODI_VERSION,
                            "Seite 1 von 1",
                        });
    EXPECT_EQ(text.find("nicht abgeschlossen"), std::string::npos);
}

TEST_F(ProtocolPdf, OneSideFailed)
{
    // The port could not be opened at 10:02, so the PC side's block must still show the released
    // call of 10:01. The later run appears in the list alone, as "nicht gestartet".
    const std::string text = protocolText({row(EibSide, EibConfigured, Morning),
                                           row(PcSide, DialReleased, Morning + Minute),
                                           row(PcSide, PortNotOpened, Morning + 2 * Minute)});
    expectInOrder(text, {
                            "EIB-Seite",
                            "Trivo21 erfolgreich konfiguriert",
                            "PC-Seite",
                            "Konfiguration am 25.12.2026 10:01:00",
                            "Verbindung konnte nicht aufgebaut werden",
                            "RELEASE 1",
                            "Inbetriebnahme nicht abgeschlossen:",
                            "PC-Seite: Verbindung konnte nicht aufgebaut werden",
                            "Alle Vorgänge dieser Anlage",
                            "25.12.2026 10:00:00",
                            "25.12.2026 10:01:00",
                            "25.12.2026 10:02:00",
                            "nicht gestartet",
                        });
    // The refusal reads "Inbetriebnahme nicht abgeschlossen", which does not contain this text, so
    // the search finds nothing but a wrongly printed success.
    EXPECT_EQ(text.find("Inbetriebnahme abgeschlossen"), std::string::npos);
}

TEST_F(ProtocolPdf, NoSideDone)
{
    // The two sides fail in different ways: the EIB side was tried and got no answer, so its block
    // names what is missing, while the PC side did not reach the adapter and counts as not yet
    // carried out.
    const std::string text = protocolText(
        {row(EibSide, TimedOut, Morning), row(PcSide, PortNotOpened, Morning + Minute)});
    expectInOrder(text, {
                            "EIB-Seite",
                            "Trivo21 konnte nicht konfiguriert werden",
                            "Firmware (ATI):",
                            "keine Meldung",
                            "nicht gesendet",
                            "nicht gelesen",
                            "PC-Seite",
                            "Noch nicht durchgeführt.",
                            "Inbetriebnahme nicht abgeschlossen:",
                            "EIB-Seite: Trivo21 konnte nicht konfiguriert werden",
                            "PC-Seite: noch nicht konfiguriert, keine Verbindung aufgebaut",
                            "nicht gestartet",
                        });

    // With no rows at all the PDF still has to be complete, with title, verdict and page number.
    // The sentence expected twice in a row is that of the EIB side and then that of the PC side.
    const std::string empty = protocolText({});
    expectInOrder(empty, {"Inbetriebnahmeprotokoll", "Schule Nord", "Noch nicht durchgeführt.",
                          "Noch nicht durchgeführt.", "EIB-Seite: noch nicht konfiguriert",
                          "Noch kein Vorgang aufgezeichnet.", "Seite 1 von 1"});
}

// A long history goes on over pages: each page has its foot, the list its heading again, and
// no exchange is lost or shown twice at a page break.
TEST_F(ProtocolPdf, LongHistoryRunsOverPages)
{
    // Ninety exchanges one minute apart, from 10:00 to 11:29, with the sides taking turns. Each
    // has a time of its own, so it can be counted in the text. Kind and side need not suit each
    // other, since the length of the list is what matters.
    std::vector<ProtocolRow> rows;
    for (int i = 0; i < 90; ++i)
        rows.push_back(row(i % 2 ? PcSide : EibSide, i % 3 ? DialReleased : EibConfigured,
                           Morning + i * Minute));
    int pages = 0;
    // Made at 13:20, outside the times of the rows. With the default of 10:03 the line below the
    // title would repeat the time of the fourth row and its count would be wrong.
    const std::string text = protocolText(rows, &pages, Morning + 200 * Minute);
    // Fatal, because with a single page the checks below would say nothing about page breaks.
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(
            occurrences(text, "Seite " + std::to_string(page) + " von " + std::to_string(pages)), 1)
            << page;
    // One continued heading fewer than pages: with three pages there are two.
    EXPECT_EQ(occurrences(text, "(Fortsetzung)"), pages - 1);
    for (int i = 0; i < 90; ++i) {
        char when[40];
        formatWhen(Morning + i * Minute, when, sizeof when);
        // Once in the list; the side blocks show the latest of each side once more.
        const int expected = i == 88 || i == 89 ? 2 : 1;
        // Row 88 at 11:28 is the latest of the EIB side and row 89 at 11:29 that of the PC side,
        // so these two stand in a side's block and in the list. For the others a count of 0 means
        // lost at a page break and 2 means shown twice.
        EXPECT_EQ(occurrences(text, when), expected) << when;
    }
}

TEST_F(ProtocolPdf, FileNotWritable)
{
    // An exchange that prints without trouble elsewhere, so that the path is the one reason left
    // for the failure.
    const std::vector<ProtocolRow> rows = {row(EibSide, EibConfigured, Morning)};
    ProtocolInput input{"Schule Nord", rows.data(), 1, Morning};
    // SetUp creates the test's folder but not the two below it, and the writer is expected to
    // report that instead of creating them.
    const std::string nowhere = folder + "/kein/Ordner/p.pdf";
    EXPECT_EQ(writeProtocolPdf(&input, nowhere.c_str()), -1);
    EXPECT_FALSE(fs::exists(nowhere));
}

// The protocol as a picture, for people to look at.
// A check after the commissioning is shown as a check: in the side's block, beside the verdict
// and in the list, while the side stays as its configuration left it.
TEST_F(ProtocolPdf, ALaterCheckIsShownAsACheck)
{
    // The third row is a check, later than both configurations. It must not replace the
    // configuration in the EIB side's block, nor turn the finished verdict into an open one.
    const std::vector<ProtocolRow> rows = {
        row(EibSide, EibConfigured, Morning), row(PcSide, Connected, Morning + Minute),
        row(EibSide, CheckDiffers, Morning + 2 * Minute, CheckAction)};
    const std::string text = protocolText(rows);
    // The time of the check is expected three times: in the side's block, beside the verdict and
    // in the list. The verdict's sentence about the check is given in two pieces with words left
    // out between them, so that a line break there does not matter.
    expectInOrder(text, {
                            "EIB-Seite",
                            "Konfiguration am 25.12.2026 10:00:00",
                            "Trivo21 erfolgreich konfiguriert",
                            "ATS27=0S59=2S28=0S96=32S99=0&w",
                            "Letzte Prüfung:",
                            "25.12.2026 10:02:00",
                            "Trivo21 weicht von der Konfiguration ab:",
                            "S59 ist 0, erwartet 2",
                            "PC-Seite",
                            "Inbetriebnahme abgeschlossen: EIB-Seite konfiguriert, PC-Seite",
                            "Prüfung der EIB-Seite am 25.12.2026 10:02:00: Trivo21 weicht",
                            "Konfiguration ab: S59 ist 0,",
                            "Alle Vorgänge dieser Anlage",
                            "25.12.2026 10:02:00",
                            "Prüfung",
                        });
    // The file that protocolText has just written; it is drawn again here and not made a second
    // time.
    const std::string pdf = folder + "/protokoll.pdf";
    EXPECT_FALSE(pdfPicture(pdf, 100, screenshotPath("protocol_with_check.png")).isNull());
}

TEST_F(ProtocolPdf, FirstPageAsAPicture)
{
    // A released call followed by a successful one, together with the firmware warning, puts three
    // exchanges and a verdict with its hint on the page.
    const std::vector<ProtocolRow> rows = {row(EibSide, EibConfiguredPartly, Morning),
                                           row(PcSide, DialReleased, Morning + Minute),
                                           row(PcSide, Connected, Morning + 2 * Minute)};
    const std::string pdf = folder + "/protokoll.pdf";
    ProtocolInput input{"Schule Nord", rows.data(), 3, Morning + 3 * Minute};
    // Fatal, because without the file there is no page to draw or measure.
    ASSERT_EQ(writeProtocolPdf(&input, pdf.c_str()), 0);
    const QImage page = pdfPicture(pdf, 100, screenshotPath("protocol_page1.png"));
    // The size and the pixels below can be asked for only when there is a picture.
    ASSERT_FALSE(page.isNull());
    // A4 is 210 by 297 mm: 210 / 25.4 * 100 gives 826.8 and 297 / 25.4 * 100 gives 1169.3. One
    // pixel either way allows for rounding.
    EXPECT_NEAR(page.width(), 827, 1) << "A4 at 100 pixels per inch";
    EXPECT_NEAR(page.height(), 1169, 1);
    // The margins stay white: 20 mm left, 15 mm right.
    for (int y = 0; y < page.height(); y += 7) {
        // 20 mm are about 79 pixels at this resolution, so column 70 lies just inside the left
        // margin. Lightness runs from 0 to 255, and the limit of 240 lets slight shades pass but
        // not print.
        EXPECT_GT(page.pixelColor(70, y).lightness(), 240) << y;
        // 15 mm are about 59 pixels, so 50 pixels from the right edge is still margin. Text that
        // runs past its column would show up here as a dark pixel in one of the rows looked at.
        EXPECT_GT(page.pixelColor(page.width() - 50, y).lightness(), 240) << y;
    }
}

} // namespace
