// SPDX-License-Identifier: MIT
// Assistive technology: what Qt's own accessibility interfaces cannot know of our windows.
// The dialog's labels as the template places them (names, labelled-by and label-for), the
// descriptions and radio groups, the hidden decorations; the buttons and texts a class window
// paints itself; owner-drawn pictures and progress bars; the one-item list boxes as spin
// boxes; and the announcements, as notifications. Everything else (push buttons, check boxes,
// edits, statics, combo boxes) is described by Qt as it stands, with the static or group box
// that names it as its buddy.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "platform/accessible.h"
#include "platform/dialog_lists.h"
#include "platform/group_box.h"
#include "platform/menu.h"
#include "platform/window_internal.h"

namespace
{

// The place of a radio button in its group, as the reader says it.
const char GroupPositionFormat[] = "%1 von %2";

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

QRect globalRect(const QWidget* widget, const QRect& local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

QWidget* clientOf(const PlatformWindow* window)
{
    return window->alive ? window->widget.data() : nullptr;
}

QAccessibleInterface* interfaceOf(const PlatformWindow* window)
{
    return window && window->alive && window->widget
               ? QAccessible::queryAccessibleInterface(window->widget.data())
               : nullptr;
}

// ---------------------------------------------------------------------------------------
// Labels, descriptions and groups of a dialog's controls

// A label's text as a name: on one line, without its mnemonic and the closing colon.
QString nameFromLabel(const QString& text)
{
    QString name = platformWithoutMnemonic(text).simplified();
    while (name.endsWith(u':') || name.endsWith(u' '))
        name.chop(1);
    return name;
}

QString labelText(const PlatformWindow* label)
{
    if (label->control == ControlKind::GroupBox)
        return nameFromLabel(platformGroupBoxTitle(label->widget.data()));
    return nameFromLabel(platformToQt(label->text));
}

// Controls that show a text of their own are named by it.
bool showsOwnText(const PlatformWindow* control)
{
    switch (control->control) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
    case ControlKind::Static:
    case ControlKind::Frame: return true;
    default: return false;
    }
}

bool hidden(const PlatformWindow* control)
{
    return control->control == ControlKind::Frame ||
           (control->control == ControlKind::Static && control->text.empty());
}

bool onRowOf(const QRect& row, const QRect& other)
{
    const int middle = other.center().y();
    return middle >= row.top() && middle <= row.bottom();
}

// The smallest group box around the control.
PlatformWindow* groupAround(const PlatformWindow* control)
{
    const QRect at = control->widget->geometry();
    PlatformWindow* group = nullptr;
    int groupArea = INT_MAX;
    for (PlatformWindow* other : control->parent->children) {
        if (other == control || !other->alive || !other->widget ||
            other->control != ControlKind::GroupBox)
            continue;
        const QRect r = other->widget->geometry();
        if (r.contains(at) && r.width() * r.height() < groupArea) {
            group = other;
            groupArea = r.width() * r.height();
        }
    }
    return group;
}

// The static text that ends to the control's left on its row, else one just above it, else
// the title of the smallest group box around it. A radio button is named by its own text and
// labelled by its group box only.
PlatformWindow* labelFor(const PlatformWindow* control)
{
    PlatformWindow* group = groupAround(control);
    if (group != nullptr && labelText(group).isEmpty())
        group = nullptr;
    if (control->control == ControlKind::RadioButton)
        return group;
    if (showsOwnText(control))
        return nullptr;
    const QRect at = control->widget->geometry();
    PlatformWindow* left = nullptr;
    PlatformWindow* above = nullptr;
    int leftGap = INT_MAX, aboveGap = INT_MAX;
    for (PlatformWindow* other : control->parent->children) {
        if (other == control || !other->alive || !other->widget || other->text.empty() ||
            other->control != ControlKind::Static)
            continue;
        const QRect r = other->widget->geometry();
        const bool overlapping = r.left() <= at.right() && r.right() >= at.left();
        if (onRowOf(at, r) && r.right() <= at.left() + 1 && at.left() - r.right() < leftGap) {
            left = other;
            leftGap = at.left() - r.right();
        } else if (overlapping && r.bottom() <= at.top() + 1 &&
                   at.top() - r.bottom() <= r.height() && at.top() - r.bottom() < aboveGap) {
            above = other;
            aboveGap = at.top() - r.bottom();
        }
    }
    if (left != nullptr)
        return left;
    return above != nullptr ? above : group;
}

bool labelsSomething(const PlatformWindow* label)
{
    for (const PlatformWindow* other : label->parent->children)
        if (other->alive && other->label == label && !other->namedByProgram)
            return true;
    return false;
}

// The static text that explains a control: the one beside it to its right on its row, with
// no other control between, that labels nothing itself. Several texts beside a control are a
// text of their own, not its explanation.
PlatformWindow* describerOf(const PlatformWindow* control)
{
    if (control->control == ControlKind::Static || control->control == ControlKind::Frame ||
        control->control == ControlKind::GroupBox)
        return nullptr;
    const QRect at = control->widget->geometry();
    PlatformWindow* nearest = nullptr;
    int gap = INT_MAX;
    int texts = 0;
    for (PlatformWindow* other : control->parent->children) {
        if (other == control || !other->alive || !other->widget || hidden(other) ||
            other->control == ControlKind::GroupBox)
            continue;
        const QRect r = other->widget->geometry();
        if (!onRowOf(at, r) || r.left() + 1 < at.right())
            continue;
        if (other->control == ControlKind::Static)
            ++texts;
        if (r.left() - at.right() < gap) {
            nearest = other;
            gap = r.left() - at.right();
        }
    }
    if (texts != 1 || nearest == nullptr || nearest->control != ControlKind::Static ||
        labelsSomething(nearest))
        return nullptr;
    return nearest;
}

// "2 von 3" for the radio buttons of one group (a run from a control that starts a group).
void placeRadioButtons(PlatformWindow* dialog)
{
    std::vector<PlatformWindow*> run;
    auto describe = [&run] {
        for (std::size_t i = 0; i < run.size(); ++i)
            run[i]->widget->setAccessibleDescription(
                QString::fromUtf8(GroupPositionFormat).arg(i + 1).arg(run.size()));
        run.clear();
    };
    for (PlatformWindow* control : dialog->children) {
        if (platformStartsGroup(control))
            describe();
        if (control->control == ControlKind::RadioButton && control->widget)
            run.push_back(control);
    }
    describe();
}

Relations relationsOf(const PlatformWindow* control, QAccessible::Relation match)
{
    Relations relations;
    if ((match & QAccessible::Label) && control->label != nullptr && !control->namedByProgram)
        if (QAccessibleInterface* label = interfaceOf(control->label))
            relations.append({label, QAccessible::Label});
    if ((match & QAccessible::Labelled) && control->parent != nullptr) {
        for (const PlatformWindow* other : control->parent->children) {
            if (other->alive && other->label == control && !other->namedByProgram)
                if (QAccessibleInterface* labelled = interfaceOf(other))
                    relations.append({labelled, QAccessible::Labelled});
        }
    }
    return relations;
}

// A control of Qt's own reads its label from its buddy, so a label names one control this
// way: the first it labels. A static whose mnemonic gave it a buddy keeps it.
void setBuddy(PlatformWindow* control)
{
    const PlatformWindow* label = control->label;
    auto* shown = label ? qobject_cast<QLabel*>(label->widget.data()) : nullptr;
    if (shown == nullptr)
        return;
    const bool byMnemonic =
        label->control == ControlKind::Static && platformToQt(label->text).contains(u'&');
    if (!control->namedByProgram && shown->buddy() == nullptr)
        shown->setBuddy(control->widget.data());
    else if (control->namedByProgram && !byMnemonic && shown->buddy() == control->widget.data())
        shown->setBuddy(nullptr);
}

// ---------------------------------------------------------------------------------------
// Regions a class window paints itself: buttons and texts

struct Region {
    int id = 0;
    bool button = true; // else a text
    QRect rect;         // client coordinates
    UINT state = 0;
    QString text;
    QAccessible::Id accessible = 0; // its interface, once one was asked for
};

// Window records are never freed, so a record's address names one window for the whole run.
std::map<const PlatformWindow*, std::vector<Region>>& regionsOf()
{
    static auto* regions = new std::map<const PlatformWindow*, std::vector<Region>>;
    return *regions;
}

const std::vector<Region>& regionsOf(const PlatformWindow* window)
{
    static const std::vector<Region> none;
    auto found = regionsOf().find(window);
    return found == regionsOf().end() ? none : found->second;
}

Region* findRegion(const PlatformWindow* window, int id, bool button)
{
    auto found = regionsOf().find(window);
    if (found == regionsOf().end())
        return nullptr;
    for (Region& region : found->second)
        if (region.id == id && region.button == button)
            return &region;
    return nullptr;
}

void forgetRegions(const PlatformWindow* window)
{
    auto found = regionsOf().find(window);
    if (found == regionsOf().end())
        return;
    for (const Region& region : found->second)
        if (region.accessible != 0)
            QAccessible::deleteAccessibleInterface(region.accessible);
    regionsOf().erase(found);
}

// The region's index among the window's buttons or texts: children go texts first.
std::vector<const Region*> childRegions(const PlatformWindow* window)
{
    std::vector<const Region*> ordered;
    for (bool button : {false, true})
        for (const Region& region : regionsOf(window))
            if (region.button == button)
                ordered.push_back(&region);
    return ordered;
}

// The client area's name: its texts, in the order of their ids.
QString clientName(const PlatformWindow* window)
{
    std::vector<const Region*> texts;
    for (const Region& region : regionsOf(window))
        if (!region.button && !region.text.isEmpty())
            texts.push_back(&region);
    std::sort(texts.begin(), texts.end(),
              [](const Region* a, const Region* b) { return a->id < b->id; });
    QStringList parts;
    for (const Region* region : texts)
        parts.push_back(region->text);
    return parts.join(QStringLiteral(", "));
}

Region* regionForUpdate(PlatformWindow* window, int id, bool button)
{
    Region* region = findRegion(window, id, button);
    if (region != nullptr)
        return region;
    if (regionsOf().count(window) == 0)
        QObject::connect(window->widget.data(), &QObject::destroyed, qApp,
                         [window] { forgetRegions(window); });
    Region added;
    added.id = id;
    added.button = button;
    regionsOf()[window].push_back(added);
    return &regionsOf()[window].back();
}

void removeRegion(PlatformWindow* window, Region* region)
{
    if (region->accessible != 0)
        QAccessible::deleteAccessibleInterface(region->accessible);
    std::vector<Region>& all = regionsOf()[window];
    all.erase(all.begin() + (region - all.data()));
}

// An accessible object without children of its own: a painted region, an announcement.
class LeafInterface : public QAccessibleInterface
{
  public:
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
};

// One button or text a class window paints itself.
class RegionInterface : public LeafInterface, public QAccessibleActionInterface
{
  public:
    RegionInterface(PlatformWindow* window, int id, bool button)
        : window_(window), id_(id), button_(button)
    {
    }

