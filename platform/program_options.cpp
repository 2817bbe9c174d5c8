// SPDX-License-Identifier: MIT
// The command line, read with QCommandLineParser before any window system is touched: help,
// version, the port overview and mapping, another profile, and the exchange without a window.
// Qt's own options are accepted here and left in argv for QApplication.

#include "platform/program_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#include "platform/comm_log.h"
#include "platform/comm_ports.h"
#include "platform/profile.h"
#include "platform/window_internal.h"
#include "revuvodi_version.h"

namespace
{

// Turns the argument list into either a finished exit status or -1. The tests run in a fixed
// order: parse errors, stray arguments, help, version, conflicting actions, then the profile path,
// and only after that the port actions, the exchange and the check for a display. Each step
// returns as soon as it settles the outcome, so a later one can rely on the earlier ones having
// passed. An accepted --send leaves its result in sendSide (0 none, 1 pc, 2 eib), which
// PlatformSendSide hands out; it therefore means something only after the command line was
// handled.
int sendSide = 0;

// UTF-8 bytes, written to stdout unconverted. Some literals are split right after an escape
// because a hex escape takes in every hex digit that follows: "\xBC" joined to "ber" would swallow
// the b and the e. Before t, T or h no split is needed.
const char helpText[] =
    "Aufruf: revuvodi [Option]\n"
    "Konfiguriert die beiden Trivo21 einer EIB-Anlage \xC3\xBC"
    "ber die serielle Schnittstelle.\n"
    "Ohne Option \xC3\xB6"
    "ffnet sich das Fenster.\n"
    "\n"
    "  -h, --help             diese Hilfe\n"
    "  -v, --version          die Version des Programms\n"
    "      --ports            COM1 bis COM4 mit Ger\xC3\xA4t und Zustand, dazu die seriellen\n"
    "                         Ger\xC3\xA4te dieses Rechners\n"
    "      --map COMn=GER\xC3\x84T   ordnet COMn (COM1 bis COM4) ein Ger\xC3\xA4t zu; COMn= nimmt\n"
    "                         die Zuordnung zur\xC3\xBC"
    "ck\n"
    "      --profile DATEI    dieses Profil (wie $REVUVODI_WIN_INI)\n"
    "      --send pc|eib      konfiguriert den Trivo21 der PC-Seite (und w\xC3\xA4hlt) oder der\n"
    "                         EIB-Seite ohne Fenster; jede Statusmeldung eine Zeile\n"
    "\n"
    "Exit-Status von --send: 0 erfolgreich, 1 fehlgeschlagen, 2 nicht gestartet,\n"
    "130 oder 143 durch SIGINT oder SIGTERM beendet.\n"
    "Die Optionen von Qt (-platform, -style, ...) gelten weiter.\n"
    "Protokoll jedes Austauschs: $XDG_STATE_HOME/revuvodi/exchange.log\n"
    "(sonst ~/.local/state/revuvodi/exchange.log)\n";

// Qt's own options, so that they pass the parser; QApplication takes them out of argv.
const char* const qtValueOptions[] = {
    "platform",      "platformpluginpath",
    "platformtheme", "plugin",
    "qmljsdebugger", "qwindowgeometry",
    "qwindowicon",   "qwindowtitle",
    "session",       "display",
    "geometry",      "style",
    "stylesheet",    "name",
    "title",
};
// Kept apart from the list above because these take no value: declared with one, -reverse would
// swallow the argument after it.
const char* const qtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Returns the exit status, so that a caller can report and leave in one statement.
int wrongCall(const QString& line)
{
    std::fprintf(stderr, "revuvodi: %s\nHilfe: revuvodi --help\n", line.toLocal8Bit().constData());
    return 2;
}

// The parser's own message names the option between quotes; the rest is said in German.
QString quotedName(const QString& error)
{
    // Takes the text from the first quote to the last. With no quote, or just one (first == last),
    // the whole message is returned instead.
    qsizetype first = error.indexOf(QLatin1Char('\''));
    qsizetype last = error.lastIndexOf(QLatin1Char('\''));
    return first >= 0 && last > first ? error.mid(first + 1, last - first - 1) : error;
}

// The option as the user typed it (the parser gives only its name).
QString asTyped(const QStringList& arguments, const QString& name)
{
    // For the name "foo", the argument "--foo=1" is cut to "--foo", stripped to "foo", and "--foo"
    // is returned. A plain "foo" without a dash does not count; if nothing matches, the bare name
    // is returned.
    for (const QString& argument : arguments) {
        QString bare = argument.section(QLatin1Char('='), 0, 0);
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (argument.startsWith(QLatin1Char('-')) && bare == name)
            return argument.section(QLatin1Char('='), 0, 0);
    }
    return name;
}

bool windowSystemReachable(const QCommandLineParser& parser)
{
    // A platform named on the command line is taken as it is, whatever the environment holds.
    if (parser.isSet(QStringLiteral("platform")))
        return true;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset. No connection is tried, only the
        // setting is looked at.
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

} // namespace

int PlatformSendSide()
{
    return sendSide;
}

int PlatformHandleCommandLine(int argc, char** argv)
{
    // Built by hand, since no application object exists yet to supply it. argv[0] goes in too:
    // parse() takes the first entry for the program's name.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Qt's options come with a single dash; without this mode -style would be read as the bundled
    // letters -s -t -y -l -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption ports(QStringLiteral("ports"), QString());
    const QCommandLineOption map(QStringLiteral("map"), QString(), QStringLiteral("COMn=DEVICE"));
    const QCommandLineOption profile(QStringLiteral("profile"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption send(QStringLiteral("send"), QString(), QStringLiteral("SIDE"));
    // The descriptions are left empty because helpText is printed, not the parser's generated
    // help.
    parser.addOptions({help, version, ports, map, profile, send});
    for (const char* name : qtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : qtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // parse() only reports failure, whereas process() would print its own message and end the
    // program.
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return wrongCall(QStringLiteral("unbekannte Option \u201E%1\u201C")
                                 .arg(asTyped(arguments, parser.unknownOptionNames().first())));
        // What is left is an option without its value.
        return wrongCall(QStringLiteral("\u201E%1\u201C braucht einen Wert")
                             .arg(quotedName(parser.errorText())));
    }
    if (!parser.positionalArguments().isEmpty())
        return wrongCall(QStringLiteral("unerwartetes Argument \u201E%1\u201C")
                             .arg(parser.positionalArguments().first()));
    if (parser.isSet(help)) {
        std::fputs(helpText, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::puts("revuvodi " REVUVODI_VERSION);
        return 0;
    }
    // Counts the different actions: "--ports --send pc" gives 2 and is refused. A repeated --map
    // counts once here, so the number of its values is tested as well. --profile is not counted,
    // as it may go with any of them.
    int actions =
        (parser.isSet(ports) ? 1 : 0) + (parser.isSet(map) ? 1 : 0) + (parser.isSet(send) ? 1 : 0);
    if (actions > 1 || parser.values(map).size() > 1 || parser.values(send).size() > 1)
        return wrongCall(QStringLiteral("--ports, --map und --send gehen nur einzeln"));
    if (parser.isSet(profile)) {
        QString file = parser.value(profile);
        if (file.isEmpty())
            return wrongCall(QStringLiteral("--profile braucht eine Datei"));
        // Static because a raw pointer into it is passed on and must stay valid after this
        // function returns.
        static QByteArray path;
        // Made absolute so that a later change of the working directory cannot redirect it.
        path = QFileInfo(file).absoluteFilePath().toLocal8Bit();
        PlatformSetProfilePath(path.constData());
    }
    if (parser.isSet(ports))
        return PlatformListPorts();
    if (parser.isSet(map))
        return PlatformMapPort(parser.value(map).toLocal8Bit().constData());
    if (parser.isSet(send)) {
        QString side = parser.value(send).toLower();
        if (side != QLatin1String("pc") && side != QLatin1String("eib"))
            return wrongCall(QStringLiteral("--send erwartet pc oder eib, nicht \u201E%1\u201C")
                                 .arg(parser.value(send)));
        // The comparison ignores case, so "PC" gives 1; the error message above quotes the
        // spelling as typed.
        sendSide = side == QLatin1String("pc") ? 1 : 2;
        // The dialog runs unseen on Qt's offscreen platform: no display is asked for.
        if (!parser.isSet(QStringLiteral("platform")))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platformWindowless = true;
        return -1;
    }
    // Reached only when a window is wanted, since --ports, --map and --send have returned by now.
    if (!windowSystemReachable(parser)) {
        std::fputs("revuvodi: kein Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt);\n"
                   "ohne Fenster gehen --send pc|eib, --ports und --map. Hilfe: revuvodi --help\n",
                   stderr);
        return 2;
    }
    return -1;
}
