// SPDX-License-Identifier: MIT
// The window core: the message queue, timers, class windows, message boxes and what happens
// to calls on windows that are gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/windows.h"
#include "tick_grid.h"

namespace
{

// Tests the window core through its Win32-style calls, with Qt used to produce input and to look
// at the widgets behind the handles. A recording window procedure stores each message in a shared
// list and then hands it to a callback that a test may install. The fixture resets these globals,
// opens a fresh window and clears the list, so a test starts without the creation messages. Tests
// then act, let the queue run by GetMessage or PlatformProcessEvents, and compare what was
// recorded. Queue, timer and message box tests use the same fixture under other names.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Shared by all windows of both test classes, so tests with a second window compare the handle as
// well.
std::vector<Seen> seen;
// What WM_CREATE returns; -1 makes CreateWindow fail.
LRESULT createAnswer = 0;
// What the window says when asked whether the session may end.
BOOL queryEndAnswer = TRUE;
// Runs in addition to the normal handling and cannot change the result. Tests install lambdas that
// refer to their local variables, so it must be emptied before those windows receive messages
// after the test body.
std::function<void(HWND, UINT, WPARAM, LPARAM)> onMessage;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stored before the callback runs, so a callback already finds the current message at the end
    // of the list.
    seen.push_back({window, message, wParam, lParam});
    if (onMessage)
        onMessage(window, message, wParam, lParam);
    if (message == WM_CREATE)
        return createAnswer;
    if (message == WM_QUERYENDSESSION)
        return queryEndAnswer;
    // Also reached after a callback has handled the message, WM_PAINT included.
    return DefWindowProc(window, message, wParam, lParam);
}

const char recorderClass[] = "GuiTestRecorder";
const char ownDcClass[] = "GuiTestOwnDc";

// The size is the outer one, frame and caption included. The tests for text and client size rely
// on the title and the numbers given here.
HWND makeWindow(DWORD style = WS_OVERLAPPEDWINDOW)
{
    return CreateWindow(recorderClass, "Titel", style, 10, 20, 300, 200, nullptr, nullptr,
                        PlatformInstance(), nullptr);
}

// Processor time of the process, not time on the clock: a sleeping wait adds next to nothing, a
// spinning one adds all of it.
double cpuMilliseconds()
{
    return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

class guiWindow : public testing::Test
{
  protected:
    // Runs once for each suite name, the aliases below included. The results are not looked at,
    // since later rounds find the class names taken.
    static void SetUpTestSuite()
    {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = recordingProc;
        windowClass.hInstance = PlatformInstance();
        windowClass.lpszClassName = recorderClass;
        RegisterClass(&windowClass);
        // The structure is used again, so the second class differs only in its own DC, its white
        // background brush and its name. Neither class asks for double clicks.
        windowClass.style = CS_OWNDC;
        windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
        windowClass.lpszClassName = ownDcClass;
        RegisterClass(&windowClass);
    }

    void SetUp() override
    {
        // Reset before the window is made, because creation already uses this answer.
        createAnswer = 0;
        queryEndAnswer = TRUE;
        onMessage = nullptr;
        window = makeWindow();
        ASSERT_NE(window, nullptr);
        // Drops the messages of creation; tests that want those make a window of their own.
        seen.clear();
    }

    void TearDown() override
    {
        // Emptied first, since DestroyWindow sends messages and the locals of the test body no
        // longer exist.
        onMessage = nullptr;
        // Some tests have destroyed this window already; the call then just returns FALSE.
        DestroyWindow(window);
        PlatformProcessEvents(0);
    }

    // Both ends belong to the range, and messages of all windows count, in order of arrival.
    std::vector<UINT> messages(UINT first, UINT last) const
    {
        std::vector<UINT> found;
        for (const Seen& s : seen) {
            if (s.message >= first && s.message <= last)
                found.push_back(s.message);
        }
        return found;
    }

    // Everything queued before the marker, taken with GetMessage and dispatched.
    std::vector<MSG> takeUntilMarker()
    {
        // Lies above the range up to WM_USER + 50 that the queue tests look at.
        constexpr UINT marker = WM_USER + 99;
        // Posted messages keep their order, so everything posted earlier comes out before the
        // marker and GetMessage cannot wait for ever.
        PostMessage(window, marker, 0, 0);
        std::vector<MSG> taken;
        MSG message;
        // WM_QUIT ends the loop too, because GetMessage then returns FALSE.
        while (GetMessage(&message, nullptr, 0, 0)) {
            // The marker is neither returned nor dispatched, so it appears in neither list.
            if (message.message == marker)
                break;
            taken.push_back(message);
            DispatchMessage(&message);
        }
        return taken;
    }

    HWND window = nullptr;
};

using guiQueue = guiWindow;
using guiTimer = guiWindow;
using guiMessageBox = guiWindow;

TEST_F(guiQueue, SendRunsAtOncePostedWaitsItsTurn)
{
    ASSERT_TRUE(PostMessage(window, WM_USER + 1, 11, 12));
    ASSERT_TRUE(PostMessage(window, WM_USER + 2, 21, 22));
    SendMessage(window, WM_USER + 3, 31, 32);
    // Only the sent message has reached the procedure, although two others were posted before it.
    EXPECT_EQ(messages(WM_USER, WM_USER + 50), std::vector<UINT>{WM_USER + 3});

    MSG message;
    for (UINT expected : {WM_USER + 1, WM_USER + 2}) {
        ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
        EXPECT_EQ(message.hwnd, window);
        EXPECT_EQ(message.message, expected);
        // There is no key message to translate, so the answer is FALSE.
        EXPECT_FALSE(TranslateMessage(&message));
        DispatchMessage(&message);
    }
    EXPECT_EQ(messages(WM_USER, WM_USER + 50),
              (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
    // Index 1 is the first posted message, as the sent one stands at index 0.
    EXPECT_EQ(seen[1].wParam, 11u);
    EXPECT_EQ(seen[1].lParam, 12);
}

TEST_F(guiQueue, QuitComesAfterEverythingPosted)
{
    PostMessage(window, WM_USER + 1, 0, 0);
    PostQuitMessage(7);
    // Posted after the quit request, yet delivered before it: the quit waits until the queue is
    // empty.
    PostMessage(window, WM_USER + 2, 0, 0);
    MSG message;
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER + 2);
    // FALSE marks the end for a message loop; the exit code 7 arrives in wParam.
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(guiQueue, GetMessageSleepsUntilATimerFires)
{
    SetTimer(window, 5, 150, nullptr);
    QElapsedTimer clock;
    clock.start();
    // Taken just before the wait and read again right after it, so that mainly the cost of
    // GetMessage is measured.
    double cpu = cpuMilliseconds();
    MSG message;
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    double cpuUsed = cpuMilliseconds() - cpu;
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 5u);
    // 10 ms below the period, to allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 140);
    EXPECT_LT(cpuUsed, 30.0) << "GetMessage must sleep, not spin";
    KillTimer(window, 5);
}

TEST_F(guiQueue, PostingFromAQtEventWakesGetMessage)
{
    // Fires only if GetMessage lets Qt's event loop run while it waits. The message is posted from
    // inside that wait and has to end it.
    QTimer::singleShot(30, [this] { PostMessage(window, WM_USER + 4, 0, 0); });
    QElapsedTimer clock;
    clock.start();
    MSG message;
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER + 4);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(guiQueue, MessagesOfADestroyedWindowAreDropped)
{
    HWND other = makeWindow();
    // Posted first, so it would be the first one taken if destroying the window did not remove it.
    PostMessage(other, WM_USER + 1, 0, 0);
    PostMessage(window, WM_USER + 2, 0, 0);
    DestroyWindow(other);
    // A dead window also refuses new messages.
    EXPECT_FALSE(PostMessage(other, WM_USER + 3, 0, 0));
    std::vector<MSG> taken = takeUntilMarker();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].hwnd, window);
    EXPECT_EQ(taken[0].message, WM_USER + 2);
}

