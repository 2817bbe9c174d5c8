// SPDX-License-Identifier: MIT
// The program's command line, read before any window system is touched: help, version, the
// port overview and mapping, another profile, the exchange and the check without a window, and
// the history. The platform parses it from the table below; what each option does is decided
// here.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "link/exchange_outcome.h"
#include "platform/comm_ports.h"
#include "platform/entry.h"
#include "platform/options.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "program/exchange_observers.h"
#include "program/history/history_print.h"
#include "program/program_commands.h"
#include "program/protocol_source.h"
#include "program/send_command.h"
#include "revuvodi_version.h"
#include "ui/dialog_runners.h"
#include "ui/program_handles.h"

namespace
{

// The texts of the command line are written as they are, in UTF-8.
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
    "      --check eib        pr\xC3\xBC"
    "ft ohne Fenster, ob der Trivo21 der EIB-Seite h\xC3\xA4lt,\n"
    "                         was die aktuelle Konfiguration schreiben w\xC3\xBCrde; schreibt\n"
    "                         selbst nichts (kein AT&F, kein &w, kein ATD)\n"
    "      --timeout SEKUNDEN so lange warten --send und --check h\xC3\xB6"
    "chstens auf jede\n"
    "                         erwartete Antwort des Trivo21, gleich was sonst ankommt\n"
    "                         (Vorgabe 120); dann \xE2\x80\x9EZeit\xC3\xBC"
    "berschreitung\xE2\x80\x9C und Exit-Status 1\n"
    "      --history [NAME]   der Verlauf: jeder Austausch mit Datum, Zeit, Seite,\n"
    "                         Konfiguration, Port und Ergebnis, der neueste zuletzt;\n"
    "                         mit NAME nur die der Konfiguration NAME\n"
    "      --csv              mit --history: als CSV mit Kopfzeile\n"
    "      --protocol NAME --output DATEI.pdf\n"
    "                         schreibt das Inbetriebnahmeprotokoll der Konfiguration NAME\n"
    "                         als PDF, ohne Fenster\n"
    "\n"
    "Exit-Status von --send: 0 erfolgreich, 1 fehlgeschlagen, 2 nicht gestartet,\n"
    "130 oder 143 durch SIGINT oder SIGTERM beendet. Von --check: 0 alles stimmt,\n"
    "1 abweichend oder nicht lesbar, 2 nicht gestartet, 130 oder 143 wie --send.\n"
    "Von --protocol: 0 geschrieben, 2 nicht (der Grund steht auf stderr).\n"
    "Die Optionen von Qt (-platform, -style, ...) gelten weiter.\n"
    "Protokoll jedes Austauschs: $XDG_STATE_HOME/revuvodi/exchange.log\n"
    "(sonst ~/.local/state/revuvodi/exchange.log)\n"
    "Verlauf jedes Austauschs: $XDG_DATA_HOME/revuvodi/history.sqlite\n"
    "(sonst ~/.local/share/revuvodi/history.sqlite; $REVUVODI_HISTORY statt beider)\n";
// Each format here takes exactly one %s, which wrongCall fills with the escaped word the user
// typed. The texts without a %s are passed as that word, with "%s" as the format, so a new message
// has to fit one of the two shapes.
const char unknownOptionFormat[] = "unbekannte Option \xE2\x80\x9E%s\xE2\x80\x9C";
const char valueMissingFormat[] = "\xE2\x80\x9E%s\xE2\x80\x9C braucht einen Wert";
const char unexpectedArgumentFormat[] = "unerwartetes Argument \xE2\x80\x9E%s\xE2\x80\x9C";
const char oneActionText[] =
    "--ports, --map, --send, --check, --history und --protocol gehen nur einzeln";
const char csvAloneText[] = "--csv gilt nur mit --history";
const char outputMissingText[] = "--protocol braucht --output DATEI.pdf";
const char outputAloneText[] = "--output geht nur mit --protocol";
const char notAnsiFormat[] =
    "\xE2\x80\x9E%s\xE2\x80\x9C enth\xC3\xA4lt Zeichen, die das Programm nicht halten kann";
const char profileFileMissingText[] = "--profile braucht eine Datei";
const char wrongSideFormat[] = "--send erwartet pc oder eib, nicht \xE2\x80\x9E%s\xE2\x80\x9C";
const char wrongCheckFormat[] = "--check erwartet eib, nicht \xE2\x80\x9E%s\xE2\x80\x9C";
const char wrongTimeoutFormat[] =
    "--timeout erwartet Sekunden von 1 bis 86400, nicht \xE2\x80\x9E%s\xE2\x80\x9C";
const char timeoutAloneText[] = "--timeout gilt nur mit --send oder --check";
// Goes to stderr by itself, not through wrongCall, so it carries its own program name in front and
// its own line about the help.
const char noScreenText[] =
    "revuvodi: kein Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt);\n"
    "ohne Fenster gehen --send pc|eib, --check eib, --history, --protocol, --ports und\n"
    "--map.\n"
    "Hilfe: revuvodi --help\n";

// These values are the indexes into the options table below. Both lists must keep the same order:
// an entry added or moved in only one of them makes given() and the value look-ups read another
// option.
enum OptionIndex {
    HelpOption,
    VersionOption,
    PortsOption,
    MapOption,
    ProfileOption,
    SendOption,
    CheckOption,
    HistoryOption,
    CsvOption,
    ProtocolOption,
    OutputOption,
    TimeoutOption,
};

// Each entry holds the names, whether a value must follow, how often the option was given and its
// value; the parser fills in the last two. --history is marked as taking no value because its name
// is optional: the name arrives as a free word and is fetched with PlatformOptionsWord.
CommandOption options[] = {
    {"h,help", FALSE, 0, nullptr},  {"v,version", FALSE, 0, nullptr}, {"ports", FALSE, 0, nullptr},
    {"map", TRUE, 0, nullptr},      {"profile", TRUE, 0, nullptr},    {"send", TRUE, 0, nullptr},
    {"check", TRUE, 0, nullptr},    {"history", FALSE, 0, nullptr},   {"csv", FALSE, 0, nullptr},
    {"protocol", TRUE, 0, nullptr}, {"output", TRUE, 0, nullptr},     {"timeout", TRUE, 0, nullptr},
};
// The one word after the options that the command line takes: --history's set.
constexpr int wordsTaken = 1;

// A day is longer than any exchange could wait for good reason.
constexpr int longestWaitSeconds = 86400;

// `what` is as the user typed it, and shown escaped.
int wrongCall(const char* format, const char* what)
{
    // snprintf cuts a longer text at the buffer's size and still ends it with a zero, so a very
    // long argument shortens the message and nothing more.
    char line[2400];
    std::snprintf(line, sizeof line, format, EscapeText(what, TEXT_UTF8).c_str());
    std::fprintf(stderr, "revuvodi: %s\nHilfe: revuvodi --help\n", line);
    // Returned so that callers can write "return wrongCall(...)": 2 is the exit status the help
    // gives for not started.
    return 2;
}

bool given(OptionIndex option)
{
    // The parser counts occurrences, so this is true for repeated options too; where a repetition
    // matters, ProgramCommandLine looks at the count itself.
    return options[option].given > 0;
}

// The whole word has to match, in either case: "EIB" and "eib" give EibSide, while "ei" or an
// empty word gives NoSide.
int sideNamed(const char* name)
{
    std::string side = name;
    // Only A to Z are changed, by arithmetic and not by tolower, so the result does not depend on
    // the locale and bytes of UTF-8 characters stay as they are.
    for (char& c : side)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return side == "pc" ? PcSide : side == "eib" ? EibSide : NoSide;
}

// The seconds of --timeout: digits only, 1 to a day; 0 for anything else.
int waitSecondsNamed(const char* text)
{
    long seconds = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // The limit is tested before the next digit is added, so seconds is at most 86400 when
        // multiplied and cannot overflow, however long the text. With "999999", the fifth digit
        // makes 99999 and the sixth finds it too large and returns 0.
        if (*p < '0' || *p > '9' || seconds > longestWaitSeconds)
            return 0;
        seconds = seconds * 10 + (*p - '0');
    }
    // Catches a number that passes the limit only with its last digit: "86401" leaves the loop as
    // 86401 and becomes 0 here. An empty text and "0" also end as 0, while leading zeros do no
    // harm ("007" is 7).
    return seconds <= longestWaitSeconds ? static_cast<int>(seconds) : 0;
}

