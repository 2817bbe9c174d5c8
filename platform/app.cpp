// SPDX-License-Identifier: MIT
// The application: Qt set up with the look of a classic grey desktop, the program instance,
// system metrics, icons and cursors, the test views of windows, and the end of the session
// through signals.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

#include "platform/entry.h"
#include "platform/gdi_internal.h"
#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window_internal.h"
#include "revuvodi_version.h"

namespace
{

QString sansFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* name : {"Liberation Sans", "DejaVu Sans"}) {
        if (installed.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("Sans Serif");
}

QPalette classicPalette()
{
    const QColor face(192, 192, 192);
    const QColor shadow(128, 128, 128);
    QPalette palette;
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(QPalette::Dark, shadow);
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(240, 240, 240));
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, shadow);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, shadow);
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    return palette;
}

// Fusion with the edges of the classic three-dimensional dialogs: edits, multi-line edits
// and lists sunk into the face by two pixels, push buttons raised with a dark outline, the
// default button framed in black. The simple lines also paint faster than Fusion's rounded,
// smoothed frames, which the exchange's fields are repainted with several times a second.
// Fills a run of one-pixel lines where a line-drawing call would rasterise each of them as a
// polygon: an edit's frame is drawn again with every change of its text.
void fillLine(QPainter* painter, int x1, int y1, int x2, int y2, const QColor& color)
{
    painter->fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                            QPoint(std::max(x1, x2), std::max(y1, y2))),
                      color);
}