TEST_F(guiTimer, ReSetOnEveryTickKeepsItsPeriod)
{
    // As the exchange does: off at the start of each tick, on again at its end.
    std::vector<HandledTick> ticks;
    onMessage = [&ticks](HWND w, UINT message, WPARAM, LPARAM) {
        if (message != WM_TIMER)
            return;
        HandledTick tick = HandledTick::begin();
        KillTimer(w, 1);
        // The current tick is not in the list yet, hence the + 1. With nine stored, 9 + 1 < 10 is
        // false, so the tenth tick ends the loop instead of setting the timer again.
        if (ticks.size() + 1 < 10)
            tick.setAgain(w, 1, 20);
        else
            PostQuitMessage(0);
        ticks.push_back(tick);
    };
    QElapsedTimer clock;
    clock.start();
    double cpu = cpuMilliseconds();
    // The two readings enclose the SetTimer call, because the exact start of the period lies
    // somewhere between them.
    auto set = std::chrono::steady_clock::now();
    ASSERT_EQ(SetTimer(window, 1, 20, nullptr), 1u);
    auto setUntil = std::chrono::steady_clock::now();
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0))
        DispatchMessage(&message);
    qint64 elapsed = clock.elapsed();
    EXPECT_EQ(ticks.size(), 10u);
    expectOnTheGrid(ticks, set, setUntil, std::chrono::milliseconds(20));
    // Ten periods of 20 ms. If setting the timer again shortened the period, the total would fall
    // below 200.
    EXPECT_GE(elapsed, 200);
    // At most a tenth of the elapsed time may be spent computing, so the waits between ticks must
    // sleep.
    EXPECT_LT(cpuMilliseconds() - cpu, 0.1 * static_cast<double>(elapsed));
}

TEST_F(guiTimer, NeverMoreThanOneTickPending)
{
    SetTimer(window, 2, 10, nullptr);
    // About twelve periods of 10 ms pass, but only one tick may be waiting afterwards.
    QTest::qWait(120); // Qt's loop runs, the queue is not read: the timer fires many times
    std::vector<MSG> taken = takeUntilMarker();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, WM_TIMER);
    EXPECT_EQ(taken[0].wParam, 2u);
    EXPECT_EQ(messages(WM_TIMER, WM_TIMER).size(), 1u);
    KillTimer(window, 2);
}

TEST_F(guiTimer, KillTimerTakesBackThePendingTick)
{
    SetTimer(window, 3, 10, nullptr);
    // Long enough for a tick to be queued before the timer is stopped.
    QTest::qWait(50);
    EXPECT_TRUE(KillTimer(window, 3));
    EXPECT_FALSE(KillTimer(window, 3));
    // Gives a timer that was still running the chance to show itself.
    QTest::qWait(30);
    EXPECT_TRUE(takeUntilMarker().empty());
}

TEST_F(guiTimer, SetTimerAgainTakesTheNewPeriod)
{
    SetTimer(window, 4, 5000, nullptr);
    // Same window and same id: the second call replaces the first timer. Had the 5000 ms stayed in
    // force, the limit of 500 would be exceeded.
    SetTimer(window, 4, 20, nullptr);
    QElapsedTimer clock;
    clock.start();
    MSG message;
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_LT(clock.elapsed(), 500);
    KillTimer(window, 4);
}

