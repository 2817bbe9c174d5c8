// SPDX-License-Identifier: MIT
// The exchange engine and both scripts, tick by tick.
#include <cctype>
#include <cstring>

#include "exchange_fixture.h"
#include "link/exchange_record.h"

// rawTick() never lets the adapter answer, so the bytes on the line come from the engine's own
// ticks and not from any reply. The three reset lines are 3 + 5 + 7 = 15 bytes with their line
// feeds, hence the loop of 15 and a sixteenth tick for the change of phase.
TEST_F(ExchangeTest, ResetSendsFifteenBytesOnePerTickThenSwitchesToReading)
{
    open();
    EXPECT_EQ(text(StatusField), PcStartText);
    EXPECT_EQ(text(ExchangeButton), "Abbrechen");
    const std::string reset = "AT\nAT&F\nATE0Q0\n";
    for (int i = 0; i < 15; ++i) {
        rawTick();
        EXPECT_EQ(adapter.device.received, reset.substr(0, static_cast<std::size_t>(i) + 1))
            << "tick " << i + 1;
        // This holds after the fifteenth byte too: the phase changes in a tick of its own, which
        // other tests rely on when they skip the reset with rawTick(16).
        EXPECT_EQ(pcExchange.phase, ResetPhase);
    }
    EXPECT_EQ(text(CommandField), "");
    rawTick(); // the switch tick sends nothing
    EXPECT_EQ(adapter.device.received, reset);
    EXPECT_EQ(pcExchange.phase, ReadPhase);
    EXPECT_EQ(pcExchange.step, 0);
    // The next command is already shown while step is still 0, although none of it has been sent:
    // it waits for the OK to the reset.
    EXPECT_EQ(text(CommandField), "ATI");
}

// The whole PC side with the fixture's default replies: reset, identification, registers, listing,
// dial. The ticks are sent here rather than by runToEnd(), because the status has to be read after
// each one to catch texts that are replaced later.
TEST_F(ExchangeTest, PcSideConfiguresDialsAndConnects)
{
    open();
    std::vector<std::string> statusTexts;
    for (int ticks = 0; ticks < 2000 && !ended(); ++ticks) {
        tick();
        // Keeps a text only when it differs from the one before, so the list holds the order of
        // the changes and not how many ticks each text stood.
        if (statusTexts.empty() || statusTexts.back() != text(StatusField))
            statusTexts.push_back(text(StatusField));
    }
    ASSERT_TRUE(ended());
    EXPECT_EQ(visible(adapter.device.received),
              visible(configureStream("AT$M=12\nATS27=30S28=2S96=32S99=0 ") + "ATD012 345\n"));
    // PcStartText comes first because the first tick still belongs to the reset and leaves the
    // opening text in place.
    const std::vector<std::string> expected = {PcStartText,   "Trivo wird identifiziert",
                                               RegistersText, "EIB-Konfiguration wird abgefragt ",
                                               DiallingText,  ConnectedText};
    EXPECT_EQ(statusTexts, expected);
    EXPECT_EQ(text(CommandField), "ATD012 345");
    EXPECT_EQ(text(ReplyField), "CONNECT 64000");
    // The end value, advanced by the one redraw that shows it.
    EXPECT_EQ(pcExchange.gaugeCount, GaugeSucceeded + 1);
    // The default identification is 210-2, which is recorded as variant 2; a plain 210 gives 1.
    EXPECT_EQ(CurrentSettings.firmwareVariant, 2);
    EXPECT_FALSE(adapter.device.isOpen) << "connected closes the port at once";
    EXPECT_EQ(AdapterPort.commId, -1);
    EXPECT_TRUE(boxes.empty());

    // The button then ends the dialog; nothing more to close.
    EXPECT_EQ(SendMessage(dialog, WM_COMMAND, ExchangeButton, 0), TRUE);
    // The port was closed once on connecting. A count of 1 after the button shows that ending the
    // dialog does not close it a second time.
    EXPECT_EQ(adapter.device.closes, 1);
}

