// SPDX-License-Identifier: MIT
// The process entry: the program's command line first (what needs no window ends here), then
// the GUI and the session signals, then the program's WinMain with its command line as one
// Windows-1252 text.
#include <string>
#include <vector>

#include "platform/entry.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window.h"

int main(int argc, char** argv)
{
    int done = ProgramCommandLine(argc, argv);
    if (done >= 0) {
        PlatformShutDown(); // the GUI, where the command line needed one unseen
        return done;
    }
    PlatformInit(&argc, argv);
    PlatformInstallSessionSignals();
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string argument = Utf8ToAnsi(argv[i]);
        if (!line.empty())
            line += ' ';
        // Quoted as the original desktop's shell would, so that one argument stays one.
        if (argument.find(' ') != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
    }
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    int result = WinMain(PlatformInstance(), nullptr, commandLine.data(), SW_SHOWNORMAL);
    PlatformShutDown();
    return result;
}
