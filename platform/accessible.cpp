// SPDX-License-Identifier: MIT
// Assistive technology: what Qt's own accessibility interfaces cannot know of our windows.
// The buttons a class window paints itself (hot regions), owner-drawn pictures and progress
// bars, the one-item list boxes with the item in view, the roles of dialogs and frames, and
// the names of fields that show no text of their own. Everything else (push buttons, check
// boxes, edits, statics, group boxes) is described by Qt as it stands.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "platform/accessible.h"
#include "platform/dialog_lists.h"
#include "platform/menu.h"
#include "platform/window_internal.h"

namespace
{

struct HotRegion {
    int id = 0;
    QRect rect; // client coordinates
    UINT state = 0;
    QAccessible::Id accessible = 0; // its interface, once one was asked for
};

// Window records are never freed, so a record's address names one window for the whole run.
std::map<const PlatformWindow*, std::vector<HotRegion>>& hotRegions()
{
    static auto* regions = new std::map<const PlatformWindow*, std::vector<HotRegion>>;
    return *regions;
}

HotRegion* findRegion(const PlatformWindow* window, int id)
{
    auto found = hotRegions().find(window);
    if (found == hotRegions().end())
        return nullptr;
    for (HotRegion& region : found->second)
        if (region.id == id)
            return &region;
    return nullptr;
}

void forgetRegions(const PlatformWindow* window)
{
    auto found = hotRegions().find(window);
    if (found == hotRegions().end())
        return;
    for (const HotRegion& region : found->second)
        if (region.accessible != 0)
            QAccessible::deleteAccessibleInterface(region.accessible);
    hotRegions().erase(found);
}

// A label's text as a name: on one line, without its mnemonic and the closing colon.
QString nameFromLabel(const std::string& text)
{
    QString name = platformWithoutMnemonic(platformToQt(text)).simplified();
    while (name.endsWith(u':') || name.endsWith(u' '))
        name.chop(1);
    return name;
}

// The name of a control that shows no text: the static text that ends to its left on its
// row, else one just above it, else the title of the smallest group box around it.
QString derivedName(const PlatformWindow* control)
{
    const PlatformWindow* dialog = control->parent;
    if (dialog == nullptr || !control->widget)
        return QString();
    const QRect at = control->widget->geometry();
    const PlatformWindow* left = nullptr;
    const PlatformWindow* above = nullptr;
    const PlatformWindow* group = nullptr;
    int leftGap = INT_MAX, aboveGap = INT_MAX, groupArea = INT_MAX;
    for (const PlatformWindow* other : dialog->children) {
        if (other == control || !other->alive || !other->widget || other->text.empty())
            continue;
        const QRect r = other->widget->geometry();
        if (other->control == ControlKind::Static) {
            const int middle = r.center().y();
            const bool onRow = middle >= at.top() && middle <= at.bottom();
            const bool overlapping = r.left() <= at.right() && r.right() >= at.left();
            if (onRow && r.right() <= at.left() + 1 && at.left() - r.right() < leftGap) {
                left = other;
                leftGap = at.left() - r.right();
            } else if (overlapping && r.bottom() <= at.top() + 1 &&
                       at.top() - r.bottom() <= r.height() && at.top() - r.bottom() < aboveGap) {
                above = other;
                aboveGap = at.top() - r.bottom();
            }
        } else if (other->control == ControlKind::GroupBox && r.contains(at) &&
                   r.width() * r.height() < groupArea) {
            group = other;
            groupArea = r.width() * r.height();
        }
    }
    const PlatformWindow* label = left ? left : above ? above : group;
    return label ? nameFromLabel(label->text) : QString();
}

QWidget* clientOf(const PlatformWindow* window)
{
    return window->alive ? window->widget.data() : nullptr;
}

QRect globalRect(const QWidget* widget, const QRect& local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// One button a class window paints itself.
class HotRegionInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
  public:
    HotRegionInterface(PlatformWindow* window, int id) : window_(window), id_(id) {}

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
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || region() == nullptr)
            return QString();
        char text[256];
        if (GetMenuString(GetMenu(window_), static_cast<UINT>(id_), text, sizeof text,
                          MF_BYCOMMAND) == 0)
            return QString();
        return platformWithoutMnemonic(platformToQt(text));
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const HotRegion* shown = region();
        QWidget* client = clientOf(window_);
        return shown && client ? globalRect(client, shown->rect) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const HotRegion* shown = region();
        QWidget* client = clientOf(window_);
        if (shown == nullptr || client == nullptr) {
            state.invalid = true;
            return state;
        }
        state.pressed = (shown->state & HR_PRESSED) != 0;
        state.disabled = !pressable();
        state.invisible = !client->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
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
    const HotRegion* region() const
    {
        return platformLive(window_) != nullptr ? findRegion(window_, id_) : nullptr;
    }
    // As a click: not while the window is disabled by a modal dialog, nor while it is hidden.
    bool pressable() const
    {
        QWidget* client = clientOf(window_);
        return region() != nullptr && !window_->disabled && client && client->isVisible();
    }

