// The message queue of the GUI thread, and the timers that feed it. Waiting always happens
// inside Qt's event loop, so input, painting and timers go on while the program waits.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <deque>
#include <map>

#include "platform/testhooks.h"
#include "platform/window_internal.h"

namespace
{

// A killed timer keeps its QTimer, stopped: the exchange kills and sets its timer again on
// every tick, and a QTimer made and connected anew each time costs more than the tick itself.
struct Timer {
    QTimer* timer = nullptr;
    bool running = false;
    bool pending = false; // a WM_TIMER of it waits in the queue
    TIMERPROC procedure = nullptr;
};

using TimerKey = std::pair<PlatformWindow*, UINT>;

struct Queue {
    std::deque<MSG> messages;
    bool quit = false;
    int quitCode = 0;
    std::map<TimerKey, Timer> timers;
    UINT nextThreadTimer = 0x7F00;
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

void timerFired(TimerKey key)
{
    auto it = queue().timers.find(key);
    if (it == queue().timers.end() || !it->second.running || it->second.pending)
        return;
    if (key.first != nullptr && platformLive(key.first) == nullptr)
        return;
    it->second.pending = true;
    queue().messages.push_back(MSG{key.first, WM_TIMER, key.second,
                                   reinterpret_cast<LPARAM>(it->second.procedure), now(),
                                   cursorPoint()});
}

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
        entry.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(entry.timer, &QTimer::timeout, [key] { timerFired(key); });
    }
    entry.procedure = procedure;
    entry.running = true;
    // Ten milliseconds at least: a zero period would fire on every pass of the loop.
    UINT period = std::clamp<UINT>(milliseconds, 10, INT_MAX);
    entry.timer->start(static_cast<int>(period));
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
        it->second.timer->stop();
        it->second.running = false;
        it->second.pending = false;
    }
    removeQueued(handle, WM_TIMER, false, id);
    return TRUE;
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
