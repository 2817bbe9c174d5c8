// Windows: the registry of live handles, window classes, class windows and the calls that
// work on every kind of window.
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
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
    QHash<const QWidget*, PlatformWindow*> byWidget;
    std::map<std::string, std::unique_ptr<WindowClassRecord>> classes;
};

Registry& registry()
{
    static Registry table;
    return table;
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

void postInput(PlatformWindow* window, UINT message, WPARAM wParam, const QPoint& at)
{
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

// The widget of a class window: it shows the window's persistent surface and turns what
// Qt reports into the window's messages.
class ClassWindowWidget : public QWidget
{
  public:
    ClassWindowWidget(PlatformWindow* window, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), window_(window)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect(), window_->surface, event->rect());
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (!window_->alive)
            return;
        platformResizeSurface(window_, size(), platformBackground(window_));
        if (size() == reportedSize_)
            return;
        reportedSize_ = size();
        WPARAM kind = isMinimized()   ? SIZE_MINIMIZED
                      : isMaximized() ? SIZE_MAXIMIZED
                                      : SIZE_RESTORED;
        SendMessage(window_, WM_SIZE, kind,
                    MAKELPARAM(static_cast<WORD>(width()), static_cast<WORD>(height())));
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Only the window's procedure decides whether it goes, and a disabled window (the
        // owner of a modal dialog) takes no orders from the user.
        event->ignore();
        if (window_->alive && !window_->disabled)
            SendMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (window_->alive && event->button() == Qt::LeftButton)
            postInput(window_, WM_LBUTTONDOWN, mouseKeys(event), event->position().toPoint());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (window_->alive && event->button() == Qt::LeftButton)
            postInput(window_, WM_LBUTTONUP, mouseKeys(event), event->position().toPoint());
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (!window_->alive || event->button() != Qt::LeftButton)
            return;
        bool doubleClicks =
            window_->windowClass && (window_->windowClass->record.style & CS_DBLCLKS);
        postInput(window_, doubleClicks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, mouseKeys(event),
                  event->position().toPoint());
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (window_->alive)
            postInput(window_, WM_MOUSEMOVE, mouseKeys(event), event->position().toPoint());
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && window_->alive && isWindow())
            SendMessage(window_, isActiveWindow() ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    }

  private:
    PlatformWindow* window_;
    QSize reportedSize_;
};

Qt::WindowFlags topLevelFlags(DWORD style)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == WS_CAPTION)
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

// What the frame adds around the client area; nothing until the window system has framed it.
QSize frameExtra(const QWidget* widget)
{
    return widget->frameGeometry().size() - widget->geometry().size();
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
    if (window->widget)
        registry().byWidget.remove(window->widget.data());
    if (window->ownDc != nullptr) {
        platformFreeSurfaceDc(window->ownDc);
        window->ownDc = nullptr;
    }
}

LRESULT defaultTextMessage(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        window->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (window->widget)
            window->widget->setWindowTitle(platformToQt(window->text));
        return TRUE;
    case WM_GETTEXT:
        return platformCopyText(window->text, reinterpret_cast<LPSTR>(lParam),
                                static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->text.size());
    }
    return 0;
}

// The class background: a brush, or (as the original desktop allows) a system colour index
// plus one. false when nothing is to be erased.
bool classBackground(const PlatformWindow* window, QColor* colour)
{
    HBRUSH brush = window->windowClass ? window->windowClass->record.hbrBackground : nullptr;
    if (brush == nullptr)
        return false;
    auto index = reinterpret_cast<std::uintptr_t>(brush);
    if (index < 0x10000) {
        constexpr std::uintptr_t ButtonFace = 15 + 1;
        constexpr std::uintptr_t ButtonShadow = 16 + 1;
        *colour = index == ButtonFace     ? QColor(192, 192, 192)
                  : index == ButtonShadow ? QColor(128, 128, 128)
                                          : QColor(Qt::white);
        return true;
    }
    return platformBrushColor(brush, colour);
}