// The seconds that --timeout gives, the default without it; 0 when it gives none (said).
int waitSecondsGiven()
{
    if (!given(TimeoutOption))
        return DefaultWaitSeconds;
    int waitSeconds = waitSecondsNamed(options[TimeoutOption].value);
    // The status from wrongCall is dropped because this function returns seconds; the callers take
    // the 0 as the sign to end with 2 and print nothing more.
    if (waitSeconds == 0)
        wrongCall(wrongTimeoutFormat, options[TimeoutOption].value);
    return waitSeconds;
}

// The side and the waiting time are both checked before the platform is started, so a mistyped
// call ends with 2 before any exchange is set up.
int sendWithoutWindow(int argc, char** argv)
{
    int side = sideNamed(options[SendOption].value);
    if (side == NoSide)
        return wrongCall(wrongSideFormat, options[SendOption].value);
    int waitSeconds = waitSecondsGiven();
    if (waitSeconds == 0)
        return 2;
    instanceHandle = PlatformStartWindowless(argc, argv);
    connectExchangeHost();
    return runExchangeWithoutWindow(side, waitSeconds);
}

int checkWithoutWindow(int argc, char** argv)
{
    // "pc" is a side that sideNamed knows, but it is refused here like any unknown word, since the
    // check exists only for the EIB side.
    if (sideNamed(options[CheckOption].value) != EibSide)
        return wrongCall(wrongCheckFormat, options[CheckOption].value);
    int waitSeconds = waitSecondsGiven();
    if (waitSeconds == 0)
        return 2;
    instanceHandle = PlatformStartWindowless(argc, argv);
    connectExchangeHost();
    return runCheckWithoutWindow(waitSeconds);
}