// Filled by the timer procedure below; the test that uses it empties it first.
std::vector<UINT> threadTicks;

void CALLBACK threadTimerProc(HWND window, UINT message, UINT id, DWORD)
{
    // Counts only calls that look like a thread timer's: no window and the message WM_TIMER.
    if (window == nullptr && message == WM_TIMER)
        threadTicks.push_back(id);
}

TEST_F(guiTimer, ThreadTimersCallTheirProcedureAndNeverReuseAnEndedId)
{
    threadTicks.clear();
    // Without a window the system picks the id, and the return value is the only way to learn it.
    UINT id = SetTimer(nullptr, 0, 10, threadTimerProc);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(SetTimer(nullptr, id, 10, threadTimerProc), id) << "a running one is set again";
    MSG message;
    ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.hwnd, nullptr);
    DispatchMessage(&message);
    // The tick has no window, so DispatchMessage has to call the procedure itself, once.
    EXPECT_EQ(threadTicks, std::vector<UINT>{id});
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
    // Asks for the id that has just ended and has to get a new one, so a stale id cannot stop
    // somebody else's timer.
    UINT next = SetTimer(nullptr, id, 10, threadTimerProc);
    EXPECT_NE(next, 0u);
    EXPECT_NE(next, id);
    EXPECT_TRUE(KillTimer(nullptr, next));
}

TEST_F(guiTimer, DestroyingTheWindowEndsItsTimers)
{
    HWND other = makeWindow();
    ASSERT_NE(SetTimer(other, 6, 10, nullptr), 0u);
    // Lets a tick queue up first, so both the timer and its pending message have to go with the
    // window.
    QTest::qWait(30);
    DestroyWindow(other);
    EXPECT_FALSE(KillTimer(other, 6));
    QTest::qWait(30);
    EXPECT_TRUE(takeUntilMarker().empty());
}

TEST_F(guiWindow, CreateWindowAsksForLimitsThenCreates)
{
    HWND created = makeWindow();
    ASSERT_NE(created, nullptr);
    std::vector<UINT> first;
    for (const Seen& s : seen) {
        // Filtered by handle and by these two messages, so others that arrive during creation do
        // not disturb the comparison.
        if (s.window == created && (s.message == WM_GETMINMAXINFO || s.message == WM_CREATE))
            first.push_back(s.message);
    }
    EXPECT_EQ(first, (std::vector<UINT>{WM_GETMINMAXINFO, WM_CREATE}));
    EXPECT_FALSE(IsWindowVisible(created));

    // Points into the shared vector, which may move when a message is added. It is therefore used
    // before the window is touched again.
    const Seen* size = nullptr;
    for (const Seen& s : seen) {
        if (s.window == created && s.message == WM_SIZE && size == nullptr)
            size = &s;
    }
    ASSERT_NE(size, nullptr) << "WM_SIZE follows WM_CREATE";
    // 300 x 200 is the outer size: the frame and the caption take their share of it.
    const int clientWidth = 300 - 2 * GetSystemMetrics(SM_CXFRAME);
    const int clientHeight =
        200 - GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(size->lParam, MAKELPARAM(clientWidth, clientHeight));
    RECT client;
    GetClientRect(created, &client);
    EXPECT_EQ(client.right, clientWidth);
    EXPECT_EQ(client.bottom, clientHeight);
    // ShowWindow returns whether the window was visible before the call: FALSE on the first
    // showing, TRUE on hiding.
    EXPECT_EQ(ShowWindow(created, SW_SHOWNORMAL), FALSE);
    EXPECT_TRUE(IsWindowVisible(created));
    EXPECT_EQ(ShowWindow(created, SW_HIDE), TRUE);
    EXPECT_FALSE(IsWindowVisible(created));

    seen.clear();
    EXPECT_TRUE(DestroyWindow(created));
    EXPECT_EQ(messages(WM_DESTROY, WM_DESTROY).size(), 1u);
    EXPECT_FALSE(IsWindow(created));
}

TEST_F(guiWindow, TrackingLimitsOfTheAnswerBoundTheSize)
{
    struct Case {
        int width, height; // asked of CreateWindow and then of MoveWindow
        int outerWidth, outerHeight;
    };
    // Each dimension is bounded by itself: 300 x 200 grows to 400 x 250 and 900 x 700 shrinks to
    // 500 x 300.
    const Case cases[] = {
        {300, 200, 400, 250}, // below the minimum
        {450, 280, 450, 280}, // within
        {900, 700, 500, 300}, // above the maximum
    };
    // Installed after the fixture's window was made, so that window meets the limits for the first
    // time in MoveWindow, while the new windows meet them during creation.
    onMessage = [](HWND, UINT message, WPARAM, LPARAM lParam) {
        if (message != WM_GETMINMAXINFO)
            return;
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = POINT{400, 250};
        limits->ptMaxTrackSize = POINT{500, 300};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        HWND created = CreateWindow(recorderClass, "", WS_OVERLAPPEDWINDOW, 10, 20, c.width,
                                    c.height, nullptr, nullptr, PlatformInstance(), nullptr);
        ASSERT_NE(created, nullptr);
        RECT outer;
        GetWindowRect(created, &outer);
        EXPECT_EQ(outer.right - outer.left, c.outerWidth);
        EXPECT_EQ(outer.bottom - outer.top, c.outerHeight);
        MoveWindow(window, 10, 20, c.width, c.height, FALSE);
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.right - outer.left, c.outerWidth) << "MoveWindow asks too";
        EXPECT_EQ(outer.bottom - outer.top, c.outerHeight);
        DestroyWindow(created);
    }
}