TEST_F(ExchangeTest, EibSideConfiguresStoresAndFinishes)
{
    // The EIB side sends only the part after the space as its own number: "089 555" gives
    // AT$M=555. The zero prefix mode goes out as S59, here S59=2, and &w ends the register line.
    copyField(CurrentSettings.dialNumber, "089 555");
    CurrentSettings.zeroPrefixMode = 2;
    openEibSide();
    char title[100];
    GetWindowText(dialog, title, sizeof title);
    EXPECT_STREQ(title, EibTitleText);
    EXPECT_EQ(text(StatusField), EibStartText);
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(visible(adapter.device.received),
              visible(configureStream("AT$M=555\nATS27=0S59=2S28=0S96=32S99=0&w ")));
    EXPECT_EQ(text(StatusField), EibConfiguredText);
    EXPECT_EQ(eibExchange.gaugeCount, GaugeSucceeded + 1);
    EXPECT_EQ(eibExchange.idleLimit, ConfigureIdleLimit) << "the EIB side never dials";
    EXPECT_FALSE(adapter.device.isOpen);
    EXPECT_TRUE(boxes.empty()) << "firmware 210-2 can prefix zeros";
}

// Every way an exchange can end: its text, gauge, button and port.
struct EndCase {
    // Also becomes the test's name, so two cases must not differ in punctuation alone.
    const char* name;
    bool eibSide;
    // The bare reply to ATI; the test adds the line ends and the OK.
    const char* identification;
    // The line that follows "E0 Q0" in the reply to AT&V; nullptr keeps the fixture's default
    // listing, which allows EIB.
    const char* listing;
    const char* dialReply; // nullptr: the adapter stays silent after the dial
    const char* status;
    // The value set at the end, before the redraw that advances it by one: -300 is read back as
    // -299.
    short gauge;
    // The state between the end and the button. Time-outs and a released call leave the port open,
    // while success and a refused EIB protocol close it at once.
    bool portOpenAfter;
    OutcomeKind kind;
};

// "211" and "21" match no known firmware, so those exchanges wait on until they time out. The
// not-allowed listings differ in what they lack: one names EIB but has the value 000, another has
// 032 but does not name EIB.
const EndCase endCases[] = {
    {"connected", false, "210", nullptr, "\r\nCONNECT 64000\r\n", ConnectedText, -300, false,
     Connected},
    {"released", false, "210", nullptr, "\r\nRELEASE 34\r\n", DialFailedText, -100, true,
     DialReleased},
    {"dial timed out", false, "210", nullptr, nullptr, DialFailedText, -100, true, DialTimedOut},
    {"identification timed out", false, "211", nullptr, nullptr, TimedOutText, -100, true,
     TimedOut},
    {"EIB switched off", false, "210", "S96:000 EIB disabled", nullptr, EibNotAllowedText, -100,
     false, EibNotAllowed},
    {"S96 without EIB", false, "210", "S96:032 protocol ok", nullptr, EibNotAllowedText, -100,
     false, EibNotAllowed},
    {"EIB side done", true, "210", nullptr, nullptr, EibConfiguredText, -300, false, EibConfigured},
    {"EIB side disallowed", true, "210-2", "S96:000 EIB-Protokoll disabled", nullptr,
     EibNotAllowedText, -100, false, EibNotAllowed},
    {"EIB side timed out", true, "21", nullptr, nullptr, TimedOutText, -100, true, TimedOut},
};

class ExchangeEndTest : public ExchangeTest, public testing::WithParamInterface<EndCase>
{
};

