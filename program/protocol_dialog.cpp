// SPDX-License-Identifier: MIT
// The protocol dialog: the sets in a name box and, below, each with its latest outcome; the
// chosen set's protocol goes to a printer through the print dialog or into a PDF file
// through the save dialog. Whatever cannot be done is said in a box owned by the dialog.
#include "program/protocol_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg.h"
#include "platform/text.h"
#include "platform/windows.h"
#include "program/history/history.h"
#include "program/protocol_source.h"
#include "resources/resource_ids.h"
#include "settings/current_settings.h"
#include "settings/parameter_sets.h"
#include "settings/set_names.h"
#include "ui/dialog_runners.h"

namespace
{

const char errorCaption[] = "Fehler";
const char noSetText[] = "Bitte eine Konfiguration w\xE4hlen.";
const char noExchangeText[] = "noch kein Vorgang";
const char completeShort[] = "Inbetriebnahme abgeschlossen";
const char lineFormat[] = "%s \x96 %s (%s)";
const char checkShortFormat[] = "%s, Pr\xFC"
                                "fung: %.*s";
const char emptyLineFormat[] = "%s \x96 %s";
const char saveTitle[] = "Protokoll als PDF speichern";
const char pdfFilter[] = "PDF-Dateien (*.pdf)\0*.pdf\0";
const char pdfExtension[] = "pdf";
const char proposedFormat[] = "%s %s.pdf";

using namespace ProtocolControls;

void addName(std::vector<std::string>* names, const char* name)
{
    for (const std::string& known : *names) {
        if (sameSetName(known.c_str(), name) != 0)
            return;
    }
    names->push_back(name);
}

void addSetName(const char* name, void* context)
{
    addName(static_cast<std::vector<std::string>*>(context), name);
}

void addHistoryName(const HistoryRow& row, void* context)
{
    if (row.used.setName[0] != '\0')
        addName(static_cast<std::vector<std::string>*>(context), row.used.setName);
}

// The sets of the profile, and those that only the history still knows (a set deleted after
// it was put into service keeps its protocol).
std::vector<std::string> setNames()
{
    std::vector<std::string> names;
    listSetNames(addSetName, &names);
    forEachHistoryRow(nullptr, addHistoryName, &names);
    return names;
}

void showOverview(HWND dialog, const std::vector<std::string>& names)
{
    std::string text;
    std::vector<ProtocolRow> rows;
    for (const std::string& name : names) {
        const int count = protocolRowsOf(name.c_str(), &rows);
        char line[700];
        if (count < 0)
            std::snprintf(line, sizeof line, emptyLineFormat, name.c_str(), historyProblem());
        else
            overviewLine(name.c_str(), rows.data(), count, line, sizeof line);
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    SetDlgItemText(dialog, overviewField, text.c_str());
}

BOOL openProtocolDialog(HWND dialog)
{
    const std::vector<std::string> names = setNames();
    for (const std::string& name : names)
        SendDlgItemMessage(dialog, setBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    readCurrentSetName();
    SetDlgItemText(dialog, setBox, CurrentSettings.currentSetName);
    showOverview(dialog, names);
    return TRUE;
}

void sayWhy(HWND dialog, const char* reason)
{
    MessageBox(dialog, reason, errorCaption, MB_OK | MB_ICONHAND);
}

// The chosen set's name; false (and said) when none is chosen.
bool chosenSet(HWND dialog, char* name, int size)
{
    GetDlgItemText(dialog, setBox, name, size);
    if (name[0] != '\0')
        return true;
    sayWhy(dialog, noSetText);
    return false;
}

// The chosen set, when it has a protocol to print or save; false (and said) when none is
// chosen or it has nothing recorded, before a print or file dialog asks anything.
bool chosenProtocol(HWND dialog, char* name, int size)
{
    if (!chosenSet(dialog, name, size))
        return false;
    char reason[400];
    if (protocolMissing(name, reason, sizeof reason) == 0)
        return true;
    sayWhy(dialog, reason);
    return false;
}

void printChosen(HWND dialog)
{
    char name[100];
    if (!chosenProtocol(dialog, name, sizeof name))
        return;
    char reason[400];
    PRINTDLG request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = dialog;
    request.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    if (!PrintDlg(&request) || request.hDC == nullptr)
        return;
    if (printSetProtocol(name, request.hDC, reason, sizeof reason) != 0)
        sayWhy(dialog, reason);
    DeleteDC(request.hDC);
}

// The file's proposed name: the title and the set, without what a file name cannot hold.
void proposedFile(const char* name, char* file, int size)
{
    std::snprintf(file, static_cast<std::size_t>(size), proposedFormat, ProtocolTitle, name);
    for (char* p = file; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            *p = '-';
    }
}

void saveChosen(HWND dialog)
{
    char name[100];
    if (!chosenProtocol(dialog, name, sizeof name))
        return;
    char path[1024];
    proposedFile(name, path, sizeof path);
    OPENFILENAME request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = dialog;
    request.lpstrFilter = pdfFilter;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrTitle = saveTitle;
    request.Flags = OFN_OVERWRITEPROMPT;
    request.lpstrDefExt = pdfExtension;
    if (!GetSaveFileName(&request))
        return;
    char reason[400];
    if (writeSetProtocol(name, path, reason, sizeof reason) != 0)
        sayWhy(dialog, reason);
}

BOOL protocolCommand(HWND dialog, WORD id)
{
    switch (id) {
    case printButton: printChosen(dialog); return TRUE;
    case pdfButton: saveChosen(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    }
    return FALSE;
}

} // namespace

BOOL CALLBACK protocolDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: return openProtocolDialog(dialog);
    case WM_COMMAND: return protocolCommand(dialog, LOWORD(wParam));
    }
    return FALSE;
}

void runProtocolDialog()
{
    runDialog("Protokoll", protocolDialogProc);
}

LPSTR overviewLine(const char* setName, const ProtocolRow* rows, int count, LPSTR text, int size)
{
    const std::size_t width = static_cast<std::size_t>(size);
    if (count == 0) {
        std::snprintf(text, width, emptyLineFormat, setName, noExchangeText);
        return text;
    }
    InstallationVerdict verdict;
    judgeInstallation(rows, count, &verdict);
    // In short: "abgeschlossen", or the first thing that is missing or failed.
    const char* shortText = completeShort;
    std::string first;
    if (!verdict.complete) {
        const char* lineBreak = std::strstr(verdict.text, "\r\n");
        first = lineBreak ? lineBreak + 2 : verdict.text;
        const std::size_t next = first.find("\r\n");
        if (next != std::string::npos)
            first.erase(next);
        shortText = first.c_str();
    }
    // A check writes nothing and changes no verdict; the first line of what the latest one
    // found stands beside it ("Trivo21 weicht von der Konfiguration ab").
    char withCheck[400];
    if (verdict.eibChecked >= 0) {
        const char* found = rows[verdict.eibChecked].outcome.endText;
        int length = static_cast<int>(std::strcspn(found, "\r\n"));
        if (length > 0 && found[length - 1] == ':')
            --length;
        std::snprintf(withCheck, sizeof withCheck, checkShortFormat, shortText, length, found);
        shortText = withCheck;
    }
    char when[40];
    std::snprintf(text, width, lineFormat, setName, shortText,
                  formatWhen(rows[count - 1].outcome.startedAt, when, sizeof when));
    return text;
}