    PlatformWindow* window_;
    int id_;
};

// A class window's client area, with the buttons it paints as its last children.
class ClientInterface : public QAccessibleWidget
{
  public:
    ClientInterface(QWidget* widget, PlatformWindow* window)
        : QAccessibleWidget(widget, QAccessible::Client), window_(window)
    {
    }

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + static_cast<int>(regions().size());
    }

    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        auto found = hotRegions().find(window_);
        if (found == hotRegions().end() ||
            index - widgets >= static_cast<int>(found->second.size()))
            return nullptr;
        HotRegion& region = found->second[static_cast<std::size_t>(index - widgets)];
        if (region.accessible == 0)
            region.accessible = QAccessible::registerAccessibleInterface(
                new HotRegionInterface(window_, region.id));
        return QAccessible::accessibleInterface(region.accessible);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        const std::vector<HotRegion>& all = regions();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].accessible != 0 &&
                QAccessible::accessibleInterface(all[i].accessible) == child)
                return widgets + static_cast<int>(i);
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        const std::vector<HotRegion>& all = regions();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rect.contains(at))
                return child(QAccessibleWidget::childCount() + static_cast<int>(i));
        return QAccessibleWidget::childAt(x, y);
    }

  private:
    const std::vector<HotRegion>& regions() const
    {
        static const std::vector<HotRegion> none;
        auto found = hotRegions().find(window_);
        return found == hotRegions().end() ? none : found->second;
    }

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
            return name.isEmpty() ? derivedName(control_) : name;
        }
        if (kind == QAccessible::Value && isProgress())
            return QString::number(value());
        return QAccessibleWidget::text(kind);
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
    explicit RadioInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return platformWithoutMnemonic(button()->text());
        return QAccessibleWidget::text(kind);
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
};

// The item in view of a one-item list box.
class ItemInViewInterface : public QAccessibleInterface
{
  public:
    explicit ItemInViewInterface(PlatformWindow* list) : list_(list) {}

    bool isValid() const override { return list_->alive && list_->widget; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return isValid() ? list_->widget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return isValid() ? QAccessible::queryAccessibleInterface(list_->widget.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        QString shown;
        bool chosen = false;
        if (kind != QAccessible::Name || !isValid())
            return QString();
        platformListItemInView(list_, &shown, &chosen);
        return shown;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        return isValid() ? globalRect(list_->widget.data(), list_->widget->contentsRect())
                         : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        QString shown;
        bool chosen = false;
        platformListItemInView(list_, &shown, &chosen);
        state.selectable = true;
        state.selected = chosen;
        state.focusable = list_->widget->focusPolicy() != Qt::NoFocus;
        state.focused = list_->widget->hasFocus();
        state.disabled = !list_->widget->isEnabled();
        return state;
    }

  private:
    PlatformWindow* list_;
};

// A list box one item high: a list whose one child is the item in view.
class ListInterface : public QAccessibleWidget
{
  public:
    ListInterface(QWidget* widget, PlatformWindow* control)
        : QAccessibleWidget(widget, QAccessible::List), control_(control)
    {
        // Scrolling changes what is in view; a screen reader hears of it as a new value.
        if (auto* bar = widget->findChild<QScrollBar*>()) {
            QObject::connect(bar, &QScrollBar::valueChanged, widget, [widget] {
                if (!QAccessible::isActive())
                    return;
                QAccessibleValueChangeEvent event(
                    widget,
                    QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Value));
                QAccessible::updateAccessibility(&event);
            });
        }
    }

