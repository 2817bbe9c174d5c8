// SPDX-License-Identifier: MIT
// The record an exchange leaves: what it learned on the way, the settings it ran with, and
// the ends that the dialog's own texts do not tell apart (a cancel, a device that went, a
// dialog destroyed under a running exchange).
#include "exchange_fixture.h"
#include "link/exchange_record.h"

TEST_F(ExchangeTest, PcSideRecordKeepsWhatTheConversationBrought)
{
    copyField(CurrentSettings.currentSetName, "Anlage Nord");
    open();
    EXPECT_TRUE(exchangeRecordOpen());
    EXPECT_EQ(CurrentOutcome.kind, OutcomeRunning);
    ASSERT_GT(runToEnd(), 0);

    const ExchangeOutcome& outcome = CurrentOutcome;
    EXPECT_EQ(outcome.kind, Connected);
    EXPECT_EQ(outcome.side, PcSide);
    EXPECT_EQ(outcome.action, ConfigureAction);
    EXPECT_EQ(outcome.firmwareVariant, 2);
    EXPECT_STREQ(outcome.firmwareReply, "210-2");
    EXPECT_EQ(visible(outcome.registerCommand), visible("AT$M=12\nATS27=30S28=2S96=32S99=0 "));
    // The listing as read after AT&V, up to its S96 line, without the OKs that the register
    // lines still had queued.
    EXPECT_EQ(visible(outcome.listing),
              visible("ACTIVE PROFILE:\nE0 Q0 V1\nS96:032 EIB-Protokoll erlaubt\n"));
    EXPECT_STREQ(outcome.eibLine, "S96:032 EIB-Protokoll erlaubt");
    EXPECT_STREQ(outcome.dialLine, "CONNECT 64000");
    EXPECT_STREQ(outcome.endText, ConnectedText);
    EXPECT_STREQ(outcome.detail, "");
    EXPECT_GT(outcome.startedAt, 1600000000000) << "milliseconds of the wall clock";
    EXPECT_GE(outcome.endedAt, outcome.startedAt);

    const ExchangeSettingsUsed& used = CurrentSettingsUsed;
    EXPECT_STREQ(used.setName, "Anlage Nord");
    EXPECT_STREQ(used.localMsn, "12");
    EXPECT_STREQ(used.dialNumber, "012 345");
    EXPECT_STREQ(used.areaCode, "012");
    EXPECT_STREQ(used.subscriber, "345");
    EXPECT_EQ(used.s27, 30);
    EXPECT_EQ(used.s28, 2);
    EXPECT_EQ(used.s59, -1) << "the PC side is not sent S59";
    EXPECT_EQ(used.s99, 0);
    EXPECT_EQ(used.msnOff, -1);
    EXPECT_STREQ(used.portName, "COM1");
    EXPECT_STREQ(used.device, "/dev/ttyS0");
    EXPECT_STREQ(used.baudText, "9600");
}

TEST_F(ExchangeTest, SettingsAreTakenAtTheStart)
{
    struct Case {
        bool eibSide;
        const char* localMsn;
        const char* dialNumber;
        short zeroPrefixMode, msnOff;
        short s27, s28, s59, s99, recordedMsnOff;
        const char* area;
        const char* subscriber;
    };
    const Case cases[] = {
        {false, "3", "012 345", 0, 0, 30, 2, -1, 3, -1, "012", "345"},
        {true, "12", "089 555", 2, 1, 0, 0, 2, 0, 1, "089", "555"},
        {true, "12", " 555", 1, 0, 0, 0, 1, 0, 0, "", "555"},
        {true, "12", "0895", 0, 0, 0, 0, 0, 0, 0, "0895", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.eibSide ? "EIB " : "PC ") + c.localMsn + "|" + c.dialNumber);
        if (dialog != nullptr)
            DestroyWindow(dialog);
        adapter.reset();
        copyField(CurrentSettings.localMsn, c.localMsn);
        copyField(CurrentSettings.dialNumber, c.dialNumber);
        CurrentSettings.zeroPrefixMode = c.zeroPrefixMode;
        CurrentSettings.msnOff = c.msnOff;
        c.eibSide ? openEibSide() : open();
        // Settings changed while the exchange runs are not what it ran with.
        CurrentSettings.s27Value = 99;
        copyField(CurrentSettings.dialNumber, "999 999");
        const ExchangeSettingsUsed& used = CurrentSettingsUsed;
        EXPECT_EQ(used.s27, c.s27);
        EXPECT_EQ(used.s28, c.s28);
        EXPECT_EQ(used.s59, c.s59);
        EXPECT_EQ(used.s99, c.s99);
        EXPECT_EQ(used.msnOff, c.recordedMsnOff);
        EXPECT_STREQ(used.dialNumber, c.dialNumber);
        EXPECT_STREQ(used.areaCode, c.area);
        EXPECT_STREQ(used.subscriber, c.subscriber);
        CurrentSettings.s27Value = 30;
    }
}

