// SPDX-License-Identifier: MIT
// Which window system the program runs on, chosen before Qt starts, and what the user is told
// when Qt cannot start it.
//
// On a Wayland session that also offers X11 (XWayland), X11: there a window's place is known
// and kept from one run to the next. On a Wayland-only session, Wayland. -platform and
// QT_QPA_PLATFORM choose as always. When Qt cannot start the window system (its plug-in is not
// installed, or the display does not answer), the program says so in German on stderr, with
// the package to install, and ends with 2, where Qt would abort in English.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window_internal.h"

namespace
{

// What the user is told when the window system cannot be started.
const char missingPluginText[] = "revuvodi: kein Fenster m\xC3\xB6glich: das Qt-Plattformmodul "
                                 "\xE2\x80\x9E%s\xE2\x80\x9C ist nicht installiert.\n";
const char installHintText[] = "Es ist im Paket %s: sudo apt install %s\n";
const char installedPluginsText[] = "Installiert sind: %s\n";
const char noPluginsText[] = "keine";
const char noDisplayText[] =
    "revuvodi: kein Fenster m\xC3\xB6glich: die Anzeige antwortet nicht (%s, %s).\n";
const char otherPlatformText[] =
    "Eine andere Plattform: -platform NAME oder QT_QPA_PLATFORM=NAME\n";

// The package of Debian that holds the plug-ins of a window system, or nullptr.
const char* packageOf(const QString& name)
{
    if (name.startsWith(QLatin1String("wayland")))
        return "qt6-wayland";
    if (name == QLatin1String("xcb"))
        return "libqt6gui6";
    return nullptr;
}

bool set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// The window systems Qt is asked for, in its order: -platform, else QT_QPA_PLATFORM (a list
// separated by ';', each name perhaps with ":options").
QString askedPlatforms(int argc, char** argv)
{
    for (int i = 1; argv != nullptr && i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
}

QStringList platformNames(const QString& asked)
{
    QStringList names;
    for (const QString& entry : asked.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    return names;
}

struct Startup {
    QString asked; // what Qt was asked for, as asked
    QString pluginPath;
    bool choseItself = false; // QT_QPA_PLATFORM was set here, and is taken back once Qt runs
    QtMessageHandler previous = nullptr;
    struct Remark {
        QtMsgType type;
        std::string category;
        QString text;
    };
    std::vector<Remark> heldBack; // what Qt said while it started
};

Startup& startup()
{
    static Startup state;
    return state;
}

// The keys of the platform plug-ins that Qt can find now (it looks where its libraries
// are, in QT_PLUGIN_PATH, and where -platformpluginpath or QT_QPA_PLATFORM_PLUGIN_PATH say).
QStringList installedPlatforms()
{
    QStringList folders;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    const QString extra = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH"));
    for (const QString& path : {startup().pluginPath, extra}) {
        if (!path.isEmpty())
            folders << path;
    }
    QStringList keys;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
            const QJsonObject meta =
                QPluginLoader(dir.absoluteFilePath(file)).metaData().value("MetaData").toObject();
            for (const auto& key : meta.value("Keys").toArray()) {
                const QString name = key.toString().toLower();
                if (!name.isEmpty() && !keys.contains(name))
                    keys << name;
            }
        }
    }
    keys.sort();
    return keys;
}

void sayWhyNoWindow()
{
    // Unasked, Qt starts its default: X11.
    const QString asked = startup().asked.isEmpty() ? QStringLiteral("xcb") : startup().asked;
    const QStringList names = platformNames(asked);
    const QStringList installed = installedPlatforms();
    for (const QString& name : names) {
        if (installed.contains(name)) {
            // The plug-in is there: it is the display that does not answer.
            const char* variable =
                name.startsWith(QLatin1String("wayland")) ? "WAYLAND_DISPLAY" : "DISPLAY";
            const char* value = std::getenv(variable);
            const std::string where = std::string(variable) + "=" + (value ? value : "");
            std::fprintf(stderr, noDisplayText, name.toLocal8Bit().constData(), where.c_str());
            std::fputs(otherPlatformText, stderr);
            return;
        }
    }
    const QString first = names.isEmpty() ? asked : names.first();
    std::fprintf(stderr, missingPluginText, first.toLocal8Bit().constData());
    if (const char* package = packageOf(first))
        std::fprintf(stderr, installHintText, package, package);
    const QByteArray list = installed.join(QStringLiteral(", ")).toLocal8Bit();
    std::fprintf(stderr, installedPluginsText,
                 installed.isEmpty() ? noPluginsText : list.constData());
    std::fputs(otherPlatformText, stderr);
}

// While Qt starts, what it says is held back: if it cannot start, the user reads the reason in
// German instead; if it can, its remarks follow as Qt would have printed them.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        sayWhyNoWindow();
        std::fflush(stderr);
        std::_Exit(2);
    }
    startup().heldBack.push_back(
        {type, context.category != nullptr ? context.category : "default", text});
}

} // namespace

void platformChooseWindowSystem(int argc, char** argv)
{
    Startup& state = startup();
    state.asked = askedPlatforms(argc, argv);
    for (int i = 1; argv != nullptr && i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platformpluginpath") == 0 ||
            std::strcmp(argv[i], "--platformpluginpath") == 0)
            state.pluginPath = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (state.asked.isEmpty()) {
        const bool wayland =
            set("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
        const char* choice = nullptr;
        // X11 where the session offers it, so that the window's place is kept; Wayland when
        // its display does not answer (a DISPLAY left over from another session).
        if (wayland)
            choice = set("DISPLAY") ? "xcb;wayland" : "wayland";
        if (choice != nullptr) {
            setenv("QT_QPA_PLATFORM", choice, 1);
            state.asked = QString::fromLatin1(choice);
            state.choseItself = true;
        }
    }
    state.previous = qInstallMessageHandler(startupMessages);
}

void platformWindowSystemStarted()
{
    Startup& state = startup();
    // Programs the user starts from here choose for themselves.
    if (state.choseItself)
        unsetenv("QT_QPA_PLATFORM");
    qInstallMessageHandler(state.previous);
    for (const Startup::Remark& remark : state.heldBack) {
        const QMessageLogContext context(nullptr, 0, nullptr, remark.category.c_str());
        qt_message_output(remark.type, context, remark.text);
    }
    state.heldBack.clear();
}

bool platformKnowsWindowPlaces()
{
    // A Wayland client neither learns nor chooses where its windows are.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
