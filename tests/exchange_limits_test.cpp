// SPDX-License-Identifier: MIT
// The overall limit of an exchange without a window, tick by tick against a device in memory:
// it counts each wait for a line that moves the exchange on, not the exchange as a whole, and
// no stream of other bytes keeps the exchange from ending by it.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "exchange_fixture.h"
#include "link/exchange_host.h"
#include "link/exchange_record.h"

using namespace std::string_literals;

namespace
{

constexpr DWORD limit = 300; // milliseconds

// The limit is one of time: lets more than `ms` pass on the clock the engine reads, with no
// event handled meanwhile (the dialog's own timer would tick the exchange on).
void letTimePass(DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start <= ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class ExchangeLimit : public ExchangeTest
{
  protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        ExchangeHost.overallLimit = limit;
        // Only the last command of the reset is answered, so that each line in the queue
        // is the answer to the command just sent.
        adapter.replies["AT"] = "";
        adapter.replies["AT&F"] = "";
    }
    void TearDown() override
    {
        ExchangeHost.overallLimit = 0;
        ExchangeTest::TearDown();
    }

    // Ticks, answering, until the condition holds; false when it does not within many ticks.
    template <typename Condition> bool tickUntil(Condition reached)
    {
        for (int i = 0; i < 2000 && !reached(); ++i)
            tick();
        return reached();
    }
};

TEST_F(ExchangeLimit, CountsEachWaitForAnAnswerNotTheTimeSpentSending)
{
    adapter.replies["ATI"] = "\r\n210-2\r\n"; // so that the register command's OK is awaited
    open();
    // While the register command goes out, byte by byte, the clock runs past the limit twice
    // over; the wait for its answer begins when it is sent.
    ASSERT_TRUE(tickUntil([] { return pcExchange.phase == SendPhase && pcExchange.step == 2; }));
    letTimePass(limit);
    rawTick();
    letTimePass(limit);
    while (pcExchange.phase == SendPhase)
        rawTick();
    rawTick();
    EXPECT_TRUE(exchangeRecordOpen()) << CurrentOutcome.endText;
    // The answer comes; the whole exchange has taken longer than the limit several times.
    adapter.answer();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(CurrentOutcome.kind, Connected) << CurrentOutcome.endText;
}

TEST_F(ExchangeLimit, TheAnswerReadInTheTickTheLimitPassesStillCounts)
{
    open();
    // ATI is sent and its answer waits unread while the limit passes.
    ASSERT_TRUE(tickUntil([] {
        return pcExchange.phase == ReadPhase && pcExchange.step == Identifying &&
               std::strstr(pcExchange.commandBuffer, "ATI") != nullptr;
    }));
    letTimePass(limit);
    rawTick();
    EXPECT_TRUE(exchangeRecordOpen()) << CurrentOutcome.endText;
    EXPECT_EQ(pcExchange.step, SettingRegisters);
}

// Text lines, NUL bytes or random bytes, one line's worth every tick: none of it answers, and
// none of it ends the exchange but the limit. The window has no limit: it goes on.
TEST_F(ExchangeLimit, NoStreamOfOtherBytesKeepsTheExchangeWaiting)
{
    const struct {
        const char* label;
        std::string stream; // what the adapter sends every tick once ATI is out
        DWORD overallLimit;
    } cases[] = {
        {"text lines", "\r\nFLOOD 0000000001 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n", limit},
        {"NUL bytes", std::string(64, '\0'), limit},
        {"random bytes", "\x01\x7f\x9b\xff\x1b[2J\x05\xfe\x80\x1c"s, limit},
        {"text lines, in the window", "\r\nFLOOD 0000000001 ABCDEFGHIJ\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        nextCase();
        adapter.replies["ATI"] = "";
        ExchangeHost.overallLimit = c.overallLimit;
        open();
        // The clock is read before the tick that sends ATI's line feed, where the wait begins.
        ASSERT_TRUE(tickUntil([] {
            return pcExchange.phase == SendPhase && pcExchange.step == Identifying &&
                   pcExchange.sendIndex == 2;
        }));
        const DWORD start = GetTickCount();
        tick();
        ASSERT_EQ(pcExchange.phase, ReadPhase);
        int ticks = 0;
        while (exchangeRecordOpen() && GetTickCount() - start <= 3 * limit) {
            adapter.device.feed(c.stream);
            tick();
            ++ticks;
        }
        EXPECT_GT(ticks, ConfigureIdleLimit) << "more than the reads that end a silent line";
        if (c.overallLimit == 0) {
            EXPECT_TRUE(exchangeRecordOpen()) << CurrentOutcome.endText;
            EXPECT_EQ(text(ExchangeButton), "Abbrechen");
            continue;
        }
        ASSERT_FALSE(exchangeRecordOpen());
        EXPECT_GT(GetTickCount() - start, limit);
        EXPECT_EQ(CurrentOutcome.kind, OverallTimeOut);
        EXPECT_STREQ(CurrentOutcome.endText, OverallTimeOutText);
        EXPECT_EQ(text(StatusField), OverallTimeOutText);
        EXPECT_EQ(text(ExchangeButton), "OK");
        EXPECT_STREQ(CurrentOutcome.detail, "keine erwartete Antwort in 1 s");
        const std::string sent = adapter.device.received;
        adapter.device.feed(c.stream);
        rawTick(3);
        EXPECT_EQ(adapter.device.received, sent) << "nothing is sent after the end";
    }
}

// A device that went away and leaves the line silent ends as gone, also where the limit
// passes before the silence would end the exchange (while dialling that takes 200 reads).
TEST_F(ExchangeLimit, ADeviceThatWentAwayEndsAsGoneEvenByTheLimit)
{
    adapter.dialReply = "";
    open();
    ASSERT_TRUE(tickUntil([] { return isDialling(pcExchange) && pcExchange.phase == ReadPhase; }));
    PlatformAttachMemoryComm("COM1", nullptr);
    rawTick();
    letTimePass(limit);
    rawTick();
    ASSERT_FALSE(exchangeRecordOpen());
    EXPECT_EQ(CurrentOutcome.kind, DeviceGone);
    EXPECT_EQ(CurrentOutcome.endText, std::string(DialFailedText) + "\r\n" + DeviceGoneText);
    PlatformAttachMemoryComm("COM1", &adapter.device);
}

} // namespace
