// SPDX-License-Identifier: MIT
// The ticks of a timer killed and set again inside each of its ticks, as the exchange does,
// against the grid the platform promises: each tick is due one period after the one before,
// unless that one was set again more than a whole period after it was due (a tick held up,
// or a busy machine), when the next is due one period after it was set again; and no tick is
// handled before it is due. The due times are the platform's own, so the check holds however
// late a loaded machine delivers the ticks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/windows.h"

struct HandledTick {
    using Clock = std::chrono::steady_clock;
    Clock::time_point due;      // when the platform had it due
    Clock::time_point handled;  // when its handling began
    Clock::time_point setFrom;  // just before SetTimer inside it; the epoch if not set again
    Clock::time_point setUntil; // just after that SetTimer

    // At the start of a tick's handling.
    static HandledTick begin() { return HandledTick{PlatformTickDue(), Clock::now(), {}, {}}; }
    // Sets the timer again, noting when.
    void setAgain(HWND window, UINT id, UINT period)
    {
        setFrom = Clock::now();
        SetTimer(window, id, period, nullptr);
        setUntil = Clock::now();
    }
};

// `set` and `setUntil` enclose the SetTimer call that started the timer.
inline void expectOnTheGrid(const std::vector<HandledTick>& ticks,
                            std::chrono::steady_clock::time_point set,
                            std::chrono::steady_clock::time_point setUntil,
                            std::chrono::milliseconds period)
{
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks[0].due, set + period);
    EXPECT_LE(ticks[0].due, setUntil + period);
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        SCOPED_TRACE("tick " + std::to_string(k + 1));
        EXPECT_GE(ticks[k].handled, ticks[k].due) << "a tick came before it was due";
        if (k == 0)
            continue;
        const HandledTick& before = ticks[k - 1];
        if (before.setUntil < before.due + 2 * period) {
            EXPECT_EQ(ticks[k].due, before.due + period) << "off the grid";
        } else if (before.setFrom >= before.due + 2 * period) {
            EXPECT_GE(ticks[k].due, before.setFrom + period) << "a burst to catch up";
            EXPECT_LE(ticks[k].due, before.setUntil + period);
        }
        // Set again right at the edge of a period: either is right.
    }
}
