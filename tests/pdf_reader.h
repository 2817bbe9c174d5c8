// SPDX-License-Identifier: MIT
// A PDF file as its readers see it, through poppler-utils: its text (pdftotext), its number of
// pages (pdfinfo) and its first page as a picture (pdftoppm).
#pragma once

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

// What a command prints on standard output. The tests pass only paths of their own folders,
// which hold no blank or quote.
inline std::string commandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

inline bool havePoppler()
{
    for (const char* tool : {"pdftotext", "pdfinfo", "pdftoppm"}) {
        if (commandOutput(std::string("command -v ") + tool).empty())
            return false;
    }
    return true;
}

// The text (UTF-8) in the layout of the page, pages separated by a form feed.
inline std::string pdfText(const std::string& pdf)
{
    return commandOutput("pdftotext -enc UTF-8 -layout " + pdf + " -");
}

inline int pdfPages(const std::string& pdf)
{
    const std::string info = commandOutput("pdfinfo " + pdf);
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The first page drawn at perInch pixels per inch, saved as PNG at png.
inline QImage pdfPicture(const std::string& pdf, int perInch, const std::string& png)
{
    std::string base = png.substr(0, png.size() - 4);
    commandOutput("pdftoppm -png -r " + std::to_string(perInch) + " -f 1 -l 1 -singlefile " + pdf +
                  " " + base);
    return QImage(QString::fromStdString(png));
}