    bool isValid() const override { return region() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QWidget* client = clientOf(window_);
        return client ? client->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        QWidget* client = clientOf(window_);
        return client ? QAccessible::queryAccessibleInterface(client) : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        const Region* shown = region();
        if (kind != QAccessible::Name || shown == nullptr)
            return QString();
        if (!button_)
            return shown->text;
        char text[256];
        if (GetMenuString(GetMenu(window_), static_cast<UINT>(id_), text, sizeof text,
                          MF_BYCOMMAND) == 0)
            return QString();
        return platformWithoutMnemonic(platformToQt(text));
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const Region* shown = region();
        QWidget* client = clientOf(window_);
        return shown && client ? globalRect(client, shown->rect) : QRect();
    }
    QAccessible::Role role() const override
    {
        if (button_)
            return QAccessible::Button;
        const Region* shown = region();
        return shown && (shown->state & TR_STATUS) ? QAccessible::StatusBar
                                                   : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const Region* shown = region();
        QWidget* client = clientOf(window_);
        if (shown == nullptr || client == nullptr) {
            state.invalid = true;
            return state;
        }
        state.invisible = !client->isVisible();
        if (button_) {
            state.pressed = (shown->state & HR_PRESSED) != 0;
            state.disabled = !pressable();
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface && button_
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }
    QStringList actionNames() const override
    {
        return pressable() ? QStringList{pressAction()} : QStringList();
    }
    // Posted, as a menu command is: the command may run a modal dialog, and the assistive
    // technology waits for this call to return.
    void doAction(const QString& name) override
    {
        if (name == pressAction() && pressable())
            PostMessage(window_, WM_COMMAND, static_cast<WPARAM>(id_), 0);
    }
    QStringList keyBindingsForAction(const QString&) const override { return QStringList(); }

  private:
    const Region* region() const
    {
        return platformLive(window_) != nullptr ? findRegion(window_, id_, button_) : nullptr;
    }
    // As a click: not while the window is disabled by a modal dialog, nor while it is hidden.
    bool pressable() const
    {
        QWidget* client = clientOf(window_);
        return button_ && region() != nullptr && !window_->disabled && client &&
               client->isVisible();
    }

    PlatformWindow* window_;
    int id_;
    bool button_;
};

QAccessibleInterface* regionInterface(PlatformWindow* window, const Region* shown)
{
    auto* region = const_cast<Region*>(shown);
    if (region->accessible == 0)
        region->accessible = QAccessible::registerAccessibleInterface(
            new RegionInterface(window, region->id, region->button));
    return QAccessible::accessibleInterface(region->accessible);
}

// ---------------------------------------------------------------------------------------
// Announcements: one notification of the application, said anew for each; what a window has
// to say waits for it to be active.

struct Announcer {
    QString shown;       // what it said last
    QStringList pending; // to be said after the message being handled
};

std::map<const PlatformWindow*, Announcer>& announcers()
{
    static auto* all = new std::map<const PlatformWindow*, Announcer>;
    return *all;
}

// A notification of the application itself, not of one of its windows, so that the reader
// says it without the window's name before it. Each announcement is a notification of its
// own, with its own text: a reader that lags behind reads each as it was said, not the newest
// text for all of them. The tree shows the latest; the few before it stay to be read.
class NotificationInterface : public LeafInterface
{
  public:
    explicit NotificationInterface(const QString& text) : text_(text) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(qApp);
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? text_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return QRect(); }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return QAccessible::State(); }