class ClassicStyle : public QProxyStyle
{
  public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_FrameLineEdit:
            platformDrawSunkenPanel(painter, option->rect, option->palette);
            return;
        case PE_PanelLineEdit:
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
                int edge = frame->lineWidth;
                painter->fillRect(option->rect.adjusted(edge, edge, -edge, -edge),
                                  option->palette.brush(QPalette::Base));
                if (edge > 0)
                    drawPrimitive(PE_FrameLineEdit, option, painter, widget);
                return;
            }
            break;
        case PE_IndicatorCheckBox:
            // A checked menu item shows the bare check mark, an unchecked one nothing.
            if (qobject_cast<const QMenu*>(widget) != nullptr) {
                if (option->state & State_On)
                    drawCheckMark(painter, option);
                return;
            }
            break;
        case PE_FrameFocusRect: drawDottedFocus(painter, option); return;
        case PE_FrameGroupBox:
            // The etched line of a classic group box: dark grey with white beside it.
            qDrawShadeRect(painter, option->rect, option->palette, true, 1, 0);
            return;
        case PE_Frame:
            if (option->state & State_Sunken) {
                platformDrawSunkenPanel(painter, option->rect, option->palette);
                return;
            }
            break;
        case PE_PanelButtonCommand: {
            bool down = option->state & (State_Sunken | State_On);
            QRect face = option->rect;
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            if (button != nullptr && (button->features & QStyleOptionButton::DefaultButton)) {
                painter->setPen(option->palette.color(QPalette::Shadow));
                painter->drawRect(face.adjusted(0, 0, -1, -1));
                face.adjust(1, 1, -1, -1);
            }
            QBrush fill = option->palette.brush(QPalette::Button);
            qDrawWinButton(painter, face, option->palette, down, &fill);
            return;
        }
        default: break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // The dotted focus mark of the classic desktop, shown whether the focus came by key or
    // by click: every other pixel of a one-pixel frame, black, or white on a dark ground (a
    // chosen list item).
    static void drawDottedFocus(QPainter* painter, const QStyleOption* option)
    {
        QRect r = option->rect;
        if (r.width() < 2 || r.height() < 2)
            return;
        QColor ink = Qt::black;
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        if (focus != nullptr && focus->backgroundColor.isValid() &&
            focus->backgroundColor.lightness() < 128)
            ink = Qt::white;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        auto dot = [&](int x, int y) {
            if (((x + y) & 1) == 0)
                painter->fillRect(x, y, 1, 1, ink);
        };
        for (int x = r.left(); x <= r.right(); ++x) {
            dot(x, r.top());
            dot(x, r.bottom());
        }
        for (int y = r.top() + 1; y < r.bottom(); ++y) {
            dot(r.left(), y);
            dot(r.right(), y);
        }
        painter->restore();
    }

    // Push buttons, check boxes and radio buttons show the focus as the dotted mark around
    // their text, and in no other way.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // A menu bar that the keyboard selected (F10, Alt) has the focus: its title is drawn
        // selected as when a click opens its menu. The mouse passing over draws nothing.
        const auto* title = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && title != nullptr && (option->state & State_Selected) &&
            widget != nullptr && widget->hasFocus()) {
            QStyleOptionMenuItem selected = *title;
            selected.state |= State_Sunken;
            QProxyStyle::drawControl(element, &selected, painter, widget);
            return;
        }
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        bool marked =
            element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton;
        if (!marked || button == nullptr || !(option->state & State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionButton plain = *button;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*button);
        focus.rect = textFocusRect(element, button, widget);
        focus.backgroundColor = option->palette.color(QPalette::Button);
        drawDottedFocus(painter, &focus);
    }

    // Around the text, a pixel or two away from it; the whole inside of a control without.
    QRect textFocusRect(ControlElement element, const QStyleOptionButton* button,
                        const QWidget* widget) const
    {
        bool push = element == CE_PushButton;
        SubElement contents = push                        ? SE_PushButtonContents
                              : element == CE_RadioButton ? SE_RadioButtonContents
                                                          : SE_CheckBoxContents;
        QRect inside = QProxyStyle::subElementRect(contents, button, widget);
        QRect bounds = push ? button->rect.adjusted(3, 3, -3, -3) : button->rect;
        if (button->text.isEmpty())
            return inside.intersected(bounds);
        int align =
            (push ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextShowMnemonic;
        QRect text = button->fontMetrics.boundingRect(inside, align, button->text);
        return text.adjusted(-2, -1, 2, 1).intersected(bounds);
    }

    // Alt pressed and released alone selects the menu bar.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    static void drawCheckMark(QPainter* painter, const QStyleOption* option)
    {
        QRect box = option->rect.adjusted(2, 2, -2, -2);
        QColor ink = option->palette.color(
            (option->state & State_Selected) ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(ink, 2));
        const QPoint points[] = {
            QPoint(box.left(), box.top() + box.height() / 2),
            QPoint(box.left() + box.width() / 3, box.bottom()),
            QPoint(box.right(), box.top()),
        };
        painter->drawPolyline(points, 3);
        painter->restore();
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_DefaultFrameWidth && (qobject_cast<const QLineEdit*>(widget) ||
                                               qobject_cast<const QAbstractScrollArea*>(widget) ||
                                               qobject_cast<const QComboBox*>(widget)))
            return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

int sessionPipe[2] = {-1, -1};

extern "C" void onSessionSignal(int signal)
{
    int saved = errno;
    auto byte = static_cast<unsigned char>(signal);
    ssize_t written = write(sessionPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

int endingSignal = 0;

void quietWindowlessMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Without a window the dialogs are what runs: each is told that the session ends and closes
// its port itself.
void endWindowlessSession()
{
    std::vector<PlatformWindow*> dialogs;
    for (PlatformWindow* window : platformLiveWindows()) {
        if (window->kind == WindowKind::Dialog && !window->isChild())
            dialogs.push_back(window);
    }
    for (PlatformWindow* window : dialogs) {
        if (window->alive)
            SendMessage(window, WM_ENDSESSION, TRUE, 0);
    }
}

void endSession()
{
    if (platformWindowless) {
        endWindowlessSession();
        return;
    }
    std::vector<PlatformWindow*> windows;
    for (PlatformWindow* window : platformLiveWindows()) {
        if (window->kind == WindowKind::Class && !window->isChild())
            windows.push_back(window);
    }
    bool agreed = true;
    for (PlatformWindow* window : windows) {
        if (window->alive && SendMessage(window, WM_QUERYENDSESSION, 0, 0) == 0)
            agreed = false;
    }
    for (PlatformWindow* window : windows) {
        if (window->alive)
            SendMessage(window, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
    }
    // As when the desktop's session ends: once every window agreed, the program goes.
    if (agreed)
        PostQuitMessage(0);
}

} // namespace

bool platformWindowless = false;
bool platformPlatformOptionGiven = false;

HINSTANCE PlatformStartWindowless(int argc, char** argv)
{
    // The dialogs run unseen on Qt's offscreen platform: no display is asked for.
    if (!platformPlatformOptionGiven)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platformWindowless = true;
    // Qt keeps the count for its lifetime, which outlasts the caller's.
    static int count = 0;
    count = argc;
    PlatformInit(&count, argv);
    PlatformInstallSessionSignals();
    return PlatformInstance();
}

int PlatformEndingSignal()
{
    return endingSignal;
}

void PlatformShutDown()
{
    if (qApp == nullptr)
        return;
    platformShutDownWindows();
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        windows.append(widget);
    for (const QPointer<QWidget>& widget : windows) {
        if (widget && widget->parentWidget() == nullptr)
            delete widget.data();
    }
    delete qApp;
    for (int& end : sessionPipe) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

void PlatformInit(int* argc, char** argv)
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int fallbackArgc = 1;
    static char programName[] = "revuvodi";
    static char* fallbackArgv[] = {programName, nullptr};
    bool given = argc != nullptr && argv != nullptr && *argc > 0;
    // Unseen, the offscreen platform's remarks about its screen concern nobody; what Qt
    // reports as critical still goes to stderr.
    if (platformWindowless)
        qInstallMessageHandler(quietWindowlessMessages);
    // Our windows are small and change a few cells at a time. Put through shared memory, each
    // flush makes Qt's X11 backing store wait for the server to release the segment (a round
    // trip, and a second wake-up of the process); sent over the connection, it does not.
    setenv("QT_XCB_NO_MITSHM", "1", 0);
    platformChooseWindowSystem(given ? *argc : fallbackArgc, given ? argv : fallbackArgv);
    // Qt keeps the count and the list for its lifetime; main()'s own outlive it.
    new QApplication(given ? *argc : fallbackArgc, given ? argv : fallbackArgv);
    platformWindowSystemStarted();
    QApplication::setApplicationVersion(QStringLiteral(REVUVODI_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.revuvodi.Revuvodi"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new ClassicStyle);
    QApplication::setPalette(classicPalette());
    QFont font(sansFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
    platformInstallAccessibility();
}

void platformEnsureApp()
{
    if (QCoreApplication::instance() == nullptr)
        PlatformInit(nullptr, nullptr);
}

HINSTANCE PlatformInstance()
{
    static char instance;
    return reinterpret_cast<HINSTANCE>(&instance);
}

int GetSystemMetrics(int index)
{
    platformEnsureApp();
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    switch (index) {
    case SM_CXSCREEN: return screen.width();
    case SM_CYSCREEN: return screen.height();
    case SM_CYCAPTION: return 20;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CYMENU: {
        // What a menu bar of this style and font needs; the frames give it exactly this.
        static const int height = [] {
            QMenuBar sample;
            sample.setNativeMenuBar(false);
            sample.addAction(QStringLiteral("&Xy"));
            return std::max(sample.sizeHint().height(),
                            QFontMetrics(QApplication::font()).height() + 4);
        }();
        return height;
    }
    }
    return 0;
}

namespace
{

// The program's icon as the desktop shows it: "revuvodi" of the icon theme, every size drawn
// for its size, when installed where the theme looks; else the same files of an installation
// elsewhere (../share beside the program) or of the build tree; else the resource's own art.
QIcon desktopIcon(const QIcon& art)
{
    QIcon installed;
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& share :
         {dir + QStringLiteral("/../share"), dir + QStringLiteral("/share")}) {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QString file =
                QStringLiteral("%1/icons/hicolor/%2x%2/apps/revuvodi.png").arg(share).arg(size);
            if (QFileInfo::exists(file))
                installed.addFile(file, QSize(size, size));
        }
        if (!installed.isNull())
            break;
    }
    return QIcon::fromTheme(QStringLiteral("revuvodi"), installed.isNull() ? art : installed);
}

} // namespace

HICON LoadIcon(HINSTANCE, LPCSTR name)
{
    platformEnsureApp();
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (!PlatformFindIconBytes(name, &bytes, &size))
        return nullptr;
    static std::map<const unsigned char*, std::unique_ptr<PlatformIcon>> loaded;
    auto it = loaded.find(bytes);
    if (it != loaded.end())
        return it->second.get();
    QImage image = QImage::fromData(bytes, static_cast<int>(size), "BMP");
    if (image.isNull())
        return nullptr;
    auto icon = std::make_unique<PlatformIcon>();
    icon->icon = desktopIcon(QIcon(QPixmap::fromImage(image)));
    HICON handle = icon.get();
    loaded[bytes] = std::move(icon);
    return handle;
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name)
{
    if (name != IDC_ARROW)
        return nullptr;
    static PlatformIcon arrow{QIcon(), QCursor(Qt::ArrowCursor)};
    return &arrow;
}

DWORD PlatformSurfacePixel(HWND handle, int x, int y)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr)
        return 0;
    if (!window->surface.isNull()) {
        if (!platformSurfaceRect(window->surface).contains(x, y))
            return 0;
        // The first device pixel of the window pixel (x, y).
        const QPoint at = QPointF(QPointF(x, y) * window->surface.devicePixelRatio()).toPoint();
        return static_cast<DWORD>(window->surface.pixel(at)) & 0xFFFFFF;
    }
    if (!window->widget)
        return 0;
    QImage shown = window->widget->grab().toImage();
    QPoint at = QPoint(x, y) * shown.devicePixelRatio();
    if (!shown.rect().contains(at))
        return 0;
    return static_cast<DWORD>(shown.pixel(at)) & 0xFFFFFF;
}

BOOL PlatformSaveScreenshot(HWND handle, const char* pngPath)
{
    PlatformWindow* window = platformLive(handle);
    if (window == nullptr || !window->widget || pngPath == nullptr)
        return FALSE;
    QString path = QString::fromLocal8Bit(pngPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return window->widget->window()->grab().save(path, "PNG") ? TRUE : FALSE;
}

void PlatformInstallSessionSignals()
{
    platformEnsureApp();
    if (sessionPipe[0] >= 0)
        return;
    if (pipe2(sessionPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        sessionPipe[0] = sessionPipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(sessionPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char bytes[64];
        bool any = false;
        ssize_t count;
        while ((count = read(sessionPipe[0], bytes, sizeof bytes)) > 0) {
            any = true;
            endingSignal = bytes[count - 1];
        }
        if (any)
            endSession();
    });
    struct sigaction action {
    };
    action.sa_handler = onSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

// The sunken edge as qDrawWinPanel draws it, pixel for pixel: dark and light outside, shadow
// and midlight inside, each an L of lines that meet at the corners. Qt's line drawing places
// the pixels of an edge that the device cuts, of one too small for its inner L, and of one
// painted through a scale by rules of its own: those it draws itself.
void platformDrawSunkenPanel(QPainter* painter, const QRect& rect, const QPalette& palette)
{
    const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const QTransform& toDevice = painter->deviceTransform();
    QPaintDevice* device = painter->paintEngine() != nullptr ? painter->paintEngine()->paintDevice()
                                                             : painter->device();
    const bool plain = w > 4 && h > 4 && toDevice.type() <= QTransform::TxTranslate &&
                       device != nullptr && device->devicePixelRatio() == 1.0 &&
                       !painter->testRenderHint(QPainter::Antialiasing) &&
                       QRect(0, 0, device->width(), device->height())
                           .contains(rect.translated(qRound(toDevice.dx()), qRound(toDevice.dy())));
    if (!plain) {
        qDrawWinPanel(painter, rect, palette, true);
        return;
    }
    const QColor dark = palette.dark().color(), light = palette.light().color();
    const QColor shadow = palette.shadow().color(), midlight = palette.midlight().color();
    fillLine(painter, x, y + h - 2, x, y, dark);
    fillLine(painter, x, y, x + w - 2, y, dark);
    fillLine(painter, x, y + h - 1, x + w - 1, y + h - 1, light);
    fillLine(painter, x + w - 1, y + h - 1, x + w - 1, y, light);
    fillLine(painter, x + 1, y + h - 3, x + 1, y + 1, shadow);
    fillLine(painter, x + 1, y + 1, x + w - 3, y + 1, shadow);
    fillLine(painter, x + 1, y + h - 2, x + w - 2, y + h - 2, midlight);
    fillLine(painter, x + w - 2, y + h - 2, x + w - 2, y + 1, midlight);
}
