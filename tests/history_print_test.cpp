// SPDX-License-Identifier: MIT
// The history as the command line prints it: the table, the CSV, and what is said when there
// is nothing to show or the history cannot be read.
#include "tests/history_fixture.h"

#include "link/exchange_record.h"
#include "program/history/history_print.h"

#include <ctime>

namespace
{

// Checks the text that the history yields as a table, as CSV and as messages, against exact
// expected strings. Expected times are written out literally, so the fixture holds the process in
// UTC around each test and then restores the caller's zone. commissioning() supplies five records;
// some tests hand them straight to the formatters, others append them to the file in the test's
// folder and read them back through printHistory, whose streams print() captures.
class HistoryPrintTest : public HistoryTest
{
  protected:
    void SetUp() override
    {
        // A fatal assertion in the base returns only from the base function, so the zone is still
        // saved below before TearDown, which GoogleTest runs even then, restores it.
        HistoryTest::SetUp();
        const char* zone = std::getenv("TZ");
        // Copied into a string because setenv may invalidate the pointer that getenv returned.
        keptZone = zone != nullptr ? zone : "";
        hadZone = zone != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ has to be unset again: an empty value is not the same as none, hence the
        // separate flag.
        hadZone ? setenv("TZ", keptZone.c_str(), 1) : unsetenv("TZ");
        tzset();
        HistoryTest::TearDown();
    }
    std::string keptZone;
    bool hadZone = false;
};

HistoryRow rowOf(std::int64_t id, const ExchangeRecords& r)
{
    return HistoryRow{id, r.outcome, r.used};
}

// 2024-05-01 14:03:22 UTC
constexpr std::int64_t may1st = 1714572202123;

std::vector<HistoryRow> commissioning()
{
    std::vector<HistoryRow> rows;
    rows.push_back(rowOf(1, exchangeOf("Beispiel", EibSide, ConfigureAction, EibConfigured, may1st,
                                       "Trivo21 erfolgreich konfiguriert\r\nTerminaladapter "
                                       "kann jetzt an EIB angeschlossen werden")));
    // 95000 ms after 14:03:22 gives 14:04:57; exchangeOf adds 4200 ms for the end, so that reads
    // 14:05:01.
    rows.push_back(
        rowOf(2, exchangeOf("Beispiel", PcSide, ConfigureAction, Connected, may1st + 95000,
                            "Verbindung aufgebaut, EIB-SW kann gestartet werden")));
    // The name holds a single-byte \xFC, as the program's records do, while the printed text is
    // expected in UTF-8 as \xC3\xBC.
    rows.push_back(rowOf(3, exchangeOf("M\xFCller", EibSide, CheckAction, CheckDiffers,
                                       may1st + 86400000, "S59 ist 0, erwartet 2")));
    ExchangeRecords notOpened =
        exchangeOf("", PcSide, ConfigureAction, PortNotOpened, may1st + 86460000);
    // The literal is split because a hex escape takes in every hex digit that follows, and the f
    // of "ffnen" is one.
    setField(notOpened.outcome.detail, "kann COM3 nicht \xF6"
                                       "ffnen");
    setField(notOpened.used.portName, "COM3");
    rows.push_back(rowOf(4, notOpened));
    // With neither end text nor detail, the result column falls back to the word for the kind,
    // "abgebrochen"; the emptied port prints as "-".
    ExchangeRecords cancelled =
        exchangeOf("Beispiel", EibSide, ConfigureAction, Cancelled, may1st + 86470000);
    setField(cancelled.used.portName, "");
    rows.push_back(rowOf(5, cancelled));
    return rows;
}

TEST_F(HistoryPrintTest, TableLinesUpEachRowWithItsEndText)
{
    std::vector<HistoryRow> rows = commissioning();
    // Columns are as wide as their longest cell plus two spaces, counted in characters, not bytes:
    // "EIB-Seite (Prüfung)" has 19, so "EIB-Seite" gets 12 spaces after it. A line break within an
    // end text becomes " / " to keep each exchange on one line.
    EXPECT_EQ(historyTable(rows.data(), static_cast<int>(rows.size())),
              "Datum       Zeit      Seite                Konfiguration  Port  Ergebnis\n"
              "2024-05-01  14:03:22  EIB-Seite            Beispiel       COM1  Trivo21 "
              "erfolgreich konfiguriert / Terminaladapter kann jetzt an EIB angeschlossen werden\n"
              "2024-05-01  14:04:57  PC-Seite             Beispiel       COM2  Verbindung "
              "aufgebaut, EIB-SW kann gestartet werden\n"
              "2024-05-02  14:03:22  EIB-Seite (Pr\xC3\xBC"
              "fung)  M\xC3\xBCller         COM1  "
              "S59 ist 0, erwartet 2\n"
              "2024-05-02  14:04:22  PC-Seite             -              COM3  nicht gestartet: "
              "kann COM3 nicht "
              "\xC3\xB6"
              "ffnen\n"
              "2024-05-02  14:04:32  EIB-Seite            Beispiel       -     abgebrochen\n");
    EXPECT_EQ(historyTable(nullptr, 0), "Datum  Zeit  Seite  Konfiguration  Port  Ergebnis\n");
}

TEST_F(HistoryPrintTest, CsvQuotesWhatNeedsIt)
{
    std::vector<HistoryRow> rows = commissioning();
    // Puts both a quote and a comma into one field: the field gets quoted and its inner quotes
    // doubled.
    setField(rows[2].outcome.detail, "S59 \"0\", erwartet 2");
    std::string csv = historyCsv(rows.data(), 3);
    const std::string header =
        "nr,beginn,ende,seite,aktion,ergebnis,konfiguration,port,geraet,baud,msn,rufnummer,"
        "vorwahl,teilnehmer,s27,s28,s59,s99,msn_aus,firmware,antwort_ati,registerbefehl,liste,"
        "s96_zeile,wahlzeile,endtext,detail\r\n";
    // Records end in CR LF, but breaks inside quoted fields stay as stored. The PC side's s99 of
    // -1 comes out as an empty field, unlike a real 0.
    EXPECT_EQ(csv,
              header +
                  "1,2024-05-01 14:03:22,2024-05-01 14:03:26,EIB-Seite,Konfiguration,konfiguriert,"
                  "Beispiel,COM1,/dev/ttyUSB0,9600,12,012 345,012,345,0,0,2,0,0,210-2,210-2,"
                  "\"AT$M=345\nATS27=0S59=2S28=0S96=32S99=0&w \",\"S27=000\nS96=032 EIB "
                  "erlaubt\n\",S96=032 EIB erlaubt,,\"Trivo21 erfolgreich konfiguriert\r\n"
                  "Terminaladapter kann jetzt an EIB angeschlossen werden\",\r\n"
                  "2,2024-05-01 14:04:57,2024-05-01 14:05:01,PC-Seite,Konfiguration,verbunden,"
                  "Beispiel,COM2,/dev/ttyUSB1,9600,12,012 345,012,345,3,2,2,,0,210-2,210-2,"
                  "\"AT$M=345\nATS27=0S59=2S28=0S96=32S99=0&w \",\"S27=000\nS96=032 EIB "
                  "erlaubt\n\",S96=032 EIB erlaubt,CONNECT 64000,\"Verbindung aufgebaut, EIB-SW "
                  "kann gestartet werden\",\r\n"
                  "3,2024-05-02 14:03:22,2024-05-02 14:03:26,EIB-Seite,Pr\xC3\xBC"
                  "fung,"
                  "Pr\xC3\xBC"
                  "fung: Abweichung,M\xC3\xBCller,COM1,/dev/ttyUSB0,9600,12,012 345,012,"
                  "345,0,0,2,0,0,210-2,210-2,\"AT$M=345\nATS27=0S59=2S28=0S96=32S99=0&w \","
                  "\"S27=000\nS96=032 EIB erlaubt\n\",S96=032 EIB erlaubt,,"
                  "\"S59 ist 0, erwartet 2\",\"S59 \"\"0\"\", erwartet 2\"\r\n");
    EXPECT_EQ(historyCsv(nullptr, 0), header);
}

TEST_F(HistoryPrintTest, KindsHaveTheirWords)
{
    EXPECT_STREQ(outcomeKindText(EibConfiguredPartly), "konfiguriert, Firmware-Warnung");
    EXPECT_STREQ(outcomeKindText(CheckUnreadable), "Pr\xFC"
                                                   "fung: nicht lesbar");
    EXPECT_STREQ(outcomeKindText(PortNotConfigured), "Schnittstelle nicht eingerichtet");
    // Values outside the known kinds, on either end, must give "-" instead of reading past the
    // texts.
    EXPECT_STREQ(outcomeKindText(99), "-");
    EXPECT_STREQ(outcomeKindText(-1), "-");
    EXPECT_STREQ(exchangeSideName(EibSide), "EIB-Seite");
    EXPECT_STREQ(exchangeSideName(PcSide), "PC-Seite");
    EXPECT_STREQ(exchangeSideName(NoSide), "-");
    EXPECT_STREQ(exchangeSideName(3), "-") << "a damaged row's side is none of the two";
}

struct Printed {
    int status;
    std::string out;
    std::string err;
};

Printed print(const char* set, int csv)
{
    // GoogleTest allows one capture per stream at a time, so both are fetched before returning,
    // ready for the next call.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Printed printed;
    printed.status = printHistory(set, csv);
    printed.out = testing::internal::GetCapturedStdout();
    printed.err = testing::internal::GetCapturedStderr();
    return printed;
}

TEST_F(HistoryPrintTest, NothingRecordedIsSaidAndIsNoError)
{
    const std::string absent = "Noch kein Verlauf: bisher ist kein Austausch aufgezeichnet (" +
                               path + " gibt es noch nicht).\n";
    Printed table = print(nullptr, 0);
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out, absent);
    EXPECT_EQ(table.err, "");
    Printed csv = print("Beispiel", 1);
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out, historyCsv(nullptr, 0));
    // In CSV mode the message goes to stderr, leaving stdout with just the header for whatever
    // parses it.
    EXPECT_EQ(csv.err, "revuvodi: " + absent);
    // Reading must not create the file, or the next call would no longer report it as absent.
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_EQ(append(exchangeOf("Beispiel", EibSide, ConfigureAction, TimedOut, may1st)),
              HistoryOk);
    Printed other = print("M\xFCller", 0);
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.out,
              "F\xC3\xBCr die Konfiguration \xE2\x80\x9EM\xC3\xBCller\xE2\x80\x9C ist kein "
              "Austausch aufgezeichnet.\n");
    // Leaves the file and its table in place but without rows, a third case beside no file and no
    // row for the asked set.
    ASSERT_TRUE(runOnFile(path, "DELETE FROM exchange"));
    EXPECT_EQ(print(nullptr, 0).out, "Im Verlauf ist noch kein Austausch aufgezeichnet.\n");
}

