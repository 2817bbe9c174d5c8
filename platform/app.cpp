// The application: Qt set up with the look of a classic grey desktop, the program instance,
// system metrics, icons and cursors, the test views of windows, and the end of the session
// through signals.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window_internal.h"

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

int sessionPipe[2] = {-1, -1};

extern "C" void onSessionSignal(int signal)
{
    int saved = errno;
    auto byte = static_cast<unsigned char>(signal);
    ssize_t written = write(sessionPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

void endSession()
{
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

void PlatformInit(int* argc, char** argv)
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int fallbackArgc = 1;
    static char programName[] = "revuvodi";
    static char* fallbackArgv[] = {programName, nullptr};
    bool given = argc != nullptr && argv != nullptr && *argc > 0;
    // Qt keeps the count and the list for its lifetime; main()'s own outlive it.
    new QApplication(given ? *argc : fallbackArgc, given ? argv : fallbackArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(classicPalette());
    QFont font(sansFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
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
    case SM_CYMENU: return QFontMetrics(QApplication::font()).height() + 6;
    }
    return 0;
}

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
    icon->icon = QIcon(QPixmap::fromImage(image));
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
        if (!window->surface.rect().contains(x, y))
            return 0;
        return static_cast<DWORD>(window->surface.pixel(x, y)) & 0xFFFFFF;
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
        while (read(sessionPipe[0], bytes, sizeof bytes) > 0)
            any = true;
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
