// SPDX-License-Identifier: MIT
// The message queue of the GUI thread, and the timers that feed it. Waiting always happens
// inside Qt's event loop, so input, painting and timers go on while the program waits.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <map>

#include "platform/testhooks.h"
#include "platform/window_internal.h"

namespace
{

using SteadyClock = std::chrono::steady_clock;

// A killed timer keeps its QTimer, stopped: the exchange kills and sets its timer again on
// every tick, and a QTimer made and connected anew each time costs more than the tick itself.
//
// Each timer keeps its own deadline on the steady clock, to the nanosecond, and its QTimer is
// only ever a single shot towards that deadline. Qt counts whole milliseconds from the moment
// a QTimer is started: a timer set again and again with Qt's own periods would land up to a
// millisecond late on every tick, and the lateness would add up over a run.
struct Timer {
    QTimer* timer = nullptr;
    bool running = false;
    bool pending = false; // a WM_TIMER of it waits in the queue
    TIMERPROC procedure = nullptr;
    UINT period = 0;                  // milliseconds
    SteadyClock::time_point due;      // when the next tick is due
    SteadyClock::time_point sent;     // when the tick that is queued or being handled was due
    SteadyClock::time_point armedFor; // the deadline the QTimer was last started towards
};

using TimerKey = std::pair<PlatformWindow*, UINT>;

// The WM_TIMER being handled, if any: a timer set again inside its own tick keeps its grid.
struct Tick {
    bool active = false;
    TimerKey key{nullptr, 0};
    SteadyClock::time_point due;
};

struct Queue {
    std::deque<MSG> messages;
    bool quit = false;
    int quitCode = 0;
    std::map<TimerKey, Timer> timers;
    UINT nextThreadTimer = 0x7F00;
    Tick tick;
    unsigned long ticksDispatched = 0;
};

Queue& queue()
{
    static Queue* state = new Queue; // never destroyed, like the window registry
    return *state;
}

DWORD now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return static_cast<DWORD>(clock.elapsed());
}

// Where the mouse was last seen. Asking the window system every time would cost a round trip
// to the X server for every message, timer ticks included.
POINT& lastCursor()
{
    static POINT point{0, 0};
    return point;
}

POINT cursorPoint()
{
    return lastCursor();
}

bool isWithin(HWND window, HWND ancestor)
{
    for (PlatformWindow* w = window; w != nullptr; w = w->isChild() ? w->parent : nullptr) {
        if (w == ancestor)
            return true;
    }
    return false;
}

bool matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window != nullptr && !isWithin(message.hwnd, window))
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

void clearPending(const MSG& message)
{
    if (message.message != WM_TIMER)
        return;
    auto it = queue().timers.find(TimerKey{message.hwnd, static_cast<UINT>(message.wParam)});
    if (it != queue().timers.end())
        it->second.pending = false;
}

bool takePaint(MSG* out, HWND window)
{
    for (PlatformWindow* candidate : platformLiveWindows()) {
        bool paints =
            candidate->kind == WindowKind::Class || candidate->control == ControlKind::OwnerDraw;
        // As on the original desktop, a hidden window is painted when it is shown.
        if (!paints || candidate->invalid.isEmpty() || !candidate->widget ||
            !candidate->widget->isVisible())
            continue;
        if (window != nullptr && !isWithin(candidate, window))
            continue;
        *out = MSG{candidate, WM_PAINT, 0, 0, now(), cursorPoint()};
        return true;
    }
    return false;
}

bool isInput(UINT message)
{
    return (message >= WM_KEYDOWN && message <= WM_CHAR) ||
           (message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK);
}

bool takesNoInput(const PlatformWindow* window)
{
    for (; window != nullptr; window = window->isChild() ? window->parent : nullptr) {
        if (window->disabled)
            return true;
    }
    return false;
}

bool take(MSG* out, HWND window, UINT first, UINT last, bool takeQuit)
{
    auto& messages = queue().messages;
    for (auto it = messages.begin(); it != messages.end();) {
        if (it->hwnd != nullptr && platformLive(it->hwnd) == nullptr) {
            it = messages.erase(it);
            continue;
        }
        // Input reaches a window only while it is enabled when the input is taken: a click
        // whose press opened a modal dialog leaves the rest of its clicks behind.
        if (isInput(it->message) && takesNoInput(it->hwnd)) {
            it = messages.erase(it);
            continue;
        }
        if (!matches(*it, window, first, last)) {
            ++it;
            continue;
        }
        *out = *it;
        messages.erase(it);
        clearPending(*out);
        return true;
    }
    if (queue().quit) {
        if (!takeQuit)
            return takePaint(out, window);
        queue().quit = false;
        *out =
            MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue().quitCode), 0, now(), cursorPoint()};
        return true;
    }
    return takePaint(out, window);
}

