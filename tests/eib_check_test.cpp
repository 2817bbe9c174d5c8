// SPDX-License-Identifier: MIT
// The check of the EIB side's adapter, tick by tick against an adapter in memory: what it
// asks and that it asks nothing else, the pacing of the exchange, each kind of difference and
// each reply that does not come; and the pieces that read a register command and a listing.
#include "exchange_fixture.h"
#include "link/eib_check.h"
#include "link/exchange_record.h"

namespace
{

const char everyQuery[] = "AT\nATE0Q0\nATI\nATS27?\nATS28?\nATS59?\nATS96?\nATS99?\nAT&V\n";
const char allowedLine[] = "S96:032 EIB-Protokoll erlaubt";

struct Holds {
    int s27 = 0, s28 = 0, s59 = 2, s96 = 32, s99 = 0;
    const char* msnLine = "MSN:345"; // nullptr: the listing shows none
    const char* s96Line = allowedLine;
};

std::string valueReply(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "\r\n%03d\r\n\r\nOK\r\n", value);
    return text;
}

// The adapter answers the queries with what it holds.
void holds(FakeAdapter& adapter, const Holds& h)
{
    adapter.replies["ATI"] = "\r\n210-2\r\n\r\nOK\r\n";
    adapter.replies["ATS27?"] = valueReply(h.s27);
    adapter.replies["ATS28?"] = valueReply(h.s28);
    adapter.replies["ATS59?"] = valueReply(h.s59);
    adapter.replies["ATS96?"] = valueReply(h.s96);
    adapter.replies["ATS99?"] = valueReply(h.s99);
    std::string listing = "\r\nAKTIVES PROFIL:\r\nE0 Q0 V1\r\n";
    if (h.msnLine != nullptr)
        listing += std::string(h.msnLine) + "\r\n";
    listing += "S27:000 S28:000 S59:002 S99:000\r\n";
    if (h.s96Line != nullptr)
        listing += std::string(h.s96Line) + "\r\n";
    adapter.replies["AT&V"] = listing + "\r\nOK\r\n";
}

// The set the checks compare with: subscriber 345, two zeros before the caller's number.
void seedSet()
{
    copyField(CurrentSettings.dialNumber, "012 345");
    CurrentSettings.zeroPrefixMode = 2;
    CurrentSettings.msnOff = 0;
}

std::string joined(std::initializer_list<const char*> parts)
{
    std::string text;
    for (const char* part : parts)
        text += (text.empty() ? "" : "\r\n") + std::string(part);
    return text;
}

} // namespace

// A check of an adapter that holds what the set would write: it asks each value once, in
// order, and ends green with the port released; the record says it was a check and what it
// read, and names no register command, for none was sent.
TEST_F(ExchangeTest, CheckOfAMatchingAdapterAsksOnlyAndMatches)
{
    seedSet();
    holds(adapter, Holds{});
    openEibCheck();
    EXPECT_EQ(captionOf(dialog), CheckTitleText);
    EXPECT_EQ(text(StatusField), CheckStartText);
    ASSERT_GT(runToEnd(), 0);

    EXPECT_EQ(visible(adapter.device.received), visible(everyQuery));
    EXPECT_EQ(text(StatusField), CheckMatchesText);
    EXPECT_TRUE(PlatformSaveScreenshot(dialog, screenshotPath("send-check-matches.png").c_str()));
    EXPECT_EQ(eibCheckExchange.gaugeCount, GaugeSucceeded + 1) << "the green bar, and its redraw";
    EXPECT_FALSE(adapter.device.isOpen) << "released at once, as after a configuration";
    EXPECT_TRUE(boxes.empty()) << "no firmware warning: nothing is written";

    const ExchangeOutcome& outcome = CurrentOutcome;
    EXPECT_EQ(outcome.kind, CheckMatches);
    EXPECT_EQ(outcome.side, EibSide);
    EXPECT_EQ(outcome.action, CheckAction);
    EXPECT_STREQ(outcome.endText, CheckMatchesText);
    EXPECT_STREQ(outcome.firmwareReply, "210-2");
    EXPECT_STREQ(outcome.registerCommand, "");
    EXPECT_STREQ(outcome.eibLine, allowedLine);
    EXPECT_NE(std::string(outcome.listing).find("MSN:345\n"), std::string::npos) << outcome.listing;
    EXPECT_STREQ(outcome.detail, "gelesen: S27=0 S28=0 S59=2 S96=32 S99=0, MSN 345");
    EXPECT_EQ(CurrentSettingsUsed.s59, 2) << "the check ran expecting these values";
    EXPECT_EQ(CurrentSettingsUsed.s27, 0);
    EXPECT_EQ(CurrentSettingsUsed.msnOff, 0);
}