TEST_F(guiWindow, VisibleStyleShowsAndCreateFailureReturnsNothing)
{
    HWND shown = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(shown));
    DestroyWindow(shown);

    // From here on WM_CREATE refuses; SetUp puts the answer back for the next test.
    createAnswer = -1;
    EXPECT_EQ(makeWindow(), nullptr);
}

TEST_F(guiWindow, ClassesAreRegisteredOnce)
{
    WNDCLASS again{};
    again.lpfnWndProc = recordingProc;
    // The fixture's class name in small letters: names are compared without regard to case, so
    // this counts as a duplicate.
    again.lpszClassName = "guitestrecorder";
    EXPECT_EQ(RegisterClass(&again), 0);
    // A class without a window procedure is refused.
    WNDCLASS noProcedure{};
    noProcedure.lpszClassName = "GuiTestNoProcedure";
    EXPECT_EQ(RegisterClass(&noProcedure), 0);
    EXPECT_EQ(CreateWindow("GuiTestNoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                           PlatformInstance(), nullptr),
              nullptr);
}

TEST_F(guiWindow, WindowTextIsTheTitle)
{
    char title[16];
    // The length is returned without the closing zero, although the buffer size includes it.
    EXPECT_EQ(GetWindowText(window, title, sizeof title), 5);
    EXPECT_STREQ(title, "Titel");
    // A buffer of 4 holds three characters and the closing zero, so the text is cut and still
    // terminated.
    EXPECT_EQ(GetWindowText(window, title, 4), 3);
    EXPECT_STREQ(title, "Tit");
    // Latin-1 on the way in, Unicode in the Qt title. The literal is split because "e" would
    // extend the hex escape.
    SetWindowText(window, "Gr\xFC\xDF"
                          "e");
    EXPECT_EQ(PlatformWidget(window)->window()->windowTitle(), QString::fromUtf8("Grüße"));
}

TEST_F(guiWindow, ChildWindowsFollowTheirParent)
{
    ShowWindow(window, SW_SHOWNORMAL);
    // For a child window the menu argument carries the control id; it is widened to pointer size
    // before the cast.
    auto child = [this](int id, DWORD visible) {
        return CreateWindow(recorderClass, "", WS_CHILD | visible, 5, 6, 50, 40, window,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)),
                            PlatformInstance(), nullptr);
    };
    HWND hidden = child(7, 0);
    HWND shown = child(8, WS_VISIBLE);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ(GetParent(shown), window);
    EXPECT_EQ(GetDlgItem(window, 7), hidden);
    EXPECT_EQ(GetDlgCtrlID(shown), 8);
    // The child's client origin has to fall on the parent's client point (5, 6), the position it
    // was created at, so this child has no frame of its own.
    POINT corner{0, 0};
    ClientToScreen(shown, &corner);
    POINT parentCorner{5, 6};
    ClientToScreen(window, &parentCorner);
    EXPECT_EQ(corner.x, parentCorner.x);
    EXPECT_EQ(corner.y, parentCorner.y);

    seen.clear();
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(hidden));
    EXPECT_FALSE(IsWindow(shown));
    // One message for the parent and one for each child, the hidden one included.
    EXPECT_EQ(messages(WM_DESTROY, WM_DESTROY).size(), 3u);
    EXPECT_EQ(seen.front().window, window) << "the parent hears of it first";
}

TEST_F(guiWindow, ClosingTheFrameGoesThroughTheProcedure)
{
    ShowWindow(window, SW_SHOWNORMAL);
    seen.clear();
    // Closes the Qt window as a user would. It must not simply vanish: the procedure hears
    // SC_CLOSE, then WM_CLOSE, and the default handling destroys the window.
    PlatformWidget(window)->window()->close();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(seen[0].wParam, SC_CLOSE);
    EXPECT_EQ(seen[1].message, WM_CLOSE);
    EXPECT_EQ(messages(WM_DESTROY, WM_DESTROY).size(), 1u);
    EXPECT_FALSE(IsWindow(window));
    // Replaces the destroyed window. The default answer is asked for directly, because the
    // recording procedure answers this message itself.
    window = makeWindow();
    EXPECT_EQ(DefWindowProc(window, WM_QUERYENDSESSION, 0, 0), TRUE);
}

TEST_F(guiWindow, InvalidatedAreaIsPaintedIntoTheSurface)
{
    int paints = 0;
    // Captured by reference, so assigning another brush later changes what the next paint draws.
    HBRUSH brush = GetStockObject(LTGRAY_BRUSH);
    onMessage = [&](HWND w, UINT message, WPARAM, LPARAM) {
        if (message != WM_PAINT)
            return;
        ++paints;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        ASSERT_NE(dc, nullptr);
        // Fills only the rectangle reported as invalid, which is what lets the pixels outside it
        // prove that they were left alone.
        FillRect(dc, &paint.rcPaint, brush);
        EndPaint(w, &paint);
    };
    PlatformProcessEvents(0);
    EXPECT_EQ(paints, 0) << "a hidden window is not painted";
    ShowWindow(window, SW_SHOWNORMAL);
    PlatformProcessEvents(0);
    EXPECT_EQ(paints, 1) << "a new window is painted when it is shown";
    EXPECT_EQ(PlatformSurfacePixel(window, 25, 25), 0xC0C0C0u);

    brush = GetStockObject(BLACK_BRUSH);
    // Covers 10 to 20 in both directions: (15, 15) lies inside and turns black, (25, 25) lies
    // outside and stays grey.
    RECT area{10, 10, 20, 20};
    InvalidateRect(window, &area, FALSE);
    PlatformProcessEvents(0);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(PlatformSurfacePixel(window, 15, 15), 0x000000u);
    EXPECT_EQ(PlatformSurfacePixel(window, 25, 25), 0xC0C0C0u) << "outside the invalid area";
    PlatformProcessEvents(0);
    EXPECT_EQ(paints, 2) << "a painted window stays valid";
    // The widget on the screen has to show the same picture as the surface; the mask drops the
    // alpha byte.
    EXPECT_EQ(PlatformWidget(window)->grab().toImage().pixel(15, 15) & 0xFFFFFF, 0x000000u);

    InvalidateRect(window, nullptr, FALSE);
    // Paints at once, without the event loop. The null rectangle above made the whole client
    // invalid, so (25, 25) turns black now.
    UpdateWindow(window);
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(PlatformSurfacePixel(window, 25, 25), 0x000000u);
}

