// SPDX-License-Identifier: MIT
// Windows: the registry of live handles, window classes, class windows and the calls that
// work on every kind of window. Painting and the persistent surfaces are in window_paint.cpp.
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>

#include "platform/gdi_internal.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace
{

struct Registry {
    // Destroyed windows stay allocated, so that a stale handle never points at freed memory
    // or at a window created later; they are only dropped from the live set.
    std::vector<std::unique_ptr<PlatformWindow>> all;
    std::unordered_set<PlatformWindow*> live;
    // The live ones in the order of their creation; the queue looks through them for paints
    // on every pass, and the destroyed ones add up over a session.
    std::vector<PlatformWindow*> liveInOrder;
    QHash<const QWidget*, PlatformWindow*> byWidget;
    std::map<std::string, std::unique_ptr<WindowClassRecord>> classes;
};

// Never destroyed: widgets may still call back while the application shuts down at exit.
Registry& registry()
{
    static Registry* table = new Registry;
    return *table;
}

std::string classKey(LPCSTR name)
{
    std::string key;
    for (const char* p = name; p && *p; ++p)
        key += static_cast<char>(AnsiToUpper(static_cast<unsigned char>(*p)));
    return key;
}

const WindowClassRecord* findClass(LPCSTR name)
{
    if (name == nullptr || reinterpret_cast<std::uintptr_t>(name) < 0x10000)
        return nullptr;
    auto it = registry().classes.find(classKey(name));
    return it == registry().classes.end() ? nullptr : it->second.get();
}

void postInput(PlatformWindow* window, UINT message, WPARAM wParam, const QMouseEvent* event)
{
    QPoint at = event->position().toPoint();
    platformNoteCursor(event->globalPosition().toPoint());
    PostMessage(window, message, wParam,
                MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
}

WPARAM mouseKeys(const QMouseEvent* event)
{
    WPARAM keys = 0;
    if (event->buttons() & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

ShowState trackedState(const PlatformWindow* window)
{
    return window->isChild() ? ShowState::Normal : window->showState;
}

WPARAM sizeKind(const PlatformWindow* window)
{
    switch (trackedState(window)) {
    case ShowState::Minimized: return SIZE_MINIMIZED;
    case ShowState::Maximized: return SIZE_MAXIMIZED;
    case ShowState::Normal: break;
    }
    return SIZE_RESTORED;
}

// The surface follows the client's size, and the procedure hears of every new size once. Called
// from the resize event and right after every change made here: a hidden widget gets its
// resize event only when it is shown.
void clientResized(PlatformWindow* window)
{
    if (!window->alive || !window->widget)
        return;
    QSize size = window->widget->size();
    platformResizeSurface(window, size, platformBackground(window));
    // Before WM_CREATE the procedure hears of no size; CreateWindow reports it afterwards.
    if (!window->created || size == window->reportedSize)
        return;
    window->reportedSize = size;
    SendMessage(window, WM_SIZE, sizeKind(window),
                MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
}

// The widget of a class window's client area: it shows the window's persistent surface and
// turns what Qt reports into the window's messages.
class ClassWindowWidget : public QWidget
{
  public:
    ClassWindowWidget(PlatformWindow* window, QWidget* parent) : QWidget(parent), window_(window)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        platformShowSurface(window_, this, event->rect());
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        clientResized(window_);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (window_->alive && event->button() == Qt::LeftButton)
            postInput(window_, WM_LBUTTONDOWN, mouseKeys(event), event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (window_->alive && event->button() == Qt::LeftButton)
            postInput(window_, WM_LBUTTONUP, mouseKeys(event), event);
    }

    // Qt reports the second press of a double click as a double click only.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (!window_->alive || event->button() != Qt::LeftButton)
            return;
        bool doubleClicks =
            window_->windowClass && (window_->windowClass->record.style & CS_DBLCLKS);
        postInput(window_, doubleClicks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, mouseKeys(event),
                  event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (window_->alive)
            postInput(window_, WM_MOUSEMOVE, mouseKeys(event), event);
    }

  private:
    PlatformWindow* window_;
};

// The top-level widget of a class window: the menu bar at the top, the client area below it.
// The window manager's frame and caption lie around it.
class FrameWidget : public QWidget
{
  public:
    FrameWidget(PlatformWindow* window, Qt::WindowFlags flags)
        : QWidget(nullptr, flags), window_(window)
    {
    }

    void setMenuBar(QWidget* bar)
    {
        menuBar_ = bar;
        if (bar != nullptr) {
            bar->setParent(this);
            bar->setFixedHeight(GetSystemMetrics(SM_CYMENU));
            bar->show();
        }
        placeChildren();
    }

    int menuHeight() const { return menuBar_ ? GetSystemMetrics(SM_CYMENU) : 0; }

    void placeChildren()
    {
        int top = menuHeight();
        if (menuBar_)
            menuBar_->setGeometry(0, 0, width(), top);
        if (window_->widget) {
            window_->widget->setGeometry(0, top, width(), std::max(height() - top, 0));
            clientResized(window_);
        }
    }

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (window_->alive)
            placeChildren();
    }

    // F10 selects the menu bar as Alt alone does: the first title highlighted, no menu open.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier &&
            platformSelectMenuBar(menuBar_.data()))
            return;
        QWidget::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Only the window's procedure decides whether it goes, and a disabled window (the
        // owner of a modal dialog) takes no orders from the user.
        event->ignore();
        if (window_->alive && !window_->disabled)
            SendMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (!window_->alive)
            return;
        if (event->type() == QEvent::ActivationChange) {
            SendMessage(window_, isActiveWindow() ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
            platformActivationChanged(this);
        }
        // The user minimised or maximised the window through the window manager; the
        // window's own calls keep the state themselves.
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            window_->showState = isMinimized()   ? ShowState::Minimized
                                 : isMaximized() ? ShowState::Maximized
                                                 : ShowState::Normal;
        }
    }

  private:
    PlatformWindow* window_;
    QPointer<QWidget> menuBar_;
};

FrameWidget* frameOf(const PlatformWindow* window)
{
    return static_cast<FrameWidget*>(window->frame.data());
}

// An overlapped window always has a caption, whatever its style says.
bool hasCaption(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION || !(style & WS_POPUP);
}

Qt::WindowFlags topLevelFlags(DWORD style)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (hasCaption(style))
        flags |= Qt::WindowTitleHint;
    else if ((style & WS_POPUP) && !(style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)))
        flags |= Qt::FramelessWindowHint;
    if (style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// What the window manager's frame and caption add around the frame widget, as the system
// metrics tell the program. The program reckons window sizes with these numbers, so outer
// sizes are mapped with them too, whatever the real window manager draws: a window then has
// the client size the program meant on every desktop.
QSize decoration(const PlatformWindow* window)
{
    if (window->isChild())
        return QSize(0, 0);
    DWORD style = window->style;
    int side = 0;
    if (style & (WS_THICKFRAME | WS_DLGFRAME))
        side = GetSystemMetrics(SM_CXFRAME);
    else if (style & WS_BORDER)
        side = 1;
    int top = side;
    if (hasCaption(style))
        top += GetSystemMetrics(SM_CYCAPTION);
    return QSize(2 * side, top + side);
}

// The frame widget size for an outer size. Overlapped windows and those with a sizing frame
// keep within the tracking limits of their answer to WM_GETMINMAXINFO; pop-ups take any size.
QSize frameSizeFor(const PlatformWindow* window, QSize outer)
{
    if ((window->style & WS_THICKFRAME) || !(window->style & WS_POPUP)) {
        const MINMAXINFO& limits = window->minMax;
        outer = outer.expandedTo(QSize(limits.ptMinTrackSize.x, limits.ptMinTrackSize.y))
                    .boundedTo(QSize(limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y));
    }
    return (outer - decoration(window)).expandedTo(QSize(1, 1));
}

void askLimits(PlatformWindow* window)
{
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    MINMAXINFO& limits = window->minMax;
    limits = MINMAXINFO{};
    limits.ptMaxSize = POINT{screen.width(), screen.height()};
    limits.ptMaxPosition = POINT{screen.left(), screen.top()};
    QSize least = decoration(window) + QSize(100, 0);
    limits.ptMinTrackSize = POINT{least.width(), least.height()};
    limits.ptMaxTrackSize = POINT{screen.width() + 8, screen.height() + 8};
    SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // A maximum below the minimum would leave Qt no size at all.
    limits.ptMaxTrackSize.x = std::max(limits.ptMaxTrackSize.x, limits.ptMinTrackSize.x);
    limits.ptMaxTrackSize.y = std::max(limits.ptMaxTrackSize.y, limits.ptMinTrackSize.y);
}

// What the user may drag the frame to: the tracking limits with a sizing frame, the size it
// has without one.
void applyLimits(PlatformWindow* window)
{
    QWidget* frame = window->frame.data();
    if (window->style & WS_THICKFRAME) {
        const MINMAXINFO& limits = window->minMax;
        frame->setMinimumSize(
            frameSizeFor(window, QSize(limits.ptMinTrackSize.x, limits.ptMinTrackSize.y)));
        frame->setMaximumSize(
            frameSizeFor(window, QSize(limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y)));
    } else {
        frame->setFixedSize(frame->size());
    }
}

// The distance between two rectangles, squared; 0 when they meet.
long long distanceSquared(const QRect& a, const QRect& b)
{
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// A window whose title bar would lie off every screen could not be dragged back: it goes onto
// the nearest screen instead, whole where it fits. A title bar counts as reachable when a
// screen shows a grip of it: half its height, and GripWidth pixels of its width (or all of a
// narrower one).
QPoint reachablePlace(const PlatformWindow* window, QPoint place, QSize outer)
{
    constexpr int GripWidth = 40;
    const QSize around = decoration(window);
    const int above = around.height() - around.width() / 2; // the frame and the caption
    const QRect titleBar(place, QSize(outer.width(), above));
    std::vector<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    if (areas.empty() || titleBar.isEmpty())
        return place;
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const QRect shown = areas[i].intersected(titleBar);
        if (shown.width() >= std::min(GripWidth, titleBar.width()) &&
            2 * shown.height() >= titleBar.height())
            return place;
        if (distanceSquared(areas[i], titleBar) < distanceSquared(areas[nearest], titleBar))
            nearest = i;
    }
    const QRect& area = areas[nearest];
    const int x = std::max(area.left(), std::min(place.x(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(place.y(), area.bottom() + 1 - outer.height()));
    return QPoint(x, y);
}

void setOuterGeometry(PlatformWindow* window, int x, int y, QSize outer)
{
    QWidget* frame = window->frame.data();
    QSize size = frameSizeFor(window, outer);
    if (!(window->style & WS_THICKFRAME))
        frame->setFixedSize(size);
    window->askedPlace = QPoint(x, y);
    // Where the window system does not take a place from the program, it puts the window
    // where it can be seen itself.
    if (platformKnowsWindowPlaces()) {
        const QPoint place = reachablePlace(window, QPoint(x, y), size + decoration(window));
        x = place.x();
        y = place.y();
    }
    frame->move(x, y);
    frame->resize(size);
    frameOf(window)->placeChildren();
}

void detach(PlatformWindow* window)
{
    if (window->parent == nullptr)
        return;
    auto& list = window->isChild() ? window->parent->children : window->parent->owned;
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

void destroyTree(PlatformWindow* window)
{
    window->destroying = true;
    std::vector<PlatformWindow*> owned = window->owned;
    for (PlatformWindow* other : owned)
        DestroyWindow(other);
    if (window->kind != WindowKind::Control)
        SendMessage(window, WM_DESTROY, 0, 0);
    std::vector<PlatformWindow*> children = window->children;
    for (PlatformWindow* child : children) {
        if (child->alive && !child->destroying)
            destroyTree(child);
    }
    if (window->disabledOwner != nullptr) {
        if (window->disabledOwner->alive)
            EnableWindow(window->disabledOwner, TRUE);
        window->disabledOwner = nullptr;
    }
    platformForgetWindow(window);
    window->alive = false;
    window->ended = true;
    registry().live.erase(window);
    auto& order = registry().liveInOrder;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    if (window->widget)
        registry().byWidget.remove(window->widget.data());
    if (window->frame)
        registry().byWidget.remove(window->frame.data());
    platformForgetMenu(window);
    if (window->ownDc != nullptr) {
        platformFreeSurfaceDc(window->ownDc);
        window->ownDc = nullptr;
    }
    // The record stays for stale handles; its pixels need not.
    window->surface = QImage();
}

LRESULT defaultTextMessage(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        window->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (QWidget* titled = window->frame ? window->frame.data() : window->widget.data())
            titled->setWindowTitle(platformToQt(window->text));
        return TRUE;
    case WM_GETTEXT:
        return CopyTextInto(window->text, reinterpret_cast<LPSTR>(lParam),
                            static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    }
    return 0;
}

// The window activated last: the window system may make it active only later, and until
// then its focus widget is what has the focus.
PlatformWindow*& lastActivated()
{
    static PlatformWindow* window = nullptr;
    return window;
}

} // namespace

// ---- Registry -------------------------------------------------------------------------------

PlatformWindow* platformLive(HWND window)
{
    if (window == nullptr)
        return nullptr;
    return registry().live.count(window) ? window : nullptr;
}

PlatformWindow* platformNewWindow(WindowKind kind)
{
    auto window = std::make_unique<PlatformWindow>();
    window->kind = kind;
    PlatformWindow* handle = window.get();
    registry().all.push_back(std::move(window));
    registry().live.insert(handle);
    registry().liveInOrder.push_back(handle);
    return handle;
}

void platformAttachWidget(PlatformWindow* window, QWidget* widget)
{
    window->widget = widget;
    registry().byWidget.insert(widget, window);
}

PlatformWindow* platformWindowOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        auto it = registry().byWidget.constFind(w);
        if (it != registry().byWidget.constEnd())
            return it.value();
    }
    return nullptr;
}

PlatformWindow* platformTopLevel(PlatformWindow* window)
{
    while (window != nullptr && window->isChild())
        window = window->parent;
    return window;
}

void platformShutDownWindows()
{
    for (const auto& window : registry().all)
        window->alive = false;
    registry().live.clear();
    registry().liveInOrder.clear();
    registry().byWidget.clear();
}

std::vector<PlatformWindow*> platformLiveWindows()
{
    return registry().liveInOrder;
}

QString platformToQt(const std::string& ansi)
{
    return QString::fromStdString(AnsiToUtf8(ansi));
}

std::string platformFromQt(const QString& text)
{
    return Utf8ToAnsi(text.toStdString());
}

QWidget* PlatformWidget(HWND window)
{
    PlatformWindow* live = platformLive(window);
    return live ? live->widget.data() : nullptr;
}

QWidget* platformTopWidget(const PlatformWindow* window)
{
    return window != nullptr && window->widget ? window->widget->window() : nullptr;
}

QWindow* platformNativeWindow(const PlatformWindow* window)
{
    QWidget* top = platformTopWidget(window);
    if (top == nullptr)
        return nullptr;
    top->winId();
    return top->windowHandle();
}

void platformActivate(PlatformWindow* window)
{
    QWidget* widget = platformTopWidget(window);
    if (widget == nullptr)
        return;
    // A window kept disabled by its modal popup hands the activation on to that popup.
    if (QWidget* popup = platformActivationTarget(window))
        widget = popup;
    // The offscreen platform of the tests has no stacking order and says so on every call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        widget->raise();
    widget->activateWindow();
    lastActivated() = platformWindowOf(widget);
    // An activated class window has the keyboard itself, as long as nothing in it has; a
    // dialog gives it back to the control that had it.
    PlatformWindow* top = platformWindowOf(widget);
    if (top != nullptr && top->kind == WindowKind::Class && widget->focusWidget() == nullptr &&
        top->widget)
        top->widget->setFocus(Qt::ActiveWindowFocusReason);
    if (top != nullptr && top->kind == WindowKind::Dialog)
        platformRestoreDialogFocus(top);
}

void platformSetMenuBar(PlatformWindow* window, QWidget* bar)
{
    // The outer size stays, as on the original desktop: the client area gives up the line
    // the menu takes.
    if (FrameWidget* frame = frameOf(window))
        frame->setMenuBar(bar);
}

// ---- Classes and class windows --------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* windowClass)
{
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr ||
        reinterpret_cast<std::uintptr_t>(windowClass->lpszClassName) < 0x10000 ||
        *windowClass->lpszClassName == '\0')
        return 0;
    std::string key = classKey(windowClass->lpszClassName);
    if (registry().classes.count(key))
        return 0;
    auto record = std::make_unique<WindowClassRecord>();
    record->record = *windowClass;
    record->name = windowClass->lpszClassName;
    if (windowClass->lpszMenuName != nullptr &&
        reinterpret_cast<std::uintptr_t>(windowClass->lpszMenuName) >= 0x10000)
        record->menuName = windowClass->lpszMenuName;
    record->record.lpszClassName = record->name.c_str();
    record->record.lpszMenuName =
        record->menuName.empty() ? windowClass->lpszMenuName : record->menuName.c_str();
    registry().classes[key] = std::move(record);
    return static_cast<ATOM>(0xC000 + registry().classes.size());
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE, void*)
{
    platformEnsureApp();
    const WindowClassRecord* windowClass = findClass(className);
    if (windowClass == nullptr)
        return nullptr;
    PlatformWindow* parentWindow = platformLive(parent);
    if (parent != nullptr && parentWindow == nullptr)
        return nullptr;
    bool child = (style & WS_CHILD) != 0;
    if (child && (parentWindow == nullptr || !parentWindow->widget))
        return nullptr;

    PlatformWindow* window = platformNewWindow(WindowKind::Class);
    window->windowClass = windowClass;
    window->windowProc = windowClass->record.lpfnWndProc;
    window->style = style;
    window->text = title ? title : "";
    if (child) {
        window->id = static_cast<int>(reinterpret_cast<std::intptr_t>(menu));
        window->parent = parentWindow;
        parentWindow->children.push_back(window);
    } else if (parentWindow != nullptr) {
        window->parent = platformTopLevel(parentWindow);
        window->parent->owned.push_back(window);
    }

    QWidget* top = nullptr;
    ClassWindowWidget* widget = nullptr;
    if (child) {
        widget = new ClassWindowWidget(window, parentWindow->widget.data());
        top = widget;
    } else {
        auto* frame = new FrameWidget(window, topLevelFlags(style));
        window->frame = frame;
        registry().byWidget.insert(frame, window);
        widget = new ClassWindowWidget(window, frame);
        top = frame;
    }
    platformAttachWidget(window, widget);
    top->setWindowTitle(platformToQt(window->text));
    if (windowClass->record.hIcon != nullptr)
        top->setWindowIcon(windowClass->record.hIcon->icon);
    if (windowClass->record.hCursor != nullptr)
        widget->setCursor(windowClass->record.hCursor->cursor);

    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : screen.left() + 40;
        y = child ? 0 : screen.top() + 40;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : std::min(640, screen.width() * 3 / 4);
        height = child ? 0 : std::min(480, screen.height() * 3 / 4);
    }

    if (child) {
        widget->setGeometry(x, y, std::max(width, 1), std::max(height, 1));
    } else {
        askLimits(window);
        if (!window->alive)
            return nullptr;
        setOuterGeometry(window, x, y, QSize(width, height));
        applyLimits(window);
        if (QWindow* owner = platformNativeWindow(window->parent)) {
            if (QWindow* own = platformNativeWindow(window))
                own->setTransientParent(owner);
        }
    }
    platformResizeSurface(window, widget->size(), platformBackground(window));
    if (windowClass->record.style & CS_OWNDC) {
        QPointer<QWidget> guarded = widget;
        window->ownDc = platformSurfaceDc(&window->surface, platformSurfaceRect(window->surface),
                                          QPoint(0, 0), [guarded](const QRect& r) {
                                              if (guarded)
                                                  guarded->update(r);
                                          });
    }
    if (style & WS_DISABLED) {
        window->disabled = true;
        top->setEnabled(false);
    }
    // Qt would show a child along with its parent; here only WS_VISIBLE does.
    if (child && !(style & WS_VISIBLE))
        widget->hide();

    window->created = true;
    if (SendMessage(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (!window->alive)
        return nullptr;
    clientResized(window);
    if (window->alive && (style & WS_VISIBLE))
        ShowWindow(window, (style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                           : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                   : SW_SHOWNORMAL);
    return window->alive ? window : nullptr;
}

LRESULT DefWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr)
        return 0;
    if (window->kind == WindowKind::Control)
        return platformControlProc(window, message, wParam, lParam);
    switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        if (BeginPaint(window, &paint) != nullptr)
            EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        bool erased = false;
        if (window->kind == WindowKind::Class && !window->invalid.isEmpty())
            erased = platformEraseInvalid(window);
        return erased ? 1 : 0;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return defaultTextMessage(window, message, wParam, lParam);
    }
    return 0;
}