TEST_F(ExchangeTest, WarnedEibSideRecordsTheRegistersSentAndThePartialSuccess)
{
    adapter.replies["ATI"] = "\r\n210\r\n\r\nOK\r\n";
    CurrentSettings.zeroPrefixMode = 1;
    openEibSide();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(CurrentOutcome.kind, EibConfiguredPartly);
    EXPECT_EQ(CurrentOutcome.side, EibSide);
    EXPECT_EQ(CurrentOutcome.firmwareVariant, 1);
    EXPECT_EQ(visible(CurrentOutcome.registerCommand),
              visible("AT$M=345\nATS27=0S59=1S28=0S96=32S99=0&w "));
    EXPECT_STREQ(CurrentOutcome.endText, EibConfiguredPartlyText);
    EXPECT_STREQ(CurrentOutcome.dialLine, "") << "the EIB side never dials";
}

// The button or Escape while the exchange runs cancels it; after an end it changes nothing.
// A dialog destroyed under a running exchange (its owner going at the end of the session)
// cancels it as well, and releases the port.
TEST_F(ExchangeTest, CancelAndDestroyEndTheRecordOnce)
{
    struct Case {
        const char* name;
        int ticks; // before the dialog is ended
        void (*end)(HWND);
        OutcomeKind kind;
    };
    const Case cases[] = {
        {"button while sending", 40, [](HWND d) { SendMessage(d, WM_COMMAND, ExchangeButton, 0); },
         Cancelled},
        {"Escape at once", 0, [](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); }, Cancelled},
        {"destroyed while running", 40, [](HWND d) { DestroyWindow(d); }, Cancelled},
        {"button after the end", 2000,
         [](HWND d) { SendMessage(d, WM_COMMAND, ExchangeButton, 0); }, Connected},
        {"destroyed after the end", 2000, [](HWND d) { DestroyWindow(d); }, Connected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        open();
        for (int i = 0; i < c.ticks && !ended(); ++i)
            tick();
        c.end(dialog);
        EXPECT_FALSE(exchangeRecordOpen());
        EXPECT_EQ(CurrentOutcome.kind, c.kind);
        EXPECT_FALSE(adapter.device.isOpen);
        EXPECT_LT(AdapterPort.commId, 0);
        char described[800];
        describeOutcome(CurrentOutcome, described, sizeof described);
        EXPECT_STREQ(described, c.kind == Cancelled ? CancelledText : ConnectedText);
        const std::string sent = adapter.device.received;
        PlatformProcessEvents(60);
        EXPECT_EQ(adapter.device.received, sent) << "nothing is sent after the end";
    }
}

// An unplugged adapter makes reads bring nothing: the exchange times out where the silence
// would end it, with the usual text and a second line that says the device went.
TEST_F(ExchangeTest, DeviceThatGoesEndsAsGone)
{
    const struct {
        bool whileDialling;
        const char* endText;
    } cases[] = {{false, TimedOutText}, {true, DialFailedText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whileDialling ? "dialling" : "configuring");
        nextCase();
        adapter.dialReply = "";
        open();
        auto reached = [&] {
            return c.whileDialling
                       ? isDialling(pcExchange)
                       : pcExchange.phase == ReadPhase && pcExchange.step == Identifying;
        };
        for (int i = 0; i < 2000 && !reached(); ++i)
            tick();
        ASSERT_TRUE(reached());
        PlatformAttachMemoryComm("COM1", nullptr);
        ASSERT_GT(runToEnd(), 0);
        EXPECT_EQ(CurrentOutcome.kind, DeviceGone);
        const std::string endText = std::string(c.endText) + "\r\n" + DeviceGoneText;
        EXPECT_EQ(CurrentOutcome.endText, endText);
        EXPECT_EQ(text(StatusField), endText);
        PlatformAttachMemoryComm("COM1", &adapter.device);
    }
}

TEST_F(ExchangeTest, PortThatDoesNotOpenKeepsItsReason)
{
    adapter.device.refuseOpen = true;
    HWND started = CreateDialog(instanceHandle, "Send", nullptr, pcSideExchangeProc);
    if (started != nullptr)
        DestroyWindow(started);
    EXPECT_EQ(CurrentOutcome.kind, PortNotOpened);
    EXPECT_EQ(std::string(CurrentOutcome.detail)
                  .rfind("kann COM1 nicht \xF6"
                         "ffnen: COM1 wird von einem anderen",
                         0),
              0u)
        << CurrentOutcome.detail;
}