TEST_F(guiWindow, OwnDcSurfaceKeepsItsPictureAndItsAttributes)
{
    struct Paint {
        HDC dc;
        BOOL erase;
        int previousMode;
    };
    std::vector<Paint> paints;
    bool drawSquare = true;
    onMessage = [&](HWND w, UINT message, WPARAM, LPARAM) {
        if (message != WM_PAINT)
            return;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        // SetBkMode returns the mode it replaces. On a DC that keeps its attributes the first
        // paint sees OPAQUE and each later one sees the TRANSPARENT set here.
        paints.push_back({dc, paint.fErase, SetBkMode(GetDC(w), TRANSPARENT)});
        RECT square{10, 10, 20, 20};
        if (drawSquare)
            FillRect(dc, &square, GetStockObject(BLACK_BRUSH));
        EndPaint(w, &paint);
    };
    HWND owner = CreateWindow(ownDcClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr,
                              PlatformInstance(), nullptr);
    ASSERT_NE(owner, nullptr);
    ShowWindow(owner, SW_SHOWNORMAL);
    UpdateWindow(owner);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(PlatformSurfacePixel(owner, 15, 15), 0x000000u);
    // White where nothing was drawn: the class brush has erased the background.
    EXPECT_EQ(PlatformSurfacePixel(owner, 30, 30), 0xFFFFFFu);
    EXPECT_EQ(paints[0].previousMode, OPAQUE);
    EXPECT_EQ(GetDC(owner), paints[0].dc);
    EXPECT_EQ(GetDC(owner), GetDC(owner));

    // From now on the paint draws nothing, so the square's pixel shows only whether the background
    // was erased.
    drawSquare = false;
    struct Step {
        BOOL erase;
        DWORD square; // the square's pixel after the paint
    };
    // Without erasing, the black square from the first paint survives; with erasing, the white
    // class brush covers it.
    for (Step step : {Step{FALSE, 0x000000u}, Step{TRUE, 0xFFFFFFu}}) {
        SCOPED_TRACE(step.erase);
        InvalidateRect(owner, nullptr, step.erase);
        UpdateWindow(owner);
        EXPECT_EQ(PlatformSurfacePixel(owner, 15, 15), step.square);
        EXPECT_EQ(paints.back().dc, paints[0].dc) << "the same DC for every paint";
        EXPECT_EQ(paints.back().previousMode, TRANSPARENT) << "attributes stay";
        EXPECT_FALSE(paints.back().erase) << "the class brush erased already";
    }
    EXPECT_EQ(paints.size(), 3u);
    DestroyWindow(owner);
}