void eraseInvalid(PlatformWindow* window, bool* erased)
{
    QColor colour;
    *erased = classBackground(window, &colour);
    if (!*erased)
        return;
    QPainter painter(&window->surface);
    painter.fillRect(window->invalid, colour);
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

std::vector<PlatformWindow*> platformLiveWindows()
{
    std::vector<PlatformWindow*> windows;
    for (const auto& window : registry().all) {
        if (window->alive)
            windows.push_back(window.get());
    }
    return windows;
}

QString platformToQt(const std::string& ansi)
{
    return QString::fromStdString(AnsiToUtf8(ansi));
}

std::string platformFromQt(const QString& text)
{
    return Utf8ToAnsi(text.toStdString());
}

int platformCopyText(const std::string& text, LPSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    int count = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

QWidget* PlatformWidget(HWND window)
{
    PlatformWindow* live = platformLive(window);
    return live ? live->widget.data() : nullptr;
}

void platformActivate(PlatformWindow* window)
{
    if (window == nullptr || !window->widget)
        return;
    QWidget* widget = window->widget->window();
    // The offscreen platform of the tests has no stacking order and says so on every call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        widget->raise();
    widget->activateWindow();
    lastActivated() = platformWindowOf(widget);
}

// ---- Surfaces -------------------------------------------------------------------------------

QColor platformBackground(const PlatformWindow* window)
{
    QColor colour;
    if (classBackground(window, &colour))
        return colour;
    if (window->kind == WindowKind::Control)
        return QColor(192, 192, 192);
    return Qt::white;
}

void platformResizeSurface(PlatformWindow* window, QSize size, QColor fill)
{
    size = size.expandedTo(QSize(1, 1));
    if (window->surface.size() == size)
        return;
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(fill);
    QRect kept;
    if (!window->surface.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, window->surface);
        kept = window->surface.rect();
    }
    window->surface = std::move(grown);
    if (window->ownDc != nullptr)
        window->ownDc->clip = window->surface.rect();
    if (window->kind != WindowKind::Class)
        return;
    UINT classStyle = window->windowClass ? window->windowClass->record.style : 0;
    if (kept.isNull() || (classStyle & (CS_HREDRAW | CS_VREDRAW)))
        window->invalid = window->surface.rect();
    else if (kept != window->surface.rect())
        window->invalid |= window->surface.rect();
    window->erase = true;
}

void platformPaintNow(PlatformWindow* window)
{
    if (window == nullptr || !window->alive || window->invalid.isEmpty() || !window->widget ||
        !window->widget->isVisible())
        return;
    if (window->kind == WindowKind::Class) {
        SendMessage(window, WM_PAINT, 0, 0);
    } else if (window->control == ControlKind::OwnerDraw) {
        platformSendDrawItem(window, ODA_DRAWENTIRE);
    }
    // A procedure that did not validate is not asked again and again.
    window->invalid = QRect();
    window->erase = false;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->kind != WindowKind::Class || paint == nullptr)
        return nullptr;
    bool erased = false;
    if (window->erase && !window->invalid.isEmpty())
        eraseInvalid(window, &erased);
    paint->fErase = window->erase && !erased;
    QRect area = window->invalid.isEmpty() ? QRect() : window->invalid;
    paint->rcPaint =
        RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    window->invalid = QRect();
    window->erase = false;
    if (erased && window->widget)
        window->widget->update(area);
    HDC dc = window->ownDc;
    if (dc == nullptr) {
        QPointer<QWidget> widget = window->widget;
        dc = platformSurfaceDc(&window->surface, area, QPoint(0, 0), [widget](const QRect& r) {
            if (widget)
                widget->update(r);
        });
    } else {
        dc->clip = area;
    }
    paint->hdc = dc;
    return dc;
}

void EndPaint(HWND handle, const PAINTSTRUCT* paint)
{
    if (paint == nullptr || paint->hdc == nullptr)
        return;
    PlatformWindow* window = platformLive(handle);
    if (window != nullptr && paint->hdc == window->ownDc) {
        window->ownDc->clip = window->surface.rect();
        return;
    }
    if (window == nullptr && handle != nullptr) {
        // The window went while it painted: its own DC was freed with it.
        for (PlatformWindow* other : platformLiveWindows()) {
            if (other->ownDc == paint->hdc)
                return;
        }
    }
    platformFreeSurfaceDc(paint->hdc);
}

HDC GetDC(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || window->surface.isNull())
        return nullptr;
    if (window->ownDc != nullptr)
        return window->ownDc;
    QPointer<QWidget> widget = window->widget;
    return platformSurfaceDc(&window->surface, window->surface.rect(), QPoint(0, 0),
                             [widget](const QRect& r) {
                                 if (widget)
                                     widget->update(r);
                             });
}