// ---- Calls on any window --------------------------------------------------------------------

BOOL DestroyWindow(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->destroying)
        return FALSE;
    QWidget* top = window->frame ? window->frame.data() : window->widget.data();
    destroyTree(window);
    detach(window);
    if (top != nullptr) {
        top->hide();
        top->deleteLater();
    }
    return TRUE;
}

BOOL ShowWindow(HWND handle, int command)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget)
        return FALSE;
    QWidget* top = window->frame ? window->frame.data() : window->widget.data();
    BOOL wasVisible = top->isHidden() ? FALSE : TRUE;
    bool topLevel = top->isWindow();
    if (!topLevel) {
        top->setVisible(command != SW_HIDE);
        return wasVisible;
    }
    ShowState before = window->showState;
    switch (command) {
    case SW_HIDE: top->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        window->showState = ShowState::Minimized;
        top->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        window->showState = ShowState::Maximized;
        top->showMaximized();
        platformActivate(window);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        window->showState = ShowState::Normal;
        top->showNormal();
        platformActivate(window);
        break;
    default:
        top->show();
        if (command == SW_SHOW && window->showState != ShowState::Minimized)
            platformActivate(window);
        break;
    }
    if (window->alive && window->kind == WindowKind::Class && window->showState != before) {
        // The size is the same when the frame cannot change it; the kind is news all the same.
        window->reportedSize = QSize();
        clientResized(window);
    }
    return wasVisible;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget)
        return FALSE;
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (window->frame) {
        askLimits(window);
        if (!window->alive)
            return TRUE;
        applyLimits(window);
        setOuterGeometry(window, x, y, QSize(width, height));
    } else if (window->widget->isWindow()) {
        window->widget->move(x, y);
        window->widget->resize(std::max(width, 1), std::max(height, 1));
    } else {
        window->widget->setGeometry(x, y, width, height);
        if (window->kind == WindowKind::Class)
            clientResized(window);
    }
    if (repaint)
        InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr)
        return FALSE;
    BOOL wasDisabled = window->disabled ? TRUE : FALSE;
    bool disable = enable == FALSE;
    if (window->disabled == disable)
        return wasDisabled;
    window->disabled = disable;
    // The frame with it: a disabled window's menu takes no input either.
    if (QWidget* top = window->frame ? window->frame.data() : window->widget.data())
        top->setEnabled(!disable);
    SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    return window != nullptr && !window->disabled ? TRUE : FALSE;
}