void removeQueued(PlatformWindow* window, UINT message, bool anyId, WPARAM id)
{
    auto& messages = queue().messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [&](const MSG& m) {
                                      return m.hwnd == window &&
                                             (message == 0 || m.message == message) &&
                                             (anyId || m.wParam == id);
                                  }),
                   messages.end());
}

// The deadline after one that was due: the next on the grid. A tick that came late still
// leaves the following one on the grid (it is then due at once); one that fell behind by a
// whole period or more starts a fresh grid rather than a burst of ticks to catch up.
SteadyClock::time_point nextOnGrid(SteadyClock::time_point due, UINT period,
                                   SteadyClock::time_point now)
{
    auto step = std::chrono::milliseconds(period);
    SteadyClock::time_point next = due + step;
    return next + step <= now ? now + step : next;
}

// Qt's single shot counts whole milliseconds and never fires early: rounded up, it lands
// less than a millisecond after the deadline, and as the deadline itself is kept exactly,
// those fractions never add up.
void arm(Timer& entry)
{
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(entry.due - SteadyClock::now()).count();
    entry.timer->start(static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX)));
    entry.armedFor = entry.due;
}

void timerFired(TimerKey key)
{
    auto it = queue().timers.find(key);
    if (it == queue().timers.end() || !it->second.running)
        return;
    if (key.first != nullptr && platformLive(key.first) == nullptr)
        return;
    Timer& entry = it->second;
    SteadyClock::time_point at = SteadyClock::now();
    if (entry.due > at) { // not yet: wait out the rest
        arm(entry);
        return;
    }
    if (!entry.pending) {
        entry.pending = true;
        entry.sent = entry.due;
        queue().messages.push_back(MSG{key.first, WM_TIMER, key.second,
                                       reinterpret_cast<LPARAM>(entry.procedure), now(),
                                       cursorPoint()});
    }
    // A timer that is not set again goes on ticking on its grid.
    entry.due = nextOnGrid(entry.due, entry.period, at);
    arm(entry);
}

// Notes the tick being handled for the length of its handling; ticks may nest (a modal loop
// inside a tick handles other timers' ticks).
class TickScope
{
  public:
    explicit TickScope(const MSG* message) : outer_(queue().tick)
    {
        ++queue().ticksDispatched;
        TimerKey key{message->hwnd, static_cast<UINT>(message->wParam)};
        auto it = queue().timers.find(key);
        if (it != queue().timers.end())
            queue().tick = Tick{true, key, it->second.sent};
        else
            queue().tick = Tick{};
    }
    // A timer killed in its own tick and not set again stops here; see KillTimer.
    ~TickScope()
    {
        if (queue().tick.active) {
            auto it = queue().timers.find(queue().tick.key);
            if (it != queue().timers.end() && !it->second.running)
                it->second.timer->stop();
        }
        queue().tick = outer_;
    }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

  private:
    Tick outer_;
};

} // namespace

bool platformPeekMessage(MSG* message, bool takeQuit)
{
    return take(message, nullptr, 0, 0, takeQuit);
}

void platformNoteCursor(const QPoint& global)
{
    lastCursor() = POINT{global.x(), global.y()};
}

bool platformQuitPending()
{
    return queue().quit;
}

void platformWaitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void platformFlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void platformForgetWindow(PlatformWindow* window)
{
    removeQueued(window, 0, true, 0);
    auto& timers = queue().timers;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->first.first == window) {
            delete it->second.timer;
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr)
        return 0;
    switch (window->kind) {
    case WindowKind::Class:
        if (window->windowProc != nullptr)
            return window->windowProc(window, message, wParam, lParam);
        return DefWindowProc(window, message, wParam, lParam);
    case WindowKind::Dialog: {
        BOOL handled =
            window->dialogProc ? window->dialogProc(window, message, wParam, lParam) : FALSE;
        if (handled != FALSE || platformLive(handle) == nullptr)
            return handled;
        return platformDefaultDialog(window, message, wParam, lParam);
    }
    case WindowKind::Control: return platformControlProc(window, message, wParam, lParam);
    }
    return 0;
}

