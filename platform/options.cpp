// SPDX-License-Identifier: MIT
// The command line read with QCommandLineParser, before any window system is touched: the
// program's table of options, and Qt's own, which are accepted here and left in argv for
// QApplication.

#include "platform/options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window_internal.h"

namespace
{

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
const char* const qtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

std::vector<std::string> values; // the options' values of the last parse
std::vector<std::string> words;  // and its words that are no option
std::string error;
bool platformNamed = false;

// The parser's own message names the option between quotes.
QString quotedName(const QString& text)
{
    qsizetype first = text.indexOf(QLatin1Char('\''));
    qsizetype last = text.lastIndexOf(QLatin1Char('\''));
    return first >= 0 && last > first ? text.mid(first + 1, last - first - 1) : text;
}

// The option as the user typed it (the parser gives only its name).
QString asTyped(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments) {
        QString bare = argument.section(QLatin1Char('='), 0, 0);
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (argument.startsWith(QLatin1Char('-')) && bare == name)
            return argument.section(QLatin1Char('='), 0, 0);
    }
    return name;
}

// Arguments pass the parser byte for byte: read as Latin-1 and written back so, every byte is
// one character and comes back as it was, also one that begins no UTF-8 character in a path.
// The options' names are ASCII and match as ever.
QString fromBytes(const char* bytes)
{
    return QString::fromLatin1(bytes);
}

std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

int fail(int result, const QString& what)
{
    error = toBytes(what);
    return result;
}

} // namespace

int PlatformParseOptions(int argc, char** argv, CommandOption* options, int count)
{
    return PlatformParseOptionsAndWords(argc, argv, options, count, 0);
}

int PlatformParseOptionsAndWords(int argc, char** argv, CommandOption* options, int count,
                                 int maxWords)
{
    error.clear();
    platformNamed = false;
    values.assign(static_cast<std::size_t>(count), std::string());
    words.clear();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fromBytes(argv[i]);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    std::vector<QCommandLineOption> programOptions;
    for (int i = 0; i < count; ++i) {
        QStringList names = QString::fromLatin1(options[i].names).split(QLatin1Char(','));
        programOptions.emplace_back(names, QString(),
                                    options[i].takesValue ? QStringLiteral("value") : QString());
        parser.addOption(programOptions.back());
        options[i].given = 0;
        options[i].value = nullptr;
    }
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

    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return fail(OPTIONS_UNKNOWN, asTyped(arguments, parser.unknownOptionNames().first()));
        // What is left is an option without its value.
        return fail(OPTIONS_NO_VALUE, quotedName(parser.errorText()));
    }
    const QStringList given = parser.positionalArguments();
    const qsizetype allowed = maxWords > 0 ? maxWords : 0;
    if (given.size() > allowed)
        return fail(OPTIONS_ARGUMENT, given[allowed]);
    for (const QString& word : given)
        words.push_back(toBytes(word));
    platformNamed = parser.isSet(QStringLiteral("platform"));
    platformPlatformOptionGiven = platformNamed;
    for (int i = 0; i < count; ++i) {
        const QCommandLineOption& option = programOptions[static_cast<std::size_t>(i)];
        if (!parser.isSet(option))
            continue;
        if (options[i].takesValue) {
            QStringList given = parser.values(option);
            options[i].given = static_cast<int>(given.size());
            values[static_cast<std::size_t>(i)] = toBytes(given.last());
            options[i].value = values[static_cast<std::size_t>(i)].c_str();
        } else {
            options[i].given = 1;
        }
    }
    return OPTIONS_OK;
}

int PlatformOptionsWordCount()
{
    return static_cast<int>(words.size());
}

LPCSTR PlatformOptionsWord(int index)
{
    if (index < 0 || index >= static_cast<int>(words.size()))
        return nullptr;
    return words[static_cast<std::size_t>(index)].c_str();
}

LPCSTR PlatformOptionsError()
{
    return error.c_str();
}

BOOL PlatformWindowSystemNamed()
{
    if (platformNamed)
        return TRUE;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return TRUE;
    }
    return FALSE;
}
