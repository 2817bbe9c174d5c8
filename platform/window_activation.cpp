// SPDX-License-Identifier: MIT
// Activation of top-level windows. A window that a modal dialog or message box keeps disabled
// takes no input, so activation that reaches it (a click on it, a box closing, the window
// manager's choice) goes on to the popup that the user can answer: the enabled one of its
// popups that was active last.
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "platform/window_internal.h"

namespace
{

struct Popup {
    QPointer<QWidget> widget;
    PlatformWindow* owner = nullptr;
    unsigned long long activeAt = 0; // when it was last activated; later is larger
};

std::vector<Popup>& popups()
{
    static auto* list = new std::vector<Popup>;
    return *list;
}

unsigned long long nextTick()
{
    static unsigned long long tick = 0;
    return ++tick;
}

void forgetGone()
{
    auto& list = popups();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Popup& p) { return !p.widget; }),
               list.end());
}

// Whether the window owns the popup's owner, or is it: owners are followed up through the
// dialogs that own other popups.
bool ownedThrough(const PlatformWindow* window, PlatformWindow* owner)
{
    for (int depth = 0; owner != nullptr && depth < 64; ++depth) {
        owner = platformTopLevel(platformLive(owner));
        if (owner == window)
            return true;
        owner = owner != nullptr ? owner->parent : nullptr;
    }
    return false;
}

bool canTakeActivation(const Popup& popup)
{
    QWidget* widget = popup.widget.data();
    if (widget == nullptr || !widget->isVisible() || !widget->isEnabled())
        return false;
    // A dialog that has ended is on its way out.
    PlatformWindow* window = platformWindowOf(widget);
    return window == nullptr || (window->alive && !window->ended);
}

void activateWidget(QWidget* widget)
{
    if (PlatformWindow* window = platformWindowOf(widget)) {
        platformActivate(window);
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        widget->raise();
    widget->activateWindow();
}

// Notes the activation of the popups it is installed on.
class ActivationWatcher : public QObject
{
  public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange && object->isWidgetType())
            platformActivationChanged(static_cast<QWidget*>(object));
        return false;
    }
};

ActivationWatcher* watcher()
{
    static auto* object = new ActivationWatcher;
    return object;
}

} // namespace

void platformNotePopup(QWidget* popup, PlatformWindow* owner)
{
    if (popup == nullptr)
        return;
    forgetGone();
    auto& list = popups();
    auto known = std::find_if(list.begin(), list.end(),
                              [popup](const Popup& p) { return p.widget == popup; });
    // A popup shown counts as the one active last, whether or not the window system has
    // activated it yet.
    if (known != list.end()) {
        known->owner = owner;
        known->activeAt = nextTick();
        return;
    }
    list.push_back(Popup{popup, owner, nextTick()});
    popup->installEventFilter(watcher());
}

QWidget* platformActivationTarget(PlatformWindow* window)
{
    PlatformWindow* top = platformTopLevel(platformLive(window));
    if (top == nullptr || !top->disabled)
        return nullptr;
    forgetGone();
    const Popup* best = nullptr;
    for (const Popup& popup : popups()) {
        if (!canTakeActivation(popup) || !ownedThrough(top, popup.owner))
            continue;
        if (best == nullptr || popup.activeAt > best->activeAt)
            best = &popup;
    }
    return best != nullptr ? best->widget.data() : nullptr;
}

void platformActivationChanged(QWidget* top)
{
    if (top == nullptr || !top->isActiveWindow())
        return;
    for (Popup& popup : popups()) {
        if (popup.widget == top)
            popup.activeAt = nextTick();
    }
    PlatformWindow* window = platformWindowOf(top);
    if (window != nullptr && window->alive)
        platformAccessibleActivated(window);
    if (window == nullptr || !window->alive || !window->disabled)
        return;
    // Not from inside the window system's own activation change.
    QPointer<QWidget> target = platformActivationTarget(window);
    if (!target)
        return;
    QTimer::singleShot(0, target.data(), [target] {
        if (target && target->isVisible() && target->isEnabled() && !target->isActiveWindow())
            activateWidget(target.data());
    });
}