// The set's name comes as the terminal typed it; the history holds names as the program does.
int showHistory()
{
    // No word and an empty word stay different: without a word printHistory gets nullptr, with ""
    // it gets an empty name. setName is a local of its own so that the pointer from c_str() stays
    // valid during the call.
    const char* word = PlatformOptionsWord(0);
    std::string setName = word != nullptr ? Utf8ToAnsi(word) : std::string();
    return printHistory(word != nullptr ? setName.c_str() : nullptr, given(CsvOption) ? 1 : 0);
}

// A text of the command line (UTF-8) as the program's texts are (Windows-1252); false when it
// holds a character that Windows-1252 has not.
bool asProgramText(const char* typed, std::string* text)
{
    // The losses are a running count, so only the difference across this one conversion tells
    // whether this text lost a character. The text is stored even when the result is false, and
    // the caller must then not use it.
    const unsigned long lossesBefore = Utf8ToAnsiLosses();
    *text = Utf8ToAnsi(typed);
    return Utf8ToAnsiLosses() == lossesBefore;
}

// The set's commissioning protocol as a PDF file, drawn unseen (the fonts need the GUI).
int protocolWithoutWindow(int argc, char** argv)
{
    // The missing output file is reported first, then a name or path that cannot be converted. All
    // of this comes before the platform starts, so these mistakes cost no start-up.
    if (!given(OutputOption) || options[OutputOption].value[0] == '\0')
        return wrongCall("%s", outputMissingText);
    std::string setName;
    std::string path;
    if (!asProgramText(options[ProtocolOption].value, &setName))
        return wrongCall(notAnsiFormat, options[ProtocolOption].value);
    if (!asProgramText(options[OutputOption].value, &path))
        return wrongCall(notAnsiFormat, options[OutputOption].value);
    instanceHandle = PlatformStartWindowless(argc, argv);
    char reason[600];
    // Anything but 0 means that no protocol was written; the explanation is then in the buffer,
    // whose size is passed along.
    if (writeSetProtocol(setName.c_str(), path.c_str(), reason, sizeof reason) != 0) {
        ReportProblem(reason);
        return 2;
    }
    return 0;
}

} // namespace

