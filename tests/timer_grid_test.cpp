// SPDX-License-Identifier: MIT
// Timers on their grid: a timer killed and set again with the same period inside its own tick,
// as the exchange does on every tick, keeps its deadlines one period apart however long each
// tick takes; set from anywhere else it starts afresh. Measured with real timers, so these
// tests do not run under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/testhooks.h"
#include "platform/windows.h"
#include "tick_grid.h"

namespace
{

using Clock = std::chrono::steady_clock;

std::function<void(HWND, UINT)> onMessage;

LRESULT CALLBACK tickingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (onMessage)
        onMessage(window, message);
    return DefWindowProc(window, message, wParam, lParam);
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class TimerGrid : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = tickingProc;
        windowClass.hInstance = PlatformInstance();
        windowClass.lpszClassName = "TimerGridWindow";
        RegisterClass(&windowClass);
    }

    void SetUp() override
    {
        window = CreateWindow("TimerGridWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                              nullptr, PlatformInstance(), nullptr);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        onMessage = nullptr;
        KillTimer(window, 1);
        DestroyWindow(window);
        PlatformProcessEvents(0);
    }

    // Runs the message loop until the procedure posts the quit message.
    static void loop()
    {
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0))
            DispatchMessage(&message);
    }

    HWND window = nullptr;
};

// Every tick costs 3 ms before the timer is set again, and tick 50 is held up for 25 ms.
// Restarted from the end of each tick, the ticks would drift by more than 3 ms each; on their
// grid each is due one period after the one before, also right after the one held up. And the
// ticks come when they are due: a loaded machine may deliver any one tick late, but only a
// timer that wakes the program late makes all of the last ones late.
TEST_F(TimerGrid, SetAgainInsideItsOwnTickKeepsTheGridOver100Ticks)
{
    constexpr std::size_t count = 100;
    std::vector<HandledTick> ticks;
    onMessage = [&ticks](HWND w, UINT message) {
        if (message != WM_TIMER)
            return;
        HandledTick tick = HandledTick::begin();
        KillTimer(w, 1);
        if (ticks.size() + 1 < count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ticks.size() + 1 == 50 ? 25 : 3));
            tick.setAgain(w, 1, 20);
        } else {
            PostQuitMessage(0);
        }
        ticks.push_back(tick);
    };
    Clock::time_point start = Clock::now();
    ASSERT_EQ(SetTimer(window, 1, 20, nullptr), 1u);
    Clock::time_point started = Clock::now();
    loop();

    ASSERT_EQ(ticks.size(), count);
    expectOnTheGrid(ticks, start, started, std::chrono::milliseconds(20));
    double latest = 1e9; // the least lateness of the last 20 ticks, in ms
    for (std::size_t k = count - 20; k < count; ++k)
        latest = std::min(latest, msBetween(ticks[k].due, ticks[k].handled));
    EXPECT_LT(latest, 1.0) << "the last 20 ticks all came late";
}

// A tick that takes longer than a whole period does not make the timer catch up with a burst
// of ticks: the grid starts again from the end of that tick.
TEST_F(TimerGrid, ATickLongerThanAPeriodStartsAfreshWithoutABurst)
{
    std::vector<Clock::time_point> delivered;
    Clock::time_point setAgain;
    onMessage = [&](HWND w, UINT message) {
        if (message != WM_TIMER)
            return;
        KillTimer(w, 1);
        delivered.push_back(Clock::now());
        if (delivered.size() == 3) {
            PostQuitMessage(0);
            return;
        }
        if (delivered.size() == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(65));
        setAgain = Clock::now();
        SetTimer(w, 1, 20, nullptr);
    };
    SetTimer(window, 1, 20, nullptr);
    loop();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_GE(msBetween(setAgain, delivered[2]), 19.9);
}

struct FreshCase {
    const char* what;
    int outsideDelayMs; // > 0: set again from outside any tick after this long
    UINT periodInTick;  // otherwise: set again inside the first tick with this period
};

// Set again from outside its tick, or with another period, a timer counts from the moment
// it is set; the old grid would put its tick earlier.
TEST_F(TimerGrid, SetFromElsewhereOrWithAnotherPeriodStartsAfresh)
{
    const FreshCase cases[] = {
        {"set again from outside a tick", 7, 0},
        {"set again inside its tick with another period", 0, 35},
    };
    for (const FreshCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Clock::time_point> delivered;
        Clock::time_point lastSet;
        onMessage = [&](HWND w, UINT message) {
            if (message != WM_TIMER)
                return;
            KillTimer(w, 1);
            delivered.push_back(Clock::now());
            if (c.periodInTick == 0 || delivered.size() == 2) {
                PostQuitMessage(0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lastSet = Clock::now();
            SetTimer(w, 1, c.periodInTick, nullptr);
        };
        SetTimer(window, 1, 20, nullptr);
        if (c.outsideDelayMs > 0) {
            PlatformProcessEvents(c.outsideDelayMs);
            lastSet = Clock::now();
            SetTimer(window, 1, 20, nullptr);
        }
        loop();
        ASSERT_FALSE(delivered.empty());
        double period = c.periodInTick != 0 ? c.periodInTick : 20.0;
        EXPECT_GE(msBetween(lastSet, delivered.back()), period - 0.1);
        KillTimer(window, 1);
    }
}

} // namespace