    ~ListInterface() override
    {
        if (item_ != 0)
            QAccessible::deleteAccessibleInterface(item_);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return inView();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return inView().isEmpty() ? 0 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index != 0 || childCount() == 0)
            return nullptr;
        if (item_ == 0)
            item_ = QAccessible::registerAccessibleInterface(new ItemInViewInterface(control_));
        return QAccessible::accessibleInterface(item_);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return item_ != 0 && QAccessible::accessibleInterface(item_) == child ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return rect().contains(x, y) ? child(0) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return widget()->hasFocus() && childCount() != 0 ? child(0) : nullptr;
    }

  private:
    QString inView() const
    {
        QString shown;
        bool chosen = false;
        platformListItemInView(control_, &shown, &chosen);
        return shown;
    }

    PlatformWindow* control_;
    mutable QAccessible::Id item_ = 0;
};

QAccessibleInterface* accessibleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    PlatformWindow* window = widget ? platformWindowOf(widget) : nullptr;
    if (window == nullptr || !window->alive)
        return nullptr;
    if (widget == window->frame.data())
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (widget != window->widget.data())
        return nullptr; // a part of a control (a list's scroll bar, a combo box's field)
    switch (window->kind) {
    case WindowKind::Dialog: return new QAccessibleWidget(widget, QAccessible::Dialog);
    case WindowKind::Class: return new ClientInterface(widget, window);
    case WindowKind::Control: break;
    }
    switch (window->control) {
    case ControlKind::OwnerDraw: return new OwnerDrawInterface(widget, window);
    case ControlKind::RadioButton: return new RadioInterface(widget);
    case ControlKind::Frame: return new QAccessibleWidget(widget, QAccessible::Border);
    case ControlKind::Generic: {
        QString shown;
        bool chosen = false;
        if (platformListItemInView(window, &shown, &chosen))
            return new ListInterface(widget, window);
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

void platformNameUnlabelledControls(PlatformWindow* dialog)
{
    // Qt's own interfaces of the fields read their names from here; the program may still
    // name a field itself afterwards.
    for (PlatformWindow* control : dialog->children) {
        const bool unlabelled = control->control == ControlKind::Edit ||
                                control->control == ControlKind::MultiLineEdit ||
                                control->control == ControlKind::Generic;
        if (!unlabelled || !control->widget || !control->widget->accessibleName().isEmpty())
            continue;
        const QString name = derivedName(control);
        if (!name.isEmpty())
            control->widget->setAccessibleName(name);
    }
}

BOOL PlatformSetAccessibleName(HWND handle, LPCSTR name)
{
    PlatformWindow* control = platformLive(handle);
    if (control == nullptr || !control->widget)
        return FALSE;
    control->widget->setAccessibleName(platformToQt(name ? name : ""));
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

BOOL PlatformSetHotRegion(HWND handle, int id, const RECT* rect, UINT state)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->kind != WindowKind::Class || !window->widget)
        return FALSE;
    HotRegion* region = findRegion(window, id);
    if (rect == nullptr) {
        if (region != nullptr) {
            if (region->accessible != 0)
                QAccessible::deleteAccessibleInterface(region->accessible);
            std::vector<HotRegion>& all = hotRegions()[window];
            all.erase(all.begin() + (region - all.data()));
        }
        return TRUE;
    }
    if (region == nullptr) {
        if (hotRegions().count(window) == 0) {
            QObject::connect(window->widget.data(), &QObject::destroyed, qApp,
                             [window] { forgetRegions(window); });
        }
        HotRegion added;
        added.id = id;
        hotRegions()[window].push_back(added);
        region = &hotRegions()[window].back();
    }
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