// One byte leaves per tick, the line feed with the last byte of its command, as in the
// exchanges that configure; a reply is read on the ticks between commands.
TEST_F(ExchangeTest, CheckKeepsThePacingOfTheExchange)
{
    seedSet();
    holds(adapter, Holds{});
    openEibCheck();
    for (int ticks = 1; ticks <= 2000 && !ended(); ++ticks) {
        std::size_t before = adapter.device.received.size();
        tick();
        std::string sent = adapter.device.received.substr(before);
        ASSERT_LE(sent.size(), 2u) << "tick " << ticks << ": " << visible(sent);
        if (sent.size() == 2) {
            EXPECT_EQ(sent[1], '\n') << "tick " << ticks;
        }
        if (ticks <= 10) {
            EXPECT_EQ(adapter.device.received.size(), static_cast<std::size_t>(ticks))
                << "the reset, one byte per tick";
        }
    }
    EXPECT_EQ(CurrentOutcome.kind, CheckMatches);
}

TEST_F(ExchangeTest, CheckNamesEachDifference)
{
    struct Case {
        const char* name;
        Holds held;
        short msnOff;
        OutcomeKind kind;
        std::string endText;
    };
    Holds s59Cleared;
    s59Cleared.s59 = 0;
    Holds several;
    several.s27 = 3;
    several.s99 = 7;
    several.msnLine = "MSN:999";
    Holds refused;
    refused.s96 = 0;
    refused.s96Line = "S96:000 EIB-Protokoll disabled";
    Holds noMsn;
    noMsn.msnLine = "MSN:";
    Holds unlisted;
    unlisted.msnLine = nullptr;
    Holds controls;
    controls.msnLine = "MSN:3\x1b[2J4\x07";
    const Case cases[] = {
        {"one register", s59Cleared, 0, CheckDiffers,
         joined({CheckDiffersText, "S59 ist 0, erwartet 2"})},
        {"registers in their order, then the MSN, two to a line", several, 0, CheckDiffers,
         joined({CheckDiffersText, "S27 ist 3, erwartet 0; S99 ist 7, erwartet 0",
                 "MSN ist 999, erwartet 345"})},
        {"EIB protocol refused", refused, 0, CheckDiffers,
         joined({CheckDiffersText, "S96 ist 0, erwartet 32", "EIB-Protokoll nicht erlaubt"})},
        {"no MSN held", noMsn, 0, CheckDiffers,
         joined({CheckDiffersText, "MSN fehlt, erwartet 345"})},
        {"an MSN where the set has it off", Holds{}, 1, CheckDiffers,
         joined({CheckDiffersText, "MSN ist 345, erwartet keine"})},
        {"a listing without an MSN is not a match of it", unlisted, 0, CheckMatches,
         joined({CheckMatchesText, MsnNotListedText})},
        {"an MSN read with terminal controls is shown escaped", controls, 0, CheckDiffers,
         joined({CheckDiffersText, "MSN ist 3\\x1b[2J4\\x07, erwartet 345"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        seedSet();
        CurrentSettings.msnOff = c.msnOff;
        holds(adapter, c.held);
        openEibCheck();
        ASSERT_GT(runToEnd(), 0);
        EXPECT_EQ(CurrentOutcome.kind, c.kind);
        EXPECT_EQ(visible(CurrentOutcome.endText), visible(c.endText));
        EXPECT_EQ(visible(text(StatusField)), visible(c.endText));
        EXPECT_EQ(eibCheckExchange.gaugeCount,
                  (c.kind == CheckMatches ? GaugeSucceeded : GaugeFailed) + 1);
        EXPECT_EQ(adapter.device.received, everyQuery) << "a difference changes nothing";
        if (c.kind == CheckDiffers && c.held.s27 == 3) {
            EXPECT_TRUE(
                PlatformSaveScreenshot(dialog, screenshotPath("send-check-differs.png").c_str()));
        }
    }
}

// A reply that does not come ends the check by the exchange's time-out, saying what could not
// be read; the port stays open until the dialog ends, as after any time-out.
TEST_F(ExchangeTest, CheckSaysWhatCouldNotBeRead)
{
    struct Case {
        const char* name;
        const char* command; // the command whose reply is changed; nullptr: no reply at all
        const char* reply;
        const char* unread;
    };
    const Case cases[] = {
        {"silent adapter", nullptr, nullptr, "keine Antwort auf AT"},
        {"unknown firmware", "ATI", "\r\n199\r\n\r\nOK\r\n",
         "keine Firmware 210 oder 210-2 auf ATI"},
        {"register refused", "ATS59?", "\r\nERROR\r\n", "S59 nicht lesbar (ATS59?)"},
        {"listing without S96", "AT&V", "\r\nAKTIVES PROFIL:\r\nMSN:345\r\n\r\nOK\r\n",
         "keine S96-Zeile in AT&V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        seedSet();
        holds(adapter, Holds{});
        if (c.command != nullptr)
            adapter.replies[c.command] = c.reply;
        openEibCheck();
        int ticks = 0;
        while (ticks < 2000 && !ended()) {
            c.command != nullptr ? tick() : rawTick();
            ++ticks;
        }
        if (c.command == nullptr) {
            EXPECT_EQ(ticks, 10 + 1 + 21) << "the reset, then the 21st read without a byte";
        }
        EXPECT_EQ(CurrentOutcome.kind, CheckUnreadable);
        EXPECT_EQ(visible(text(StatusField)), visible(joined({CheckUnreadableText, c.unread})));
        EXPECT_STREQ(CurrentOutcome.detail, c.unread);
        EXPECT_EQ(eibCheckExchange.gaugeCount, GaugeFailed + 1);
        EXPECT_TRUE(adapter.device.isOpen) << "kept until the dialog ends";
        SendMessage(dialog, WM_COMMAND, ExchangeButton, 0);
        EXPECT_FALSE(adapter.device.isOpen);
    }
}

// A reply whose bytes come over two ticks reads as one line: a register's three digits cut
// after the first, the listing's MSN and S96 lines cut inside. Cut, the "0" would have been
// taken as S96 and the "32" as S99.
TEST_F(ExchangeTest, CheckReadsALineThatComesOverTwoTicksWhole)
{
    seedSet();
    holds(adapter, Holds{});
    adapter.replies["ATS96?"] = "";
    adapter.replies["AT&V"] = "";
    openEibCheck();
    auto tickUntilAsked = [&](short step) {
        for (int i = 0;
             i < 2000 && !(eibCheckExchange.step == step && eibCheckExchange.phase == ReadPhase);
             ++i)
            tick();
        ASSERT_EQ(eibCheckExchange.step, step);
    };

    tickUntilAsked(96);
    adapter.device.feed("\r\n0");
    rawTick(2); // the OK that ATS59? still had queued, then the cut value
    EXPECT_EQ(text(ReplyField), "0") << "shown as it comes";
    EXPECT_EQ(eibCheckExchange.step, 96) << "not taken before its line ends";
    adapter.device.feed("32\r\n\r\nOK\r\n");

    tickUntilAsked(100);
    adapter.device.feed("\r\nAKTIVES PROFIL:\r\nE0 Q0 V1\r\nMS");
    rawTick(4);
    adapter.device.feed("N:345\r\nS27:000 S28:000 S59:002 S99:000\r\nS96:03");
    rawTick(4);
    adapter.device.feed("2 EIB-Protokoll erlaubt\r\n\r\nOK\r\n");
    ASSERT_GT(runToEnd(), 0);

    EXPECT_EQ(CurrentOutcome.kind, CheckMatches) << visible(text(StatusField));
    EXPECT_STREQ(CurrentOutcome.detail, "gelesen: S27=0 S28=0 S59=2 S96=32 S99=0, MSN 345");
    EXPECT_STREQ(CurrentOutcome.eibLine, allowedLine);
}

TEST_F(ExchangeTest, CheckOfAnAdapterThatGoes)
{
    seedSet();
    holds(adapter, Holds{});
    openEibCheck();
    for (int i = 0; i < 2000 && eibCheckExchange.step != 59; ++i)
        tick();
    ASSERT_EQ(eibCheckExchange.step, 59);
    PlatformAttachMemoryComm("COM1", nullptr);
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(CurrentOutcome.kind, DeviceGone);
    EXPECT_EQ(CurrentOutcome.action, CheckAction);
    EXPECT_EQ(visible(text(StatusField)), visible(joined({CheckUnreadableText, DeviceGoneText})));
    PlatformAttachMemoryComm("COM1", &adapter.device);
}

TEST(EibCheckPieces, WhatARegisterCommandWrites)
{
    struct Case {
        const char* command;
        short values[CheckedRegisterCount];
        const char* msn;
        bool msnKnown;
    };
    const Case cases[] = {
        {"AT$M=555\nATS27=0S59=2S28=0S96=32S99=0&w ", {0, 0, 2, 32, 0}, "555", true},
        {"AT$M=\nATS27=0S59=0S28=0S96=32S99=0&w ", {0, 0, 0, 32, 0}, "", true},
        {"AT$M=555 1\nATS27=0S59=1S28=0S96=32S99=0&w ", {0, 0, 1, 32, 0}, "555 1", true},
        {"AT$M=12\nATS27=30S28=2S96=32S99=0 ", {30, 2, -1, 32, 0}, "12", true},
        {"ATS27=0S100=5S59=300", {0, -1, -1, -1, -1}, "", false},
        {"", {-1, -1, -1, -1, -1}, "", false},
    };
    for (const Case& c : cases) {
        EibHolding holding;
        expectHolding(c.command, holding);
        for (int i = 0; i < CheckedRegisterCount; ++i)
            EXPECT_EQ(holding.values[i], c.values[i])
                << visible(c.command) << " S" << CheckedRegisters[i];
        EXPECT_STREQ(holding.msn, c.msn) << visible(c.command);
        EXPECT_EQ(holding.msnKnown, c.msnKnown) << visible(c.command);
    }
}

TEST(EibCheckPieces, TheMsnAListingShows)
{
    struct Case {
        const char* listing;
        bool shown;
        const char* msn;
    };
    const Case cases[] = {
        {"AKTIVES PROFIL:\nE0 Q0 V1\nMSN:345\nS96:032 EIB-Protokoll erlaubt\n", true, "345"},
        {"MSN=345  \n", true, "345"},
        {"MSN: \n", true, ""},
        {"MSN:345", true, "345"},
        {"AKTIVES PROFIL:\nS96:032 EIB-Protokoll erlaubt\n", false, ""},
        {"E0 MSN:345\n", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        char msn[24] = "x";
        EXPECT_EQ(listedMsn(c.listing, msn, sizeof msn), c.shown) << visible(c.listing);
        EXPECT_STREQ(msn, c.msn) << visible(c.listing);
    }
    char tiny[3];
    listedMsn("MSN:12345\n", tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "12") << "cut to its field";
}