TEST_P(ExchangeEndTest, EndsWithItsTextGaugeButtonAndPortState)
{
    const EndCase& c = GetParam();
    // The replies must be in the table before the exchange is ticked, since the adapter looks each
    // command line up when it is completed.
    adapter.replies["ATI"] = std::string("\r\n") + c.identification + "\r\n\r\nOK\r\n";
    if (c.listing != nullptr)
        adapter.replies["AT&V"] = std::string("\r\nE0 Q0\r\n") + c.listing + "\r\n\r\nOK\r\n";
    // A std::string must not be assigned a null pointer, so nullptr becomes an empty reply, which
    // is silence.
    adapter.dialReply = c.dialReply ? c.dialReply : "";
    c.eibSide ? openEibSide() : open();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(text(StatusField), c.status);
    // Read through the fixture's pointer because a case may run either side's engine.
    EXPECT_EQ(exchange->gaugeCount, c.gauge + 1) << "the end value, advanced by its redraw";
    EXPECT_EQ(adapter.device.isOpen, c.portOpenAfter);
    EXPECT_FALSE(exchangeRecordOpen());
    EXPECT_EQ(CurrentOutcome.kind, c.kind);
    EXPECT_EQ(CurrentOutcome.side, c.eibSide ? EibSide : PcSide);
    EXPECT_STREQ(CurrentOutcome.endText, c.status) << "the dialog shows the record's text";
    // What the adapter answered to ATI is kept, also when it names no known firmware.
    EXPECT_STREQ(CurrentOutcome.firmwareReply, c.identification);

    // After the end nothing is sent or read any more, and no tick comes by itself.
    const std::string sent = adapter.device.received;
    // A line that would count as a successful call if anything still read it; the status below
    // must not change because of it.
    adapter.device.feed("\r\nCONNECT\r\n");
    // Each tick's redraw advances the gauge, so an unchanged count after the event loop has run
    // shows that no tick came.
    const short gauge = exchange->gaugeCount;
    PlatformProcessEvents(100);
    EXPECT_EQ(exchange->gaugeCount, gauge) << "no timer after the end";
    EXPECT_EQ(adapter.device.received, sent);
    EXPECT_EQ(text(StatusField), c.status);

    // The button ends the dialog with result 1 and releases the port; the record stays.
    EXPECT_EQ(SendMessage(dialog, WM_COMMAND, ExchangeButton, 0), TRUE);
    EXPECT_FALSE(adapter.device.isOpen);
    EXPECT_EQ(AdapterPort.commId, -1);
    // Ending the dialog after the end does not turn the recorded result into Cancelled.
    EXPECT_EQ(CurrentOutcome.kind, c.kind);
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so other
// characters are replaced: "dial timed out" becomes dial_timed_out.
INSTANTIATE_TEST_SUITE_P(Ends, ExchangeEndTest, testing::ValuesIn(endCases),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Twenty reads that bring nothing are tolerated and the next one ends the exchange. With the 16
// reset ticks before them, the end falls on tick 37.
TEST_F(ExchangeTest, SilentAdapterTimesOutOnTheTwentyFirstReadTick)
{
    open();
    rawTick(16); // the reset, unanswered
    for (int read = 1; read <= 20; ++read) {
        rawTick();
        ASSERT_FALSE(ended()) << "read tick " << read;
    }
    rawTick();
    EXPECT_TRUE(ended());
    EXPECT_EQ(text(StatusField), TimedOutText);
    EXPECT_EQ(pcExchange.gaugeCount, GaugeFailed + 1);
    EXPECT_TRUE(adapter.device.isOpen) << "a time-out keeps the port until the dialog ends";
}

// Lines are fed straight into the device and read with rawTick(), so that exactly the given bytes
// are waiting in each tick.
TEST_F(ExchangeTest, OneLinePerTickAndLinesNeverSpanTicks)
{
    open();
    rawTick(16);
    // Runs of line ends give no empty lines; each tick completes at most one line.
    adapter.device.feed("\r\n\r\r\n\nFIRST\r\n\r\nSECOND\r\n");
    // The run of line ends before FIRST is skipped within the same tick, and the line feed left
    // behind FIRST is skipped by the next.
    rawTick();
    EXPECT_EQ(text(ReplyField), "FIRST");
    rawTick();
    EXPECT_EQ(text(ReplyField), "SECOND");
    rawTick();
    EXPECT_EQ(text(ReplyField), "SECOND") << "an unmatched line stays shown";

    // A reply split across a tick is two lines; neither part is "OK".
    adapter.device.feed("O");
    // The bytes run out before a line end, and what was read so far is taken as a complete line
    // instead of being kept for the next tick.
    rawTick();
    EXPECT_EQ(text(ReplyField), "O");
    adapter.device.feed("K\r\n");
    rawTick();
    EXPECT_EQ(text(ReplyField), "K");
    // Step 0 waits for an OK, so the split reply has not moved the exchange on.
    EXPECT_EQ(pcExchange.step, 0);

    // 300 characters: 255, the 256th lost, then the remaining 44.
    std::string line;
    // The letters repeat every 26 characters, so a cut in the wrong place shows. The first part
    // ends in 'u' (index 254), the lost character is 'v' (index 255) and the rest begins with 'w'
    // (index 256).
    for (int i = 0; i < 300; ++i)
        line += static_cast<char>('a' + i % 26);
    adapter.device.feed(line + "\r\n");
    rawTick();
    EXPECT_EQ(text(ReplyField), line.substr(0, 255));
    rawTick();
    EXPECT_EQ(text(ReplyField), line.substr(256));
}

// The identification is fed by hand in two pieces. The replies to AT and AT&F are emptied so that
// a single OK answers the reset and no older line is queued when the pieces arrive.
TEST_F(ExchangeTest, SplitIdentificationLeadsToTimeOut)
{
    adapter.replies["AT"] = "";
    adapter.replies["AT&F"] = "";
    adapter.replies["ATI"] = "";
    open();
    // "ATI" sent after the reset's OK; the identification then comes in two parts.
    for (int i = 0; i < 200 && !(pcExchange.phase == ReadPhase && pcExchange.step == 1); ++i)
        tick();
    // The loop above also stops after 200 ticks, so this makes sure that ATI really is out and
    // awaited.
    ASSERT_EQ(pcExchange.step, 1);
    // Without a line end, "21" is taken as a line of its own and the "0" of the next feed as
    // another. Neither is an identification, so the exchange runs into silence.
    adapter.device.feed("\r\n21");
    tick();
    adapter.device.feed("0\r\nOK\r\n");
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(text(StatusField), TimedOutText);
    EXPECT_EQ(CurrentSettings.firmwareVariant, 0);
}

// CONNX shares only its first four letters with CONNECT and still counts as connected, while CON,
// with three, does not. RELEA is likewise too short for RELEASE.
TEST_F(ExchangeTest, OnlyExactDialReportsEndTheCall)
{
    adapter.dialReply = "\r\nRELEA\r\nCON\r\nNO CARRIER\r\n";
    adapter.replies["ATI"] =
        "\r\nCONNECT\r\nRELEASE\r\n210\r\n\r\nOK\r\n"; // before dialling: ignored
    open();
    // The idle limit is switched when the dial begins, which makes it the sign that the exchange
    // has got that far.
    for (int i = 0; i < 400 && pcExchange.idleLimit != DialIdleLimit; ++i)
        tick();
    ASSERT_EQ(pcExchange.idleLimit, DialIdleLimit);
    EXPECT_EQ(pcExchange.gaugeCount, 10 + 1) << "10 at the dial, then the tick's redraw";
    // Sending ATD012 345 with its line feed takes 11 ticks; the others leave room to read the
    // three replies, one line per tick.
    tick(30);
    EXPECT_FALSE(ended()) << "RELEA and CON are no dial outcome";
    adapter.device.feed("\r\nCONNX\r\n");
    tick(2);
    EXPECT_TRUE(ended());
    EXPECT_EQ(text(StatusField), ConnectedText);
}

TEST_F(ExchangeTest, DialTimesOutAfterMoreThanTwoHundredIdleReads)
{
    adapter.dialReply = "";
    // The listing ends at its S96 line, without an OK. A line left in the queue would be read
    // while dialling and shift the count below.
    adapter.replies["AT&V"] = "\r\nS96:032 EIB\r\n";
    open();
    while (pcExchange.idleLimit != DialIdleLimit)
        tick();
    // Lets the dial command go out completely, so that runToEnd() counts reads and not bytes sent.
    while (pcExchange.phase == SendPhase)
        tick();
    const int ticks = runToEnd();
    // As with the shorter limit, 200 idle reads are tolerated and the next one ends the call.
    EXPECT_EQ(ticks, 201);
    EXPECT_EQ(text(StatusField), DialFailedText);
}

TEST_F(ExchangeTest, OnlyTheFirstS96LineIsJudged)
{
    // The S27 line is passed over. The second S96 line would allow EIB, so the exchange would go
    // on to dial if it were considered.
    adapter.replies["AT&V"] = "\r\nS27:000\r\nS96:000 EIB disabled\r\nS96:032 EIB\r\n\r\nOK\r\n";
    open();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(text(StatusField), EibNotAllowedText);
    // The judged line is still shown, so no later line was read.
    EXPECT_EQ(text(ReplyField), "S96:000 EIB disabled");
}

struct WarningCase {
    short zeroPrefixMode;
    const char* identification;
    bool warned;
};

// The warning needs both a zero prefix mode other than 0 and the plain 210 firmware; the cases
// change one condition at a time. It is a warning only: the exchange goes on and ends with the
// text for a partial success.
TEST_F(ExchangeTest, FirmwareWarningComesOnceBeforeTheCommand)
{
    const WarningCase cases[] = {
        {1, "210", true},  {2, "210", true},    {1, "210-2", false},
        {0, "210", false}, {0, "210-2", false},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.zeroPrefixMode) + " firmware " +
                     c.identification);
        // The dialog and the port of the previous case go before reset(), which replaces the
        // device they were using.
        if (dialog)
            DestroyWindow(dialog);
        closeAdapterPort();
        adapter.reset();
        // Boxes are collected over the whole test, so the count below would otherwise include
        // earlier cases.
        boxes.clear();
        CurrentSettings.zeroPrefixMode = c.zeroPrefixMode;
        adapter.replies["ATI"] = std::string("\r\n") + c.identification + "\r\n\r\nOK\r\n";
        openEibSide();
        ASSERT_GT(runToEnd(), 0);
        if (c.warned) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, FirmwareWarningText);
            EXPECT_EQ(boxes[0].caption, WarningCaption);
            EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONHAND);
            // AT$M begins the register command, so its absence shows that the box came up before
            // any of that command went out.
            EXPECT_EQ(boxes[0].sentBefore.find("AT$M"), std::string::npos)
                << "the warning comes before the command is sent";
            EXPECT_EQ(text(StatusField), EibConfiguredPartlyText);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(text(StatusField), EibConfiguredText);
        }
        EXPECT_NE(adapter.device.received.find("S59=" + std::to_string(c.zeroPrefixMode)),
                  std::string::npos)
            << "the command goes out unchanged";
    }
}