TEST_F(HistoryPrintTest, PrintsTheRowsOfOneSetOrAll)
{
    for (const HistoryRow& row : commissioning())
        ASSERT_EQ(appendToHistory(row.outcome, row.used), HistoryOk);
    std::vector<HistoryRow> rows = commissioning();
    Printed all = print(nullptr, 0);
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, historyTable(rows.data(), 5));
    std::vector<HistoryRow> beispiel = {rows[0], rows[1], rows[4]};
    // The lower-case name finds "Beispiel" too; rows 1, 2 and 5 belong to that set.
    EXPECT_EQ(print("beispiel", 0).out, historyTable(beispiel.data(), 3));
    for (int i = 0; i < 5; ++i)
        rows[i].id = i + 1;
    // The CSV shows ids, so this also checks that a new file numbers its rows 1 to 5 in the order
    // appended.
    EXPECT_EQ(print(nullptr, 1).out, historyCsv(rows.data(), 5));
}

TEST_F(HistoryPrintTest, UnreadableHistoryExitsWithTwo)
{
    // These bytes lack the SQLite header, so the file exists but cannot be read as a database;
    // unlike an absent file, that yields status 2 and nothing on stdout.
    writeAll(path, std::string(2048, 'x'));
    Printed printed = print(nullptr, 0);
    EXPECT_EQ(printed.status, 2);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "revuvodi: Verlauf " + path +
                               " kann nicht gelesen werden (besch\xC3\xA4"
                               "digt oder keine "
                               "Verlaufsdatei)\n");
}

} // namespace