  private:
    QString text_;
};

// The notifications said last, the latest at the end.
constexpr std::size_t KeptNotifications = 8;

std::vector<QAccessible::Id>& notifications()
{
    static auto* kept = new std::vector<QAccessible::Id>;
    return *kept;
}

QAccessibleInterface* shownNotification()
{
    return notifications().empty() ? nullptr
                                   : QAccessible::accessibleInterface(notifications().back());
}

// The application, with the notification as its last child once it has said something.
class ApplicationInterface : public QAccessibleApplication
{
  public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + (shownNotification() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        return index == windows ? shownNotification() : QAccessibleApplication::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child != nullptr && child == shownNotification())
            return QAccessibleApplication::childCount();
        return QAccessibleApplication::indexOfChild(child);
    }
};

// The window whose announcement it is: its dialog or top-level window.
PlatformWindow* announcingWindow(PlatformWindow* window)
{
    while (window != nullptr && window->kind == WindowKind::Control)
        window = window->parent;
    return window;
}

void flush(PlatformWindow* window);

void scheduleFlush(PlatformWindow* window)
{
    QTimer::singleShot(0, qApp, [window] { flush(window); });
}

void announceTo(PlatformWindow* target, const QStringList& texts);

// A window that is gone hands what it had still to say to its owner.
void forgetAnnouncer(PlatformWindow* window)
{
    auto found = announcers().find(window);
    if (found == announcers().end())
        return;
    const QStringList pending = found->second.pending;
    announcers().erase(found);
    if (!pending.isEmpty())
        announceTo(announcingWindow(window->parent), pending);
}