void GetWindowRect(HWND handle, RECT* rect)
{
    PlatformWindow* window = platformLive(handle);
    if (rect == nullptr)
        return;
    if (window == nullptr || !window->widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    QWidget* widget = window->widget.data();
    QRect area;
    if (window->frame)
        area = QRect(platformKnowsWindowPlaces() ? window->frame->frameGeometry().topLeft()
                                                 : window->askedPlace,
                     window->frame->size() + decoration(window));
    else if (widget->isWindow())
        area = widget->frameGeometry();
    else
        area = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *rect = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

void GetClientRect(HWND handle, RECT* rect)
{
    PlatformWindow* window = platformLive(handle);
    if (rect == nullptr)
        return;
    if (window == nullptr || !window->widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    *rect = RECT{0, 0, window->widget->width(), window->widget->height()};
}

BOOL ClientToScreen(HWND handle, POINT* point)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget || point == nullptr)
        return FALSE;
    QPoint at = window->widget->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{at.x(), at.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget || point == nullptr)
        return FALSE;
    QPoint at = window->widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{at.x(), at.y()};
    return TRUE;
}

BOOL IsIconic(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    return window && trackedState(window) == ShowState::Minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    return window && trackedState(window) == ShowState::Maximized ? TRUE : FALSE;
}

BOOL IsWindow(HWND handle)
{
    return platformLive(handle) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    return window && window->widget && window->widget->isVisible() ? TRUE : FALSE;
}

HWND GetParent(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    return window ? platformLive(window->parent) : nullptr;
}

HWND GetFocus()
{
    if (QApplication::instance() == nullptr)
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        QWidget* active = QApplication::activeWindow();
        PlatformWindow* last = platformLive(lastActivated());
        if (active == nullptr && last != nullptr && last->widget && last->widget->isVisible())
            active = last->widget.data();
        if (active != nullptr)
            focus = active->focusWidget();
    }
    PlatformWindow* window = platformWindowOf(focus);
    return window && window->alive ? window : nullptr;
}

HWND SetFocus(HWND handle)
{
    HWND previous = GetFocus();
    if (handle == nullptr) {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        return previous;
    }
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget)
        return nullptr;
    QWidget* widget = window->widget.data();
    // The program's own choice of a control is what its dialog gives the focus back to, also
    // when the activation that follows arrives later.
    PlatformWindow* dialog = platformLive(window->parent);
    if (window->kind == WindowKind::Control && dialog != nullptr &&
        dialog->kind == WindowKind::Dialog)
        dialog->focusControl = window;
    if (widget->window()->isVisible())
        platformActivate(window);
    widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

void SetWindowText(HWND window, LPCSTR text)
{
    SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND window, LPSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (platformLive(window) == nullptr)
        return 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                        reinterpret_cast<LPARAM>(buffer)));
}

LRESULT platformDefaultWindowText(PlatformWindow* window, UINT message, WPARAM wParam,
                                  LPARAM lParam)
{
    return defaultTextMessage(window, message, wParam, lParam);
}

DLGPROC MakeProcInstance(DLGPROC procedure, HINSTANCE)
{
    return procedure;
}

void FreeProcInstance(DLGPROC) {}