BOOL PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handle != nullptr && platformLive(handle) == nullptr)
        return FALSE;
    if (message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(wParam));
        return TRUE;
    }
    queue().messages.push_back(MSG{handle, message, wParam, lParam, now(), cursorPoint()});
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    queue().quit = true;
    queue().quitCode = exitCode;
}

BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last)
{
    platformEnsureApp();
    MSG local{};
    if (message == nullptr)
        message = &local;
    for (;;) {
        platformFlushDeletes();
        if (take(message, window, first, last, true))
            return message->message == WM_QUIT ? FALSE : TRUE;
        platformWaitForEvents();
    }
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessage(const MSG* message)
{
    if (message == nullptr)
        return 0;
    if (message->message == WM_TIMER && message->lParam != 0) {
        TickScope tick(message);
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        procedure(message->hwnd, WM_TIMER, static_cast<UINT>(message->wParam), message->time);
        return 0;
    }
    PlatformWindow* window = platformLive(message->hwnd);
    if (window == nullptr)
        return 0;
    if (message->message == WM_PAINT) {
        platformPaintNow(window);
        return 0;
    }
    if (message->message == WM_TIMER) {
        TickScope tick(message);
        return SendMessage(window, message->message, message->wParam, message->lParam);
    }
    return SendMessage(window, message->message, message->wParam, message->lParam);
}

UINT SetTimer(HWND handle, UINT id, UINT milliseconds, TIMERPROC procedure)
{
    platformEnsureApp();
    if (handle != nullptr && platformLive(handle) == nullptr)
        return 0;
    if (handle == nullptr) {
        auto existing = queue().timers.find(TimerKey{nullptr, id});
        if (existing == queue().timers.end() || !existing->second.running)
            id = ++queue().nextThreadTimer;
    }
    TimerKey key{handle, id};
    Timer& entry = queue().timers[key];
    if (entry.timer == nullptr) {
        entry.timer = new QTimer;
        entry.timer->setSingleShot(true);
        entry.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(entry.timer, &QTimer::timeout, [key] { timerFired(key); });
    }
    // Ten milliseconds at least: a zero period would fire on every pass of the loop.
    UINT period = std::clamp<UINT>(milliseconds, 10, INT_MAX);
    // Killed and set again with the same period inside its own tick, as the exchange does on
    // every tick, a timer keeps its grid: its next tick is due one period after the one being
    // handled, however long the handling took. Set from anywhere else it starts afresh.
    const Tick& tick = queue().tick;
    SteadyClock::time_point at = SteadyClock::now();
    bool ownTick = tick.active && tick.key == key && entry.period == period;
    entry.due = ownTick ? nextOnGrid(tick.due, period, at) : at + std::chrono::milliseconds(period);
    entry.procedure = procedure;
    entry.period = period;
    entry.running = true;
    if (!entry.timer->isActive() || entry.armedFor != entry.due)
        arm(entry);
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND handle, UINT id)
{
    auto it = queue().timers.find(TimerKey{handle, id});
    if (it == queue().timers.end() || !it->second.running)
        return FALSE;
    if (handle == nullptr) {
        // A thread timer's id is not used again.
        delete it->second.timer;
        queue().timers.erase(it);
    } else {
        // Killed inside its own tick, the QTimer is left towards the next tick until the tick
        // ends: the exchange sets it again at once, and leaving it saves a stop and a start of
        // Qt's timer on every tick. A killed timer's QTimer fires into nothing meanwhile.
        const Tick& tick = queue().tick;
        if (!(tick.active && tick.key == it->first))
            it->second.timer->stop();
        it->second.running = false;
        it->second.pending = false;
    }
    removeQueued(handle, WM_TIMER, false, id);
    return TRUE;
}

DWORD GetTickCount()
{
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(SteadyClock::now().time_since_epoch()).count());
}

unsigned long PlatformTimerTicks()
{
    return queue().ticksDispatched;
}

std::chrono::steady_clock::time_point PlatformTickDue()
{
    return queue().tick.active ? queue().tick.due : SteadyClock::time_point{};
}

void PlatformProcessEvents(int milliseconds)
{
    platformEnsureApp();
    milliseconds = std::max(milliseconds, 0);
    QElapsedTimer clock;
    clock.start();
    bool due = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, [&due] { due = true; });
    deadline.start(milliseconds);
    for (;;) {
        platformFlushDeletes();
        MSG message;
        if (take(&message, nullptr, 0, 0, false)) {
            DispatchMessage(&message);
            // A queue that never runs dry still ends the wait on time.
            if (clock.elapsed() > milliseconds)
                break;
            continue;
        }
        if (due)
            break;
        platformWaitForEvents();
    }
}