TEST_F(guiWindow, MouseButtonsArriveWithClientCoordinates)
{
    ShowWindow(window, SW_SHOWNORMAL);
    QTest::mouseClick(PlatformWidget(window), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    PlatformProcessEvents(0);
    std::vector<Seen> buttons;
    for (const Seen& s : seen) {
        if (s.message == WM_LBUTTONDOWN || s.message == WM_LBUTTONUP)
            buttons.push_back(s);
    }
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].message, WM_LBUTTONDOWN);
    // Other bits may be set as well, so only the one for the left button is tested.
    EXPECT_EQ(buttons[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(buttons[1].message, WM_LBUTTONUP);
    for (const Seen& s : buttons)
        EXPECT_EQ(s.lParam, MAKELPARAM(30, 40));

    // Without CS_DBLCLKS the second press of a double click is a press like any other.
    seen.clear();
    // Sent to the native window, whose coordinates include whatever lies above the client; mapTo
    // converts the client point for it.
    QTest::mouseDClick(
        PlatformWidget(window)->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
        PlatformWidget(window)->mapTo(PlatformWidget(window)->window(), QPoint(30, 40)));
    PlatformProcessEvents(0);
    // The range reaches up to WM_LBUTTONDBLCLK, so an unwanted double click message would show up
    // in the list.
    EXPECT_EQ(messages(WM_LBUTTONDOWN, WM_LBUTTONDBLCLK),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// Ends the dialog with the command id as its result, so a posted WM_COMMAND with IDCANCEL makes
// DialogBox return IDCANCEL.
BOOL CALLBACK endingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(guiWindow, QueuedInputOfADisabledWindowIsDropped)
{
    ShowWindow(window, SW_SHOWNORMAL);
    QTest::mouseClick(PlatformWidget(window), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    PostMessage(window, WM_USER + 5, 0, 0);
    // The click is already in the queue at this point, so the check has to take place on delivery
    // and not only when input arrives.
    EnableWindow(window, FALSE);
    PlatformProcessEvents(0);
    EXPECT_TRUE(messages(WM_LBUTTONDOWN, WM_LBUTTONUP).empty());
    EXPECT_EQ(messages(WM_USER + 5, WM_USER + 5).size(), 1u) << "other messages still arrive";
    // Clicks made while the window was disabled do not come back; only the new one below is
    // delivered.
    EnableWindow(window, TRUE);
    QTest::mouseClick(PlatformWidget(window), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    PlatformProcessEvents(0);
    EXPECT_EQ(messages(WM_LBUTTONDOWN, WM_LBUTTONUP),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(guiWindow, LosingTheActivationSendsKillFocus)
{
    // Waits until the fixture's window has received the message, since activation changes arrive
    // through the event loop. Tests clear the list before the change, or an older message would
    // satisfy it.
    auto heard = [this](UINT message) {
        return QTest::qWaitFor([this, message] {
            for (const Seen& s : seen) {
                if (s.window == window && s.message == message)
                    return true;
            }
            return false;
        });
    };
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_TRUE(heard(WM_SETFOCUS));

    seen.clear();
    HWND other = makeWindow();
    ShowWindow(other, SW_SHOWNORMAL);
    EXPECT_TRUE(heard(WM_KILLFOCUS)) << "another window activated";
    seen.clear();
    DestroyWindow(other);
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_TRUE(heard(WM_SETFOCUS));

    // A modal dialog disables its owner first; the owner still hears that it lost the focus.
    seen.clear();
    bool killedWhileOpen = false;
    // Runs while the dialog is open and has to end it, as DialogBox returns only then. The result
    // is kept in a local and checked after the call.
    PlatformSetDialogHook([&](HWND dialog) {
        killedWhileOpen = heard(WM_KILLFOCUS);
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(DialogBox(PlatformInstance(), "GuiPlain", window, endingDialogProc), IDCANCEL);
    // Removed before the local it refers to goes out of scope.
    PlatformSetDialogHook(nullptr);
    EXPECT_TRUE(killedWhileOpen);
}

TEST_F(guiWindow, ShowCommandsSetTheWindowState)
{
    struct Step {
        int command;
        BOOL iconic, zoomed;
    };
    // Each step starts from the state the one before left behind. SW_SHOW leaves a minimized
    // window minimized, and SW_HIDE on a maximized one keeps it maximized though invisible.
    const Step steps[] = {
        {SW_SHOWMINIMIZED, TRUE, FALSE}, {SW_RESTORE, FALSE, FALSE},
        {SW_SHOWMAXIMIZED, FALSE, TRUE}, {SW_MINIMIZE, TRUE, FALSE},
        {SW_SHOW, TRUE, FALSE},          {SW_SHOWNORMAL, FALSE, FALSE},
        {SW_SHOWMAXIMIZED, FALSE, TRUE}, {SW_HIDE, FALSE, TRUE},
        {SW_RESTORE, FALSE, FALSE},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        seen.clear();
        ShowWindow(window, step.command);
        EXPECT_EQ(IsIconic(window), step.iconic);
        EXPECT_EQ(IsZoomed(window), step.zoomed);
        // A minimized window still counts as visible; only SW_HIDE changes that.
        EXPECT_EQ(IsWindowVisible(window), step.command == SW_HIDE ? FALSE : TRUE);
    }
    seen.clear();
    ShowWindow(window, SW_MINIMIZE);
    // Minimizing reports exactly one size change, marked as such in wParam.
    ASSERT_EQ(messages(WM_SIZE, WM_SIZE).size(), 1u);
    for (const Seen& s : seen) {
        if (s.message == WM_SIZE) {
            EXPECT_EQ(s.wParam, SIZE_MINIMIZED);
        }
    }
}

TEST_F(guiWindow, SignalsAskEveryWindowToEndTheSession)
{
    PlatformInstallSessionSignals();
    struct Case {
        int signal;
        BOOL answer;
    };
    // The agreeing answer must come last, because it ends the session and queues the quit that is
    // read at the end.
    for (Case c : {Case{SIGTERM, FALSE}, Case{SIGINT, FALSE}, Case{SIGHUP, TRUE}}) {
        SCOPED_TRACE(c.signal);
        queryEndAnswer = c.answer;
        seen.clear();
        raise(c.signal);
        // The signal is acted on from the event loop, so the loop gets up to 50 ms for it.
        PlatformProcessEvents(50);
        ASSERT_EQ(messages(WM_QUERYENDSESSION, WM_ENDSESSION),
                  (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
        for (const Seen& s : seen) {
            if (s.message == WM_ENDSESSION) {
                // WM_ENDSESSION follows a refusal too; wParam tells the window whether the session
                // really ends.
                EXPECT_EQ(s.wParam, static_cast<WPARAM>(c.answer));
            }
        }
    }
    MSG message;
    EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), FALSE) << "an agreed end of session quits";
}

TEST_F(guiWindow, CallsOnAWindowThatIsGoneAreHarmless)
{
    HWND gone = makeWindow();
    DestroyWindow(gone);
    int somewhere = 0;
    // The address of a local is a handle that was never given out, in contrast to one that was
    // valid once. Both have to be recognised without being followed.
    HWND unknown = reinterpret_cast<HWND>(&somewhere);
    for (HWND handle : {gone, unknown}) {
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_FALSE(ShowWindow(handle, SW_SHOW));
        EXPECT_FALSE(EnableWindow(handle, FALSE));
        EXPECT_FALSE(IsWindowVisible(handle));
        EXPECT_FALSE(IsWindowEnabled(handle));
        EXPECT_FALSE(IsIconic(handle));
        EXPECT_EQ(GetParent(handle), nullptr);
        SetWindowText(handle, "x");
        // Filled beforehand to show that the failing call empties the buffer instead of leaving
        // old text in it.
        char text[8] = "zz";
        EXPECT_EQ(GetWindowText(handle, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(SendMessage(handle, WM_USER, 0, 0), 0);
        EXPECT_EQ(DefWindowProc(handle, WM_CLOSE, 0, 0), 0);
        EXPECT_FALSE(PostMessage(handle, WM_USER, 0, 0));
        EXPECT_EQ(SetTimer(handle, 1, 10, nullptr), 0u);
        EXPECT_FALSE(KillTimer(handle, 1));
        EXPECT_FALSE(DestroyWindow(handle));
        EXPECT_EQ(GetDlgItem(handle, 1), nullptr);
        EXPECT_EQ(GetDlgCtrlID(handle), 0);
        EXPECT_FALSE(EndDialog(handle, 1));
        EXPECT_EQ(GetDlgItemText(handle, 1, text, sizeof text), 0u);
        EXPECT_EQ(SendDlgItemMessage(handle, 1, WM_GETTEXTLENGTH, 0, 0), 0);
        // Filled with ones so that the zero afterwards proves the rectangle was written.
        RECT rect{1, 1, 1, 1};
        GetWindowRect(handle, &rect);
        EXPECT_EQ(rect.right, 0);
        EXPECT_FALSE(MapDialogRect(handle, &rect));
        EXPECT_FALSE(MoveWindow(handle, 0, 0, 10, 10, TRUE));
        InvalidateRect(handle, nullptr, TRUE);
        EXPECT_FALSE(UpdateWindow(handle));
        EXPECT_EQ(GetDC(handle), nullptr);
        PAINTSTRUCT paint{};
        EXPECT_EQ(BeginPaint(handle, &paint), nullptr);
        EXPECT_EQ(SetFocus(handle), nullptr);
        EXPECT_EQ(PlatformSurfacePixel(handle, 0, 0), 0u);
        EXPECT_FALSE(PlatformSaveScreenshot(handle, "/tmp/gui_test_never.png"));
        EXPECT_EQ(PlatformWidget(handle), nullptr);
    }
    // Nothing queued by the calls above may cause trouble later.
    PlatformProcessEvents(0);
}

TEST_F(guiWindow, IconsCursorsAndMetrics)
{
    // Static, because the icon is registered by pointer and length and the bytes have to stay
    // where they are. The BMP is made in memory, so the test needs no file.
    static const std::string bytes = [] {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return data.toStdString();
    }();
    PlatformRegisterIcon("GuiTestIcon", reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size());
    // The name is found in any mix of capitals and small letters, and both spellings give the same
    // handle.
    HICON icon = LoadIcon(PlatformInstance(), "guitesticon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIcon(PlatformInstance(), "GUITESTICON"), icon);
    EXPECT_EQ(LoadIcon(PlatformInstance(), "KeinIcon"), nullptr);
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursor(PlatformInstance(), "KeinCursor"), nullptr);

    WNDCLASS withIcon{};
    withIcon.lpfnWndProc = recordingProc;
    withIcon.hIcon = icon;
    withIcon.hCursor = LoadCursor(nullptr, IDC_ARROW);
    withIcon.lpszClassName = "GuiTestWithIcon";
    RegisterClass(&withIcon);
    HWND shown = CreateWindow("GuiTestWithIcon", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, PlatformInstance(), nullptr);
    // The icon of the class has to reach the Qt widget of a window made from it.
    EXPECT_FALSE(PlatformWidget(shown)->windowIcon().isNull());
    DestroyWindow(shown);

    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), QGuiApplication::primaryScreen()->geometry().width());
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    // Checked as a range, so the test does not depend on one exact height.
    for (int index : {SM_CYCAPTION, SM_CYMENU}) {
        EXPECT_GE(GetSystemMetrics(index), 15);
        EXPECT_LE(GetSystemMetrics(index), 30);
    }
    EXPECT_GE(GetSystemMetrics(SM_CYFRAME), 1);
    EXPECT_LE(GetSystemMetrics(SM_CYFRAME), 8);
}

TEST_F(guiMessageBox, HookAnswersInsteadOfTheScreen)
{
    // Holds the texts as strings of its own, so they can be compared after the call has returned.
    struct Asked {
        HWND owner;
        std::string text, caption;
        UINT type;
    };
    std::vector<Asked> asked;
    // Takes the place of the box: its return value becomes the answer of MessageBox, and no window
    // opens.
    PlatformSetMessageBoxHook([&asked](HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
        asked.push_back({owner, text, caption, type});
        return IDNO;
    });
    EXPECT_EQ(MessageBox(window,
                         "kann COM1 nicht \xF6"
                         "ffnen",
                         "", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    // Without this, later tests would be answered by the hook instead of seeing a real box.
    PlatformSetMessageBoxHook(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].owner, window);
    // The hook receives the text as the caller passed it, in Latin-1 bytes.
    EXPECT_EQ(asked[0].text, "kann COM1 nicht \xF6"
                             "ffnen");
    EXPECT_EQ(asked[0].caption, "");
    EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(widget) && widget->isVisible());
}

TEST_F(guiMessageBox, RealBoxSpeaksGermanAndDisablesItsOwner)
{
    struct Case {
        UINT type;
        QStringList buttons;
        QMessageBox::Icon icon;
        const char* press;
        int expected;
    };
    // Only the ampersand separates the two buttons called Abbrechen: with it the answer is
    // IDABORT, without it IDCANCEL. That is why the texts are compared with their ampersands.
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, {"OK"}, QMessageBox::Information, "OK", IDOK},
        {MB_OKCANCEL | MB_ICONEXCLAMATION,
         {"OK", "Abbrechen"},
         QMessageBox::Warning,
         "Abbrechen",
         IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {"&Ja", "&Nein"}, QMessageBox::Question, "&Ja", IDYES},
        {MB_YESNO | MB_ICONHAND, {"&Ja", "&Nein"}, QMessageBox::Critical, "&Nein", IDNO},
        {MB_YESNOCANCEL, {"&Ja", "&Nein", "Abbrechen"}, QMessageBox::NoIcon, "Abbrechen", IDCANCEL},
        {MB_ABORTRETRYIGNORE,
         {"&Abbrechen", "&Wiederholen", "&Ignorieren"},
         QMessageBox::NoIcon,
         "&Abbrechen",
         IDABORT},
        {MB_RETRYCANCEL,
         {"&Wiederholen", "Abbrechen"},
         QMessageBox::NoIcon,
         "&Wiederholen",
         IDRETRY},
    };
    ShowWindow(window, SW_SHOWNORMAL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        QStringList buttons;
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool ownerEnabled = true;
        // Set up before the call because MessageBox blocks; the timer fires in the box's own event
        // loop.
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box == nullptr || !box->isVisible())
                    continue;
                // Read while the box is open, as the owner is enabled again once MessageBox
                // returns.
                ownerEnabled = IsWindowEnabled(window);
                text = box->text();
                title = box->windowTitle();
                icon = box->icon();
                QAbstractButton* press = nullptr;
                for (QAbstractButton* button : box->buttons()) {
                    buttons << button->text();
                    if (button->text() == QString::fromUtf8(c.press))
                        press = button;
                }
                // If no button has the expected text nothing is pressed, and the box stays open.
                if (press != nullptr)
                    QTest::mouseClick(press, Qt::LeftButton);
                return;
            }
            PostQuitMessage(0); // no box: end the wait so the test fails rather than hangs
        });
        int answer = MessageBox(window,
                                "Zeile 1\nZeile \xFC"
                                "2",
                                "Hinweis", c.type);
        EXPECT_EQ(answer, c.expected);
        // Both lists are sorted, because the order in which the box returns its buttons is not
        // what is tested.
        buttons.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(text, QString::fromUtf8("Zeile 1\nZeile ü2"));
        EXPECT_EQ(title, QString::fromUtf8("Hinweis"));
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(window));
        // 0 is none of the expected answers. It goes with the quit request from the timer, which
        // is taken out here so that it does not end the next case's wait.
        if (answer == 0) {
            MSG message;
            GetMessage(&message, nullptr, 0, 0);
        }
    }
}

// The keys of a box: a button's letter alone or with Alt answers, Escape answers as the box
// cancels (and not at all where no button cancels), Enter takes the default; any other letter
// sounds the bell.
TEST_F(guiMessageBox, LettersAndEscapeAnswerAsTheButtonsSay)
{
    using Key = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    // Used alone and after other keys; it also closes the boxes whose first key only sounds the
    // bell.
    const Key escape{Qt::Key_Escape, Qt::NoModifier};
    struct Case {
        const char* what;
        UINT type;
        std::vector<Key> keys;
        int expected;
        // How often the bell sounds during the case, not a running total.
        int beeps;
    };
    // A case's last key has to close the box, otherwise MessageBox would not return. In the
    // Retry/Cancel box A finds no button, since Abbrechen has no ampersand there: one beep, and
    // Escape then gives IDCANCEL.
    const Case cases[] = {
        {"N", MB_YESNO, {{Qt::Key_N, Qt::NoModifier}}, IDNO, 0},
        {"Alt+J", MB_YESNO, {{Qt::Key_J, Qt::AltModifier}}, IDYES, 0},
        {"Escape in a Yes/No box", MB_YESNO, {escape}, IDNO, 0},
        {"X beeps, then Enter on the second default",
         MB_YESNO | 0x0100,
         {{Qt::Key_X, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
         IDNO,
         1},
        {"Escape cancels a Yes/No/Cancel box", MB_YESNOCANCEL, {escape}, IDCANCEL, 0},
        {"W", MB_ABORTRETRYIGNORE, {{Qt::Key_W, Qt::NoModifier}}, IDRETRY, 0},
        {"Alt+A", MB_ABORTRETRYIGNORE, {{Qt::Key_A, Qt::AltModifier}}, IDABORT, 0},
        {"Escape answers nothing where no button cancels, then I",
         MB_ABORTRETRYIGNORE,
         {escape, {Qt::Key_I, Qt::NoModifier}},
         IDIGNORE,
         0},
        {"Escape cancels a Retry/Cancel box", MB_RETRYCANCEL, {escape}, IDCANCEL, 0},
        {"A beeps where Abbrechen has no letter",
         MB_RETRYCANCEL,
         {{Qt::Key_A, Qt::NoModifier}, escape},
         IDCANCEL,
         1},
        {"O beeps in an OK box, Escape is OK",
         MB_OK,
         {{Qt::Key_O, Qt::AltModifier}, escape},
         IDOK,
         1},
    };
    ShowWindow(window, SW_SHOWNORMAL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter runs on across cases, so only the difference is compared.
        const int before = PlatformBeeps();
        // Stays at -1 if the keys were never sent, which no case expects.
        int beeps = -1;
        QTimer::singleShot(0, [&] {
            QWidget* box = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible())
                    box = widget;
            }
            // Keys need an active box, so being visible is not enough here.
            if (box == nullptr || !QTest::qWaitForWindowActive(box)) {
                PostQuitMessage(0); // no box: end the wait so the test fails rather than hangs
                return;
            }
            for (const Key& key : c.keys) {
                // Asked for again before each key; without a focus widget the key goes to the box
                // itself.
                QWidget* focused = QApplication::focusWidget();
                QTest::keyClick(focused != nullptr ? focused : box, key.first, key.second);
            }
            // Read after the last key, so beeps from all keys of the case are counted.
            beeps = PlatformBeeps() - before;
        });
        EXPECT_EQ(MessageBox(window, "Weiter?", "Frage", c.type), c.expected);
        EXPECT_EQ(beeps, c.beeps);
    }
}

} // namespace