Announcer& announcerOf(PlatformWindow* window)
{
    auto found = announcers().find(window);
    if (found != announcers().end())
        return found->second;
    QObject::connect(window->widget.data(), &QObject::destroyed, qApp,
                     [window] { forgetAnnouncer(window); });
    return announcers()[window];
}

bool activeNow(const PlatformWindow* window)
{
    QWidget* top = platformTopWidget(window);
    return top != nullptr && top->isVisible() && top->isActiveWindow();
}

void announceTo(PlatformWindow* target, const QStringList& texts)
{
    if (target == nullptr || platformLive(target) == nullptr || !target->widget)
        return;
    Announcer& announcer = announcerOf(target);
    const bool idle = announcer.pending.isEmpty();
    for (const QString& text : texts) {
        if (text.isEmpty() || announcer.pending.contains(text) ||
            (announcer.pending.isEmpty() && announcer.shown == text))
            continue;
        announcer.pending.push_back(text);
    }
    if (idle && !announcer.pending.isEmpty())
        scheduleFlush(target);
}

// Nothing is kept or scheduled while no assistive technology listens.
void announce(PlatformWindow* window, const QString& text)
{
    if (QAccessible::isActive())
        announceTo(announcingWindow(window), QStringList{text});
}

// Says what is pending, once, as one text: the notification shows itself anew. Said once the
// window is active: what the reader says on activation would cut it off.
void flush(PlatformWindow* window)
{
    auto found = announcers().find(window);
    if (found == announcers().end() || found->second.pending.isEmpty() ||
        platformLive(window) == nullptr || !activeNow(window))
        return;
    Announcer& announcer = found->second;
    announcer.shown = announcer.pending.join(u'\n');
    announcer.pending.clear();
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* before = shownNotification();
    auto* shown = new NotificationInterface(announcer.shown);
    notifications().push_back(QAccessible::registerAccessibleInterface(shown));
    if (before != nullptr) {
        QAccessibleEvent replaced(before, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&replaced);
    }
    QAccessibleEvent created(shown, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
    QAccessibleEvent showing(shown, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&showing);
    if (notifications().size() > KeptNotifications) {
        QAccessible::deleteAccessibleInterface(notifications().front());
        notifications().erase(notifications().begin());
    }
}

// A text as the reader should hear it: lines as lines.
QString spoken(const std::string& text)
{
    QString shown = platformToQt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown.trimmed();
}

// ---------------------------------------------------------------------------------------
// The interfaces

// A dialog: its controls, but the hidden ones.
class DialogInterface : public QAccessibleWidget
{
  public:
    DialogInterface(QWidget* widget, PlatformWindow* dialog)
        : QAccessibleWidget(widget, QAccessible::Dialog), dialog_(dialog)
    {
    }

    int childCount() const override { return static_cast<int>(shown().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessibleInterface*> children = shown();
        if (index >= 0 && index < static_cast<int>(children.size()))
            return children[static_cast<std::size_t>(index)];
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessibleInterface*> children = shown();
        auto at = std::find(children.begin(), children.end(), child);
        return at != children.end() ? static_cast<int>(at - children.begin()) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QAccessibleInterface* child : shown())
            if (child->rect().contains(x, y))
                return child;
        return nullptr;
    }

  private:
    // In the template's order, which is the tab order: the frame lowers its group boxes.
    std::vector<QAccessibleInterface*> shown() const
    {
        std::vector<QAccessibleInterface*> children;
        for (const PlatformWindow* control : dialog_->children) {
            if (!control->alive || !control->widget || hidden(control) ||
                control->widget->parentWidget() != widget())
                continue;
            if (QAccessibleInterface* child = interfaceOf(control))
                children.push_back(child);
        }
        return children;
    }

    PlatformWindow* dialog_;
};

// A class window's client area, with the texts and the buttons it paints as its last
// children; named by its texts.
class ClientInterface : public QAccessibleWidget
{
  public:
    ClientInterface(QWidget* widget, PlatformWindow* window)
        : QAccessibleWidget(widget, QAccessible::Client), window_(window)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return clientName(window_);
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + static_cast<int>(regionsOf(window_).size());
    }

    QAccessibleInterface* child(int index) const override
    {
        int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        index -= widgets;
        const std::vector<const Region*> regions = childRegions(window_);
        if (index < 0 || index >= static_cast<int>(regions.size()))
            return nullptr;
        return regionInterface(window_, regions[static_cast<std::size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        int index = QAccessibleWidget::childCount();
        for (const Region* region : childRegions(window_)) {
            if (region->accessible != 0 &&
                QAccessible::accessibleInterface(region->accessible) == child)
                return index;
            ++index;
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        const std::vector<const Region*> regions = childRegions(window_);
        // The buttons lie over the texts.
        for (auto region = regions.rbegin(); region != regions.rend(); ++region)
            if ((*region)->rect.contains(at))
                return regionInterface(window_, *region);
        return QAccessibleWidget::childAt(x, y);
    }

  private:
    PlatformWindow* window_;
};

// An owner-drawn button: a progress bar once the program gives it a value, a picture once it
// gives it a name, a button otherwise.
class OwnerDrawInterface : public QAccessibleWidget, public QAccessibleValueInterface
{
  public:
    OwnerDrawInterface(QWidget* widget, PlatformWindow* control)
        : QAccessibleWidget(widget, QAccessible::Button), control_(control)
    {
    }

    QAccessible::Role role() const override
    {
        if (isProgress())
            return QAccessible::ProgressBar;
        return widget()->accessibleName().isEmpty() ? QAccessible::Button : QAccessible::Graphic;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            QString name = widget()->accessibleName();
            return name.isEmpty() && control_->label ? labelText(control_->label) : name;
        }
        if (isProgress() && !control_->progressMeaning.isEmpty() &&
            (kind == QAccessible::Value || kind == QAccessible::Description))
            return control_->progressMeaning;
        if (kind == QAccessible::Value && isProgress())
            return QString::number(value());
        return QAccessibleWidget::text(kind);
    }

    Relations relations(QAccessible::Relation match) const override
    {
        return relationsOf(control_, match);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (auto* button = qobject_cast<QAbstractButton*>(widget()))
            state.pressed = button->isDown();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && isProgress())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (!isProgress() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && !isProgress() && widget()->isEnabled()) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                button->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QVariant currentValue() const override { return value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override
    {
        return isProgress() ? QVariant(control_->progressMaximum) : QVariant();
    }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    bool isProgress() const { return control_->progressMaximum >= 0; }
    int value() const { return control_->progressValue; }

    PlatformWindow* control_;
};

// A radio button. The dialog keeps its group exclusive itself, and Qt reads a button that
// is not auto-exclusive as a check box.
class RadioInterface : public QAccessibleWidget
{
  public:
    RadioInterface(QWidget* widget, PlatformWindow* control)
        : QAccessibleWidget(widget, QAccessible::RadioButton), control_(control)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return platformWithoutMnemonic(button()->text());
        return QAccessibleWidget::text(kind);
    }

    Relations relations(QAccessible::Relation match) const override
    {
        return relationsOf(control_, match);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    PlatformWindow* control_;
};

// A group box: a group of the controls it labels, or a text when it labels none.
class GroupInterface : public QAccessibleWidget
{
  public:
    GroupInterface(QWidget* widget, PlatformWindow* control)
        : QAccessibleWidget(widget, QAccessible::Grouping), control_(control)
    {
    }

    QAccessible::Role role() const override
    {
        return labelsSomething(control_) ? QAccessible::Grouping : QAccessible::StaticText;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return platformWithoutMnemonic(platformGroupBoxTitle(widget()));
        return QAccessibleWidget::text(kind);
    }
    Relations relations(QAccessible::Relation match) const override
    {
        return relationsOf(control_, match);
    }
    QStringList actionNames() const override { return QStringList(); }

  private:
    PlatformWindow* control_;
};

// A list box one item high, as the user meets it: a spin box whose value is the text in
// view, stepped through with the arrow keys.
class SpinListInterface : public QAccessibleWidget,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface
{
  public:
    SpinListInterface(QWidget* widget, PlatformWindow* control)
        : QAccessibleWidget(widget, QAccessible::SpinBox), control_(control)
    {
        // Scrolling changes what is in view; a screen reader hears of it as a new value.
        if (auto* bar = widget->findChild<QScrollBar*>()) {
            QObject::connect(bar, &QScrollBar::valueChanged, widget, [widget](int value) {
                if (!QAccessible::isActive())
                    return;
                QAccessibleValueChangeEvent event(widget, value);
                QAccessible::updateAccessibility(&event);
            });
        }
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return inView();
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty() && control_->label)
            return labelText(control_->label);
        return QAccessibleWidget::text(kind);
    }
    Relations relations(QAccessible::Relation match) const override
    {
        return relationsOf(control_, match);
    }
    // The list shows its item, not its scroll bar.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value: the index in view, as the arrow keys step it.
    QVariant currentValue() const override { return static_cast<int>(ask(LB_GETTOPINDEX)); }
    void setCurrentValue(const QVariant& value) override
    {
        SendMessage(control_, LB_SETTOPINDEX, static_cast<WPARAM>(value.toInt()), 0);
    }
    QVariant maximumValue() const override
    {
        return std::max(0, static_cast<int>(ask(LB_GETCOUNT)) - 1);
    }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    // The text: the item in view, read only.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString shown = inView();
        start = std::clamp(start, 0, static_cast<int>(shown.size()));
        end = end < 0 ? static_cast<int>(shown.size())
                      : std::clamp(end, start, static_cast<int>(shown.size()));
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(inView().size()); }
    QRect characterRect(int offset) const override
    {
        const QString shown = inView();
        if (offset < 0 || offset >= shown.size())
            return QRect();
        const QFontMetrics metrics(widget()->font());
        const QRect area = widget()->contentsRect();
        const int x = area.left() + 2 + metrics.horizontalAdvance(shown.left(offset));
        const QRect local(x, area.top(), metrics.horizontalAdvance(shown.at(offset)),
                          area.height());
        return globalRect(widget(), local);
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        for (int i = 0; i < characterCount(); ++i)
            if (characterRect(i).contains(point))
                return i;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

  private:
    LRESULT ask(UINT message) const
    {
        LRESULT result = 0;
        platformListControlMessage(control_, message, 0, 0, &result);
        return result;
    }
    QString inView() const
    {
        QString shown;
        bool chosen = false;
        platformListItemInView(control_, &shown, &chosen);
        return shown;
    }

    PlatformWindow* control_;
};

QAccessibleInterface* accessibleFactory(const QString&, QObject* object)
{
    if (object == qApp)
        return new ApplicationInterface;
    auto* widget = qobject_cast<QWidget*>(object);
    PlatformWindow* window = widget ? platformWindowOf(widget) : nullptr;
    if (window == nullptr || !window->alive)
        return nullptr;
    if (widget == window->frame.data())
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (widget != window->widget.data())
        return nullptr; // a part of a control (a list's scroll bar, a combo box's field)
    switch (window->kind) {
    case WindowKind::Dialog: return new DialogInterface(widget, window);
    case WindowKind::Class: return new ClientInterface(widget, window);
    case WindowKind::Control: break;
    }
    switch (window->control) {
    case ControlKind::OwnerDraw: return new OwnerDrawInterface(widget, window);
    case ControlKind::RadioButton: return new RadioInterface(widget, window);
    case ControlKind::GroupBox: return new GroupInterface(widget, window);
    case ControlKind::Frame: return new QAccessibleWidget(widget, QAccessible::Border);
    case ControlKind::Generic: {
        QString shown;
        bool chosen = false;
        if (platformListItemInView(window, &shown, &chosen))
            return new SpinListInterface(widget, window);
        return nullptr; // a combo box: Qt's own
    }
    default: return nullptr;
    }
}

} // namespace

void platformInstallAccessibility()
{
    QAccessible::installFactory(accessibleFactory);
}

void platformLabelControls(PlatformWindow* dialog)
{
    std::vector<PlatformWindow*> controls;
    for (PlatformWindow* control : dialog->children)
        if (control->alive && control->widget)
            controls.push_back(control);
    for (PlatformWindow* control : controls)
        control->label = labelFor(control);
    // Qt's own interfaces of the fields read their names from here, and their labels from
    // their buddies; the program may still name a field itself afterwards.
    for (PlatformWindow* control : controls) {
        setBuddy(control);
        const bool ownName = control->control == ControlKind::OwnerDraw ||
                             control->control == ControlKind::RadioButton;
        if (control->label != nullptr && !ownName && control->widget->accessibleName().isEmpty())
            control->widget->setAccessibleName(labelText(control->label));
    }
    for (PlatformWindow* control : controls) {
        if (PlatformWindow* describer = describerOf(control);
            describer != nullptr && control->widget->accessibleDescription().isEmpty())
            control->widget->setAccessibleDescription(nameFromLabel(platformToQt(describer->text)));
    }
    placeRadioButtons(dialog);
}

void platformAccessibleActivated(PlatformWindow* window)
{
    auto found = announcers().find(window);
    if (found != announcers().end() && !found->second.pending.isEmpty())
        scheduleFlush(window);
}

void platformAccessibleTextChanged(PlatformWindow* control)
{
    if (control->announcesText) {
        announce(control, spoken(control->text));
        return;
    }
    // Qt tells of the new name, but the reader is not sure to say it.
    const bool named = control->control == ControlKind::PushButton ||
                       control->control == ControlKind::CheckBox ||
                       control->control == ControlKind::RadioButton;
    if (named && control->widget && control->widget->hasFocus())
        announce(control, platformWithoutMnemonic(spoken(control->text)));
}

BOOL PlatformSetAccessibleName(HWND handle, LPCSTR name)
{
    PlatformWindow* control = platformLive(handle);
    if (control == nullptr || !control->widget)
        return FALSE;
    const QString named = platformToQt(name ? name : "");
    control->namedByProgram = !named.isEmpty();
    setBuddy(control);
    if (control->widget->accessibleName() != named)
        control->widget->setAccessibleName(named);
    return TRUE;
}

BOOL PlatformSetProgressValue(HWND handle, int value, int maximum)
{
    PlatformWindow* control = platformLive(handle);
    if (control == nullptr || !control->widget)
        return FALSE;
    maximum = std::max(maximum, 0);
    value = std::clamp(value, 0, maximum);
    // Set on every draw of the gauge; the screen reader hears of changes only.
    const bool changed = control->progressValue != value || control->progressMaximum != maximum;
    control->progressValue = value;
    control->progressMaximum = maximum;
    if (changed && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(control->widget.data(), value);
        QAccessible::updateAccessibility(&event);
    }
    return TRUE;
}

BOOL PlatformSetProgressMeaning(HWND handle, LPCSTR text)
{
    PlatformWindow* control = platformLive(handle);
    if (control == nullptr || !control->widget)
        return FALSE;
    const QString meaning = platformToQt(text ? text : "");
    if (meaning == control->progressMeaning)
        return TRUE;
    control->progressMeaning = meaning;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(control->widget.data(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    return TRUE;
}

BOOL PlatformSetHotRegion(HWND handle, int id, const RECT* rect, UINT state)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->kind != WindowKind::Class || !window->widget)
        return FALSE;
    if (rect == nullptr) {
        if (Region* region = findRegion(window, id, true))
            removeRegion(window, region);
        return TRUE;
    }
    Region* region = regionForUpdate(window, id, true);
    region->rect = QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    const UINT was = region->state;
    region->state = state;
    if (was != state && region->accessible != 0 && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.pressed = true;
        QAccessibleStateChangeEvent event(QAccessible::accessibleInterface(region->accessible),
                                          changed);
        QAccessible::updateAccessibility(&event);
    }
    return TRUE;
}

BOOL PlatformSetTextRegion(HWND handle, int id, const RECT* rect, LPCSTR text, UINT state)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->kind != WindowKind::Class || !window->widget)
        return FALSE;
    const QString before = clientName(window);
    if (rect == nullptr) {
        if (Region* region = findRegion(window, id, false))
            removeRegion(window, region);
    } else {
        Region* region = regionForUpdate(window, id, false);
        region->rect =
            QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
        region->state = state;
        region->text = platformToQt(text ? text : "").simplified();
    }
    // Painted again and again with the same texts; the reader hears of changes only.
    if (clientName(window) != before && QAccessible::isActive()) {
        QAccessibleEvent event(window->widget.data(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    return TRUE;
}

BOOL PlatformAnnounce(HWND handle, LPCSTR text)
{
    PlatformWindow* window =
        handle != nullptr ? platformLive(handle) : platformWindowOf(QApplication::activeWindow());
    if (window == nullptr || !window->alive)
        return FALSE;
    announce(window, spoken(text ? text : ""));
    return TRUE;
}

BOOL PlatformAnnounceTextChanges(HWND handle)
{
    PlatformWindow* control = platformLive(handle);
    if (control == nullptr)
        return FALSE;
    control->announcesText = true;
    return TRUE;
}