TEST_F(ExchangeTest, ButtonEndsAtOnceInTheMiddleOfACommand)
{
    open();
    // Stops within ATI, before its line feed, so the adapter holds an unfinished command when the
    // button is pressed.
    while (pcExchange.phase != SendPhase || pcExchange.sendIndex < 2)
        tick();
    const std::string sent = adapter.device.received;
    EXPECT_EQ(SendMessage(dialog, WM_COMMAND, ExchangeButton, 0), TRUE);
    EXPECT_FALSE(adapter.device.isOpen);
    EXPECT_FALSE(IsWindowVisible(dialog));
    PlatformProcessEvents(60);
    EXPECT_EQ(adapter.device.received, sent) << "nothing else is sent";
}

TEST_F(ExchangeTest, OtherCommandsAreIgnoredAndEscapeEnds)
{
    open();
    tick(3);
    // FALSE means the dialog procedure did not handle the command; the open port shows that the
    // exchange is still running.
    EXPECT_EQ(SendMessage(dialog, WM_COMMAND, GaugeControl, 0), FALSE);
    EXPECT_TRUE(adapter.device.isOpen);
    EXPECT_EQ(SendMessage(dialog, WM_COMMAND, IDCANCEL, 0), TRUE);
    EXPECT_FALSE(adapter.device.isOpen);
}

