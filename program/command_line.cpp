// SPDX-License-Identifier: MIT
// The program's command line, read before any window system is touched: help, version, the
// port overview and mapping, another profile, the exchange without a window and the history. The
// platform parses it from the table below; what each option does is decided here.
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
    "      --history [NAME]   der Verlauf: jeder Austausch mit Datum, Zeit, Seite,\n"
    "                         Konfiguration, Port und Ergebnis, der neueste zuletzt;\n"
    "                         mit NAME nur die der Konfiguration NAME\n"
    "      --csv              mit --history: als CSV mit Kopfzeile\n"
    "\n"
    "Exit-Status von --send: 0 erfolgreich, 1 fehlgeschlagen, 2 nicht gestartet,\n"
    "130 oder 143 durch SIGINT oder SIGTERM beendet.\n"
    "Die Optionen von Qt (-platform, -style, ...) gelten weiter.\n"
    "Protokoll jedes Austauschs: $XDG_STATE_HOME/revuvodi/exchange.log\n"
    "(sonst ~/.local/state/revuvodi/exchange.log)\n"
    "Verlauf jedes Austauschs: $XDG_DATA_HOME/revuvodi/history.sqlite\n"
    "(sonst ~/.local/share/revuvodi/history.sqlite; $REVUVODI_HISTORY statt beider)\n";
const char unknownOptionFormat[] = "unbekannte Option \xE2\x80\x9E%s\xE2\x80\x9C";
const char valueMissingFormat[] = "\xE2\x80\x9E%s\xE2\x80\x9C braucht einen Wert";
const char unexpectedArgumentFormat[] = "unerwartetes Argument \xE2\x80\x9E%s\xE2\x80\x9C";
const char oneActionText[] = "--ports, --map, --send und --history gehen nur einzeln";
const char csvAloneText[] = "--csv gilt nur mit --history";
const char profileFileMissingText[] = "--profile braucht eine Datei";
const char wrongSideFormat[] = "--send erwartet pc oder eib, nicht \xE2\x80\x9E%s\xE2\x80\x9C";
const char noScreenText[] =
    "revuvodi: kein Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt);\n"
    "ohne Fenster gehen --send pc|eib, --ports und --map. Hilfe: revuvodi --help\n";

enum OptionIndex {
    HelpOption,
    VersionOption,
    PortsOption,
    MapOption,
    ProfileOption,
    SendOption,
    HistoryOption,
    CsvOption,
};

CommandOption options[] = {
    {"h,help", FALSE, 0, nullptr},  {"v,version", FALSE, 0, nullptr}, {"ports", FALSE, 0, nullptr},
    {"map", TRUE, 0, nullptr},      {"profile", TRUE, 0, nullptr},    {"send", TRUE, 0, nullptr},
    {"history", FALSE, 0, nullptr}, {"csv", FALSE, 0, nullptr},
};
// The one word after the options that the command line takes: --history's set.
constexpr int wordsTaken = 1;

int wrongCall(const char* format, const char* what)
{
    char line[600];
    std::snprintf(line, sizeof line, format, what);
    std::fprintf(stderr, "revuvodi: %s\nHilfe: revuvodi --help\n", line);
    return 2;
}

bool given(OptionIndex option)
{
    return options[option].given > 0;
}

int sideNamed(const char* name)
{
    std::string side = name;
    for (char& c : side)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return side == "pc" ? PcSide : side == "eib" ? EibSide : NoSide;
}

int sendWithoutWindow(int argc, char** argv)
{
    int side = sideNamed(options[SendOption].value);
    if (side == NoSide)
        return wrongCall(wrongSideFormat, options[SendOption].value);
    instanceHandle = PlatformStartWindowless(argc, argv);
    connectExchangeHost();
    return runExchangeWithoutWindow(side);
}

// The set's name comes as the terminal typed it; the history holds names as the program does.
int showHistory()
{
    const char* word = PlatformOptionsWord(0);
    std::string setName = word != nullptr ? Utf8ToAnsi(word) : std::string();
    return printHistory(word != nullptr ? setName.c_str() : nullptr, given(CsvOption) ? 1 : 0);
}

} // namespace

int ProgramCommandLine(int argc, char** argv)
{
    connectExchangeObservers();
    switch (PlatformParseOptionsAndWords(argc, argv, options, static_cast<int>(std::size(options)),
                                         wordsTaken)) {
    case OPTIONS_UNKNOWN: return wrongCall(unknownOptionFormat, PlatformOptionsError());
    case OPTIONS_NO_VALUE: return wrongCall(valueMissingFormat, PlatformOptionsError());
    case OPTIONS_ARGUMENT: return wrongCall(unexpectedArgumentFormat, PlatformOptionsError());
    }
    if (given(HelpOption)) {
        std::fputs(helpText, stdout);
        return 0;
    }
    if (given(VersionOption)) {
        std::puts("revuvodi " REVUVODI_VERSION);
        return 0;
    }
    if (PlatformOptionsWordCount() > 0 && !given(HistoryOption))
        return wrongCall(unexpectedArgumentFormat, PlatformOptionsWord(0));
    int actions = (given(PortsOption) ? 1 : 0) + (given(MapOption) ? 1 : 0) +
                  (given(SendOption) ? 1 : 0) + (given(HistoryOption) ? 1 : 0);
    if (actions > 1 || options[MapOption].given > 1 || options[SendOption].given > 1)
        return wrongCall("%s", oneActionText);
    if (given(CsvOption) && !given(HistoryOption))
        return wrongCall("%s", csvAloneText);
    if (given(ProfileOption)) {
        if (options[ProfileOption].value[0] == '\0')
            return wrongCall("%s", profileFileMissingText);
        // Kept as the absolute path that it names now, whatever the folder is later.
        static std::string path;
        std::error_code failed;
        std::filesystem::path absolute =
            std::filesystem::absolute(options[ProfileOption].value, failed);
        path = failed ? options[ProfileOption].value : absolute.lexically_normal().string();
        PlatformSetProfilePath(path.c_str());
    }
    if (given(PortsOption))
        return PlatformListPorts();
    if (given(MapOption))
        return PlatformMapPort(options[MapOption].value);
    if (given(SendOption))
        return sendWithoutWindow(argc, argv);
    if (given(HistoryOption))
        return showHistory();
    if (!PlatformWindowSystemNamed()) {
        std::fputs(noScreenText, stderr);
        return 2;
    }
    return -1;
}