int ReleaseDC(HWND handle, HDC dc)
{
    if (dc == nullptr)
        return 0;
    PlatformWindow* window = platformLive(handle);
    if (window != nullptr && window->ownDc == dc)
        return 1;
    platformFreeSurfaceDc(dc);
    return 1;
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

    auto* widget = new ClassWindowWidget(window, child ? parentWindow->widget.data() : nullptr,
                                         child ? Qt::Widget : topLevelFlags(style));
    platformAttachWidget(window, widget);
    widget->setWindowTitle(platformToQt(window->text));
    if (windowClass->record.hIcon != nullptr)
        widget->setWindowIcon(windowClass->record.hIcon->icon);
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
    widget->move(x, y);
    widget->resize(std::max(width, 1), std::max(height, 1));

    if (!child) {
        MINMAXINFO& limits = window->minMax;
        limits.ptMaxSize = POINT{screen.width(), screen.height()};
        limits.ptMaxPosition = POINT{screen.left(), screen.top()};
        limits.ptMinTrackSize =
            POINT{GetSystemMetrics(SM_CXFRAME) * 2 + 100,
                  GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) * 2};
        limits.ptMaxTrackSize = POINT{screen.width() + 8, screen.height() + 8};
        SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        if (!window->alive)
            return nullptr;
        if (style & WS_THICKFRAME) {
            widget->setMinimumSize(limits.ptMinTrackSize.x, limits.ptMinTrackSize.y);
            widget->setMaximumSize(limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y);
        } else {
            widget->setFixedSize(widget->size());
        }
        if (window->parent != nullptr && window->parent->widget) {
            window->parent->widget->winId();
            widget->winId();
            if (widget->windowHandle() != nullptr)
                widget->windowHandle()->setTransientParent(window->parent->widget->windowHandle());
        }
    }
    platformResizeSurface(window, widget->size(), platformBackground(window));
    if (windowClass->record.style & CS_OWNDC) {
        QPointer<QWidget> guarded = widget;
        window->ownDc = platformSurfaceDc(&window->surface, window->surface.rect(), QPoint(0, 0),
                                          [guarded](const QRect& r) {
                                              if (guarded)
                                                  guarded->update(r);
                                          });
    }
    if (style & WS_DISABLED) {
        window->disabled = true;
        widget->setEnabled(false);
    }
    // Qt would show a child along with its parent; here only WS_VISIBLE does.
    if (child && !(style & WS_VISIBLE))
        widget->hide();

    if (SendMessage(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (!window->alive)
        return nullptr;
    SendMessage(
        window, WM_SIZE, SIZE_RESTORED,
        MAKELPARAM(static_cast<WORD>(widget->width()), static_cast<WORD>(widget->height())));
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
            eraseInvalid(window, &erased);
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
    destroyTree(window);
    detach(window);
    if (window->widget) {
        QWidget* widget = window->widget.data();
        widget->hide();
        widget->deleteLater();
    }
    return TRUE;
}

BOOL ShowWindow(HWND handle, int command)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget)
        return FALSE;
    QWidget* widget = window->widget.data();
    BOOL wasVisible = widget->isHidden() ? FALSE : TRUE;
    bool topLevel = widget->isWindow();
    switch (command) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (topLevel)
            widget->showMinimized();
        else
            widget->show();
        break;
    case SW_SHOWMAXIMIZED:
        if (topLevel)
            widget->showMaximized();
        else
            widget->show();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (topLevel) {
            widget->showNormal();
            platformActivate(window);
        } else {
            widget->show();
        }
        break;
    default:
        widget->show();
        if (topLevel && command == SW_SHOW)
            platformActivate(window);
        break;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr)
        return FALSE;
    platformPaintNow(window);
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget)
        return FALSE;
    QWidget* widget = window->widget.data();
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (widget->isWindow()) {
        QSize extra = frameExtra(widget);
        QSize client(std::max(width - extra.width(), 1), std::max(height - extra.height(), 1));
        bool fixed = widget->minimumSize() == widget->maximumSize();
        if (fixed)
            widget->setFixedSize(client);
        widget->move(x, y);
        widget->resize(client);
    } else {
        widget->setGeometry(x, y, width, height);
    }
    if (repaint)
        InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

void InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget)
        return;
    QRect client = window->widget->rect();
    QRect area =
        rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                   .intersected(client)
             : client;
    if (window->kind == WindowKind::Class || window->control == ControlKind::OwnerDraw) {
        if (window->control == ControlKind::OwnerDraw)
            area = client;
        if (area.isEmpty())
            return;
        window->invalid |= area;
        window->erase = window->erase || erase;
        return;
    }
    window->widget->update(area);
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
    if (window->widget)
        window->widget->setEnabled(!disable);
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
    QRect area = widget->isWindow() ? widget->frameGeometry()
                                    : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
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
    return window && window->widget && window->widget->isMinimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND handle)
{
    PlatformWindow* window = platformLive(handle);
    return window && window->widget && window->widget->isMaximized() ? TRUE : FALSE;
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