// Returns the exit status when the command line has settled everything, or -1 when the caller
// should go on and open the window. The checks run from general to particular, and the first one
// that fails decides the message.
int ProgramCommandLine(int argc, char** argv)
{
    // Both connections are made before parsing, so they are in place on every path, including the
    // one that returns -1 and goes on to the window.
    connectExchangeObservers();
    connectProgramCommands();
    switch (PlatformParseOptionsAndWords(argc, argv, options, static_cast<int>(std::size(options)),
                                         wordsTaken)) {
    case OPTIONS_UNKNOWN: return wrongCall(unknownOptionFormat, PlatformOptionsError());
    case OPTIONS_NO_VALUE: return wrongCall(valueMissingFormat, PlatformOptionsError());
    case OPTIONS_ARGUMENT: return wrongCall(unexpectedArgumentFormat, PlatformOptionsError());
    }
    // Help and version come before the checks for conflicts, so "--help --ports --send pc" prints
    // the help. An option the parser rejects is still reported first.
    if (given(HelpOption)) {
        std::fputs(helpText, stdout);
        return 0;
    }
    if (given(VersionOption)) {
        std::puts("revuvodi " REVUVODI_VERSION);
        return 0;
    }
    // The parser lets one free word through for any call, so it is refused here unless --history
    // is there to take it: "revuvodi foo" ends with a message naming foo.
    if (PlatformOptionsWordCount() > 0 && !given(HistoryOption))
        return wrongCall(unexpectedArgumentFormat, PlatformOptionsWord(0));
    // Each action counts once here, however often it was given. "--send pc --send eib" therefore
    // makes only 1, which is why the counts of the options with a value are tested as well. A
    // repeated --ports or --history passes, as there is no second value to choose between.
    int actions = (given(PortsOption) ? 1 : 0) + (given(MapOption) ? 1 : 0) +
                  (given(SendOption) ? 1 : 0) + (given(CheckOption) ? 1 : 0) +
                  (given(HistoryOption) ? 1 : 0) + (given(ProtocolOption) ? 1 : 0);
    if (actions > 1 || options[MapOption].given > 1 || options[SendOption].given > 1 ||
        options[CheckOption].given > 1 || options[ProtocolOption].given > 1 ||
        options[OutputOption].given > 1)
        return wrongCall("%s", oneActionText);
    if (given(TimeoutOption) && !given(SendOption) && !given(CheckOption))
        return wrongCall("%s", timeoutAloneText);
    if (given(CsvOption) && !given(HistoryOption))
        return wrongCall("%s", csvAloneText);
    if (given(OutputOption) && !given(ProtocolOption))
        return wrongCall("%s", outputAloneText);
    // Set before any action is run, so that the actions below and the window work with this
    // profile.
    if (given(ProfileOption)) {
        if (options[ProfileOption].value[0] == '\0')
            return wrongCall("%s", profileFileMissingText);
        // Kept as the absolute path that it names now, whatever the folder is later.
        static std::string path;
        // With an error_code, absolute() reports a failure instead of throwing, and the path is
        // then kept as typed. Otherwise "." and ".." are resolved by text alone: "../a.ini" typed
        // in /home/x becomes /home/a.ini.
        std::error_code failed;
        std::filesystem::path absolute =
            std::filesystem::absolute(options[ProfileOption].value, failed);
        path = failed ? options[ProfileOption].value : absolute.lexically_normal().string();
        PlatformSetProfilePath(path.c_str());
    }
    // At most one action is left by now, so the order of these tests does not matter.
    if (given(PortsOption))
        return PlatformListPorts();
    if (given(MapOption))
        return PlatformMapPort(options[MapOption].value);
    if (given(SendOption))
        return sendWithoutWindow(argc, argv);
    if (given(CheckOption))
        return checkWithoutWindow(argc, argv);
    if (given(HistoryOption))
        return showHistory();
    if (given(ProtocolOption))
        return protocolWithoutWindow(argc, argv);
    // Reached only without an action, so the commands that need no window still run where no
    // screen is named.
    if (!PlatformWindowSystemNamed()) {
        std::fputs(noScreenText, stderr);
        return 2;
    }
    return -1;
}