// Starts that fail inside WM_INITDIALOG. The port is checked and opened before the numbers are, so
// a missing number is found with the port open, and that port must be released again.
TEST_F(ExchangeTest, StartWithoutPortOrNumbers)
{
    struct StartCase {
        const char* port;
        const char* baud;
        const char* msn;
        const char* dial;
        bool refuse;
        const char* box; // nullptr: none
        // Successful opens: 0 when the port is not configured or refuses, 1 when only a number is
        // missing.
        int opens;
        const char* opened; // the settings dialog offered instead
        OutcomeKind kind;
        const char* described; // how the record says it ended
    };
    // Both captions end in a space, which the exact comparison below needs.
    const char* interfaceDialog = "Konfiguration ";
    const char* parameterDialog = "Parameter-Einstellungen ";
    const StartCase cases[] = {
        {"", "9600", "12", "012 345", false, "nicht konfiguriert!", 0, interfaceDialog,
         PortNotConfigured, "nicht gestartet: COM fehlt im Profil"},
        {"COM1", "", "12", "012 345", false, "nicht konfiguriert!", 0, interfaceDialog,
         PortNotConfigured, "nicht gestartet: BAUD fehlt im Profil"},
        {"", "", "12", "012 345", false, "nicht konfiguriert!", 0, interfaceDialog,
         PortNotConfigured, "nicht gestartet: COM und BAUD fehlen im Profil"},
        {"COM1", "9600", "12", "012 345", true,
         "kann COM1 nicht \xF6"
         "ffnen\nCOM1 wird von einem anderen Programm benutzt",
         0, interfaceDialog, PortNotOpened, "nicht gestartet"},
        {"COM1", "9600", "", "012 345", false, nullptr, 1, parameterDialog, NumberMissing,
         "Nummer des am PC angeschlossenen Trivo21 fehlt"},
        {"COM1", "9600", "12", "", false, nullptr, 1, parameterDialog, NumberMissing,
         "ISDN-Nummer des Trivo21 beim EIB-Bus fehlt"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(visible(std::string(c.port) + "|" + c.baud + "|" + c.msn + "|" + c.dial));
        boxes.clear();
        otherDialogs.clear();
        adapter.reset();
        // Set after reset(), because the fresh device would not carry the refusal over.
        adapter.device.refuseOpen = c.refuse;
        copyField(CurrentSettings.portName, c.port);
        copyField(CurrentSettings.baudText, c.baud);
        copyField(CurrentSettings.localMsn, c.msn);
        copyField(CurrentSettings.dialNumber, c.dial);
        // The dialog ends inside its start and is never shown.
        HWND started = CreateDialog(instanceHandle, "Send", nullptr, pcSideExchangeProc);
        // A dialog that ends during its own creation may come back as a null handle or as a hidden
        // window; both are accepted, and a window is destroyed before the next case.
        if (started != nullptr) {
            EXPECT_FALSE(IsWindowVisible(started));
            DestroyWindow(started);
        }
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, "Fehler");
            EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONHAND);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // Exactly one settings dialog is offered, the one where the missing value can be entered.
        EXPECT_EQ(otherDialogs, std::vector<std::string>{c.opened});
        EXPECT_EQ(adapter.device.opens, c.opens);
        EXPECT_FALSE(adapter.device.isOpen);
        EXPECT_LT(AdapterPort.commId, 0);
        EXPECT_TRUE(adapter.device.received.empty());
        EXPECT_FALSE(exchangeRecordOpen());
        EXPECT_EQ(CurrentOutcome.kind, c.kind);
        EXPECT_STREQ(CurrentOutcome.endText, "") << "the dialog never showed an end";
        char described[800];
        // The description is built from the kind and detail of the record, since its end text is
        // empty here.
        EXPECT_STREQ(describeOutcome(CurrentOutcome, described, sizeof described), c.described);
    }
    // The literal is split after \xF6 because a hex escape takes in every hex digit that follows,
    // and the "ff" of "ffnen" would become part of it. The length confirms a single byte for the
    // umlaut: 16 + 1 + 5 = 22.
    EXPECT_EQ(std::strlen("kann COM1 nicht \xF6"
                          "ffnen"),
              22u);
}

// The variant is a setting that outlives the exchange: the first run stores 1 for firmware 210,
// and the second, which gets no identification, must neither clear nor change it.
TEST_F(ExchangeTest, FirmwareVariantSurvivesAnExchangeThatEndsEarly)
{
    adapter.replies["ATI"] = "\r\n210\r\n\r\nOK\r\n";
    open();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(CurrentSettings.firmwareVariant, 1);
    // The first exchange is taken down completely before reset(), and the reply to ATI is emptied
    // only after it, for the second run.
    DestroyWindow(dialog);
    closeAdapterPort();
    adapter.reset();
    adapter.replies["ATI"] = ""; // no identification this time
    open();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(text(StatusField), TimedOutText);
    EXPECT_EQ(CurrentSettings.firmwareVariant, 1);
}
