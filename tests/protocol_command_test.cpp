// SPDX-License-Identifier: MIT
// `revuvodi --protocol SET --output FILE.pdf`: the PDF written without a display, and why
// not, with exit status 2.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/protocol_fixture.h"

namespace
{

namespace fs = std::filesystem;

// The program as a process with these arguments, without a display, the profile and the
// history of the test.
class ProtocolCommand : public ProtocolHistory
{
  protected:
    // Output, error text and exit status come back together in one ProgramRun, so a test checks
    // all three from a single start of the program.
    ProgramRun run(const std::vector<std::string>& arguments)
    {
        // The fixture's setHistoryPath acts in the test process alone. The started program has to
        // learn the same profile, history file and folder through its environment, or it would not
        // see the exchanges that SetUp recorded.
        return runProgram(arguments, {{"REVUVODI_WIN_INI", profile.path},
                                      {"REVUVODI_HISTORY", historyFile()},
                                      {"XDG_STATE_HOME", folder}});
    }
};

TEST_F(ProtocolCommand, WritesThePdfWithoutADisplay)
{
    const std::string pdf = folder + "/anlage.pdf";
    // The name is asked for in lower case although the profile and the history hold "Schule Nord",
    // so the lookup must ignore case while the PDF keeps the recorded spelling.
    ProgramRun done = run({"--protocol", "schule nord", "--output", pdf});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(done.err, "");
    const std::string read = pdfText(pdf);
    EXPECT_NE(read.find("Schule Nord"), std::string::npos)
        << "the set's name as it was recorded, whatever the letter case asked for\n"
        << read;
    EXPECT_NE(read.find("Inbetriebnahme abgeschlossen"), std::string::npos) << read;
    EXPECT_EQ(pdfPages(pdf), 1);

    const std::string old = folder + "/Altbau.pdf";
    // This run also covers the spelling with an equals sign for both options. "Altbau" is in no
    // PARA entry of the profile; its one TimedOut exchange has to be enough to find it.
    EXPECT_EQ(run({"--protocol=Altbau", "--output=" + old}).status, 0)
        << "a set that only the history still knows";
    EXPECT_NE(pdfText(old).find("Inbetriebnahme nicht abgeschlossen"), std::string::npos);
}

TEST_F(ProtocolCommand, SaysWhyNotWithStatusTwo)
{
    const std::string pdf = folder + "/p.pdf";
    // An exchange under an empty set name is in the history, so the case that asks for " " must be
    // turned down as a missing name and not matched with this row.
    recordExchange("", EibSide, TimedOut, ProtocolMorning + 3 * ProtocolMinute,
                   "Trivo21 konnte nicht konfiguriert werden");
    struct Case {
        std::vector<std::string> arguments;
        // Null marks the case whose message contains the test's folder; the loop builds that text
        // itself.
        const char* err; // UTF-8
    };
    const Case cases[] = {
        {{"--protocol", "Gibt es nicht", "--output", pdf},
         "revuvodi: Die Konfiguration „Gibt es nicht“ gibt es nicht.\n"},
        {{"--protocol", " ", "--output", pdf}, "revuvodi: Bitte eine Konfiguration angeben.\n"},
        {{"--protocol", "Beispiel", "--output", pdf},
         "revuvodi: Für die Konfiguration „Beispiel“ ist noch kein Vorgang aufgezeichnet.\n"},
        {{"--protocol", "Schule Nord", "--output", folder + "/kein/Ordner/p.pdf"}, nullptr},
        {{"--protocol", "Schule Nord"},
         "revuvodi: --protocol braucht --output DATEI.pdf\nHilfe: revuvodi --help\n"},
        {{"--output", pdf}, "revuvodi: --output geht nur mit --protocol\nHilfe: revuvodi --help\n"},
        {{"--protocol", "Schule Nord", "--output", pdf, "--send", "pc"},
         "revuvodi: --ports, --map, --send, --check, --history und --protocol gehen nur "
         "einzeln\nHilfe: revuvodi --help\n"},
    };
    for (const Case& c : cases) {
        ProgramRun done = run(c.arguments);
        // The second argument labels a failure, so each case needs at least two arguments.
        EXPECT_EQ(done.status, 2) << c.arguments[1];
        if (c.err != nullptr)
            EXPECT_EQ(done.err, c.err);
        else
            EXPECT_EQ(done.err, "revuvodi: Das Protokoll kann nicht nach " + folder +
                                    "/kein/Ordner/p.pdf geschrieben werden.\n");
        // The cases share one path, so a PDF written by mistake in one case also fails the cases
        // after it.
        EXPECT_FALSE(fs::exists(pdf)) << c.arguments[1];
    }
}

} // namespace
