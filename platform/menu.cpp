// SPDX-License-Identifier: MIT
// Menus from templates: a QMenuBar per loaded menu, its pop-ups and items, the check marks of
// the items, and the three-dimensional look of the dialogs (which the application's style and
// palette give every dialog).
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/text.h"
#include "platform/window_internal.h"

struct PlatformMenu {
    struct Item {
        UINT id;
        QPointer<QAction> action;
        bool checked = false;
    };
    QPointer<QMenuBar> bar;
    std::vector<Item> items; // the commands, depth first in template order
    PlatformWindow* owner = nullptr;
};

namespace
{

// Menus are never freed, so that a stale handle never reaches freed memory; a menu whose bar
// went with its window only answers as missing.
struct Menus {
    std::vector<std::unique_ptr<PlatformMenu>> all;
    std::unordered_set<PlatformMenu*> live;
};

Menus& menus()
{
    static Menus* table = new Menus;
    return *table;
}

PlatformMenu* liveMenu(HMENU menu)
{
    if (menu == nullptr || menus().live.count(menu) == 0 || !menu->bar)
        return nullptr;
    return menu;
}

// Checkable only while checked: the style then shows a mark on checked items and leaves the
// others plain.
void showCheck(const PlatformMenu::Item& item)
{
    if (!item.action)
        return;
    item.action->setCheckable(item.checked);
    item.action->setChecked(item.checked);
}

void addItems(PlatformMenu* menu, QWidget* into, const MenuItemTemplate* items, int count)
{
    for (int i = 0; i < count && items != nullptr; ++i) {
        const MenuItemTemplate& item = items[i];
        QString text = platformToQt(item.text ? item.text : "");
        if (item.items != nullptr) {
            auto* popup = new QMenu(text, into);
            addItems(menu, popup, item.items, item.itemCount);
            into->addAction(popup->menuAction());
            continue;
        }
        if (item.text == nullptr) {
            if (auto* popup = qobject_cast<QMenu*>(into))
                popup->addSeparator();
            continue;
        }
        auto* action = new QAction(text, into);
        into->addAction(action);
        std::size_t index = menu->items.size();
        menu->items.push_back(PlatformMenu::Item{item.id, action});
        UINT id = item.id;
        QObject::connect(action, &QAction::triggered, action, [menu, index, id] {
            // Choosing an item never changes its mark; only CheckMenuItem does.
            showCheck(menu->items[index]);
            // Posted, so that a dialog the command opens does not run inside the menu's own
            // event handling.
            if (PlatformWindow* owner = platformLive(menu->owner))
                PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
        });
    }
}

} // namespace

HMENU LoadMenu(HINSTANCE, LPCSTR name)
{
    const MenuTemplate* menuTemplate = PlatformFindMenu(name);
    if (menuTemplate == nullptr)
        return nullptr;
    platformEnsureApp();
    auto menu = std::make_unique<PlatformMenu>();
    auto* bar = new QMenuBar;
    // A desktop's global menu would take the bar out of the window, and the client area below
    // it would no longer have the height the program reckons with.
    bar->setNativeMenuBar(false);
    bar->hide();
    menu->bar = bar;
    addItems(menu.get(), bar, menuTemplate->items, menuTemplate->itemCount);
    PlatformMenu* handle = menu.get();
    menus().all.push_back(std::move(menu));
    menus().live.insert(handle);
    return handle;
}

BOOL SetMenu(HWND handle, HMENU menuHandle)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->kind != WindowKind::Class || window->isChild() ||
        !window->frame)
        return FALSE;
    PlatformMenu* menu = liveMenu(menuHandle);
    if (menuHandle != nullptr && menu == nullptr)
        return FALSE;
    if (menu != nullptr && menu->owner != nullptr && menu->owner != window) {
        // A menu belongs to one window at a time.
        if (PlatformWindow* other = platformLive(menu->owner); other && other->menu == menu)
            SetMenu(other, nullptr);
    }
    if (PlatformMenu* previous = window->menu; previous != nullptr && previous != menu) {
        // The menu taken off stays the program's, as a menu of no window.
        previous->owner = nullptr;
        if (previous->bar) {
            previous->bar->hide();
            previous->bar->setParent(nullptr);
        }
    }
    window->menu = menu;
    if (menu != nullptr)
        menu->owner = window;
    platformSetMenuBar(window, menu ? menu->bar.data() : nullptr);
    return TRUE;
}

HMENU GetMenu(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    return window != nullptr ? liveMenu(window->menu) : nullptr;
}

int CheckMenuItem(HMENU handle, UINT id, UINT flags)
{
    PlatformMenu* menu = liveMenu(handle);
    if (menu == nullptr)
        return -1;
    for (PlatformMenu::Item& item : menu->items) {
        if (item.id != id || !item.action)
            continue;
        int previous = static_cast<int>(item.checked ? MF_CHECKED : MF_UNCHECKED);
        item.checked = (flags & MF_CHECKED) != 0;
        showCheck(item);
        return previous;
    }
    return -1;
}

int GetMenuString(HMENU handle, UINT id, LPSTR buffer, int size, UINT flags)
{
    PlatformMenu* menu = liveMenu(handle);
    if (menu == nullptr || flags != MF_BYCOMMAND)
        return 0;
    for (const PlatformMenu::Item& item : menu->items) {
        if (item.id == id && item.action)
            return CopyTextInto(platformFromQt(item.action->text()), buffer, size);
    }
    return 0;
}

void platformForgetMenu(PlatformWindow* window)
{
    if (PlatformMenu* menu = window->menu) {
        menu->owner = nullptr;
        menus().live.erase(menu);
    }
    window->menu = nullptr;
}

bool platformSelectMenuBar(QWidget* widget)
{
    auto* bar = qobject_cast<QMenuBar*>(widget);
    if (bar == nullptr || !bar->isVisible() || !bar->isEnabled() || bar->actions().isEmpty())
        return false;
    // Qt's menu bar selects itself when Alt is pressed and released with no other key between
    // (the style allows it, see ClassicStyle): F10 is told to it as that tap.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != bar->window())
        target = bar->window();
    // As a key event of the window system tells it: the state before the key, so that the
    // event's modifiers() name Alt for the press. The shortcut override goes up to the window.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    press.ignore();
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &release);
    return bar->activeAction() != nullptr;
}

// The look comes from the application's style and palette (PlatformInit), for every dialog
// whether the program asks for it or not.
BOOL Ctl3dRegister(HINSTANCE)
{
    return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE)
{
    return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE)
{
    return TRUE;
}
