// SPDX-License-Identifier: MIT
// The parameter-set dialog "PARAMETER": the EIB side's number, MSN-off flag, zero prefix
// and standby timers, kept as named sets. Choosing a name makes that set current at once;
// OK stores the dialog's values under the name in the box.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text.h"
#include "resources/resource_ids.h"
#include "settings/current_settings.h"
#include "settings/parameter_sets.h"
#include "ui/info_dialogs.h"
#include "ui/parameter_dialog.h"
#include "ui/program_handles.h"

const char MissingNumberText[] = "keine ISDN-Nummer angegeben!";
const char DeleteQuestionText[] = "Wollen Sie diesen Eintrag wirklich aus der Datenbank entfernen?";
const char BadSetNameText[] =
    "Dieser Name kann nicht gespeichert werden.\nDer Name darf nicht leer sein, kein \"=\" "
    "enthalten, nicht mit \"[\" oder \";\" beginnen und keiner der festen Eintr\xE4ge sein "
    "(z.B. COM, BAUD, CURRPAR oder PARA000).";
const char ReservedSetNameText[] =
    "Dieser Name kann nicht gespeichert werden.\nEr ist einer der festen Eintr\xE4ge der "
    "Einstellungen (z.B. COM, BAUD, CURRPAR oder PARA000); Leerzeichen am Anfang und Ende "
    "sowie Gro\xDF- und Kleinschreibung z\xE4hlen dabei nicht.";
const char LineBreakSetNameText[] =
    "Dieser Name kann nicht gespeichert werden.\nDer Name darf keinen Zeilenumbruch enthalten.";
const char UnwritableSetNameText[] =
    "Dieser Name kann nicht gespeichert werden.\nEr enth\xE4lt Zeichen, die die "
    "Einstellungsdatei nicht aufnehmen kann (z.B. Emoji oder chinesische Schriftzeichen). "
    "M\xF6glich sind Buchstaben westeurop\xE4ischer Sprachen, Ziffern und Satzzeichen.";

namespace
{

using namespace ParameterControls;
constexpr UINT nameTimer = 1;

// A record reads back at most 18 characters per number, and no blanks.
constexpr int longestNumber = 18;

const char* const hangUpTexts[] = {"abgeschaltet", "nach 10 Sekunden", "nach 20 Sekunden",
                                   "nach 30 Sekunden", "nach 60 Sekunden"};
const char* const standbyTexts[] = {"abgeschaltet",    "nach 5 Minuten",  "nach 10 Minuten",
                                    "nach 20 Minuten", "nach 30 Minuten", "nach 40 Minuten",
                                    "nie, solange DTR"};

SetNumbers dialogNumbers;

void fillList(HWND dialog, int id, const char* const* texts, int count)
{
    for (int i = 0; i < count; ++i)
        SendDlgItemMessage(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
}

void selectChoice(HWND dialog, int id, const char* choice)
{
    SendDlgItemMessage(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(leadingDecimal(choice, 0)), 0);
}

void showCallbackMode(HWND dialog)
{
    CurrentSettings.callbackMode = CurrentSettings.zeroPrefixMode;
    int radio = CurrentSettings.callbackMode == 1   ? 110
                : CurrentSettings.callbackMode == 2 ? 111
                                                    : firstRadio;
    CheckRadioButton(dialog, firstRadio, lastRadio, radio);
}

void showNumbers(HWND dialog)
{
    SetDlgItemText(dialog, areaField, dialogNumbers.areaCode);
    SetDlgItemText(dialog, subscriberField, dialogNumbers.subscriberNumber);
}

void collectSetName(const char* name, void* names)
{
    static_cast<std::vector<std::string>*>(names)->push_back(name);
}

// The name box takes every set's name in one go: a profile may hold thousands of sets.
void fillNameBox(HWND dialog)
{
    std::vector<std::string> names;
    listSetNames(collectSetName, &names);
    std::vector<LPCSTR> texts;
    texts.reserve(names.size());
    for (const std::string& name : names)
        texts.push_back(name.c_str());
    AddDlgItemStrings(dialog, nameBox, texts.data(), static_cast<int>(texts.size()));
}

BOOL openParameterDialog(HWND dialog)
{
    dialogNumbers = SetNumbers{};
    fillList(dialog, hangUpList, hangUpTexts, 5);
    selectChoice(dialog, hangUpList, CurrentSettings.s28Choice);
    fillList(dialog, standbyList, standbyTexts, 7);
    selectChoice(dialog, standbyList, CurrentSettings.s27Choice);

    readCurrentSetName();
    char record[100];
    readSetRecord(CurrentSettings.currentSetName, record, sizeof record);
    parseSetRecord(record, DialogForm, &dialogNumbers);

    SendDlgItemMessage(dialog, areaField, EM_LIMITTEXT, longestNumber, 0);
    SendDlgItemMessage(dialog, subscriberField, EM_LIMITTEXT, longestNumber, 0);
    SendDlgItemMessage(dialog, nameBox, CB_LIMITTEXT, sizeof CurrentSettings.currentSetName - 1, 0);
    showNumbers(dialog);
    showCallbackMode(dialog);
    CheckDlgButton(dialog, msnOffBox, CurrentSettings.msnOff != 0 ? 1 : 0);
    fillNameBox(dialog);
    readCurrentSetName();
    SetDlgItemText(dialog, nameBox, CurrentSettings.currentSetName);
    return TRUE;
}

// The name box's text and what the profile would make of it as a set's name.
SetNameCheck readSetName(HWND dialog, char (&name)[100])
{
    GetDlgItemText(dialog, nameBox, name, sizeof name);
    return checkSetName(name, PlatformDlgItemTextFits(dialog, nameBox));
}

// 1 when the name box holds a name that can be a set's; otherwise says why and gives 0.
int acceptSetName(HWND dialog, char (&name)[100])
{
    const char* refusal = nullptr;
    switch (readSetName(dialog, name)) {
    case SetNameUsable: return 1;
    case SetNameReserved: refusal = ReservedSetNameText; break;
    case SetNameLineBreak: refusal = LineBreakSetNameText; break;
    case SetNameUnwritable: refusal = UnwritableSetNameText; break;
    case SetNameEmpty:
    case SetNameEquals:
    case SetNameBadStart: refusal = BadSetNameText; break;
    }
    MessageBox(dialog, refusal, "Fehler", MB_OK | MB_ICONHAND);
    return 0;
}

// The name box is read on the tick after its notification, never inside it.
void selectTypedSet(HWND dialog)
{
    KillTimer(dialog, nameTimer);
    char name[100];
    // A name that cannot be a set's never becomes current: a fixed key's value would be read
    // as a set's record, now and at the next start.
    if (readSetName(dialog, name) != SetNameUsable)
        return;
    if (selectParameterSet(name, &dialogNumbers) == 0)
        return;
    showCallbackMode(dialog);
    CheckDlgButton(dialog, msnOffBox, CurrentSettings.msnOff != 0 ? 1 : 0);
    showNumbers(dialog);
    selectChoice(dialog, hangUpList, CurrentSettings.s28Choice);
    selectChoice(dialog, standbyList, CurrentSettings.s27Choice);
}

// Blanks cannot be read back from a record: the number fields drop them as they are typed.
void dropBlanks(HWND dialog, int id)
{
    char text[32];
    GetDlgItemText(dialog, id, text, sizeof text);
    char kept[32];
    int length = 0;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\t')
            kept[length++] = *p;
    kept[length] = '\0';
    if (std::strcmp(kept, text) != 0)
        SetDlgItemText(dialog, id, kept);
}

short choiceInView(HWND dialog, int id, char (&choice)[10])
{
    LRESULT index = SendDlgItemMessage(dialog, id, LB_GETTOPINDEX, 0, 0);
    if (index < 0)
        index = 0;
    std::snprintf(choice, sizeof choice, "%d", static_cast<int>(index));
    return static_cast<short>(index);
}

void confirmParameters(HWND dialog)
{
    CurrentSettings.zeroPrefixMode = CurrentSettings.callbackMode;
    CurrentSettings.msnOff = IsDlgButtonChecked(dialog, msnOffBox) != 0 ? 1 : 0;
    char subscriber[30], area[30];
    GetDlgItemText(dialog, subscriberField, subscriber, sizeof subscriber);
    GetDlgItemText(dialog, areaField, area, sizeof area);
    if (subscriber[0] == '\0') {
        MessageBox(mainWindow, MissingNumberText, "Fehler", MB_OK | MB_ICONHAND);
        return;
    }
    char name[100];
    if (!acceptSetName(dialog, name))
        return;
    composeDialNumber(area, subscriber);
    deriveS28Value(choiceInView(dialog, hangUpList, CurrentSettings.s28Choice));
    deriveS27Value(choiceInView(dialog, standbyList, CurrentSettings.s27Choice));
    char record[100];
    formatSetRecord(record, sizeof record, CurrentSettings.s27Choice, CurrentSettings.s28Choice,
                    area, subscriber, CurrentSettings.callbackMode, CurrentSettings.msnOff);
    storeParameterSet(name, record);
    EndDialog(dialog, IDOK);
}

void deleteNamedSet(HWND dialog)
{
    char name[100];
    // A name that is no set's would name another key of the section: say so, ask nothing.
    if (!acceptSetName(dialog, name))
        return;
    if (MessageBox(dialog, DeleteQuestionText, "", MB_YESNO) != IDYES)
        return;
    deleteParameterSet(name);
    // Every spelling of the name in the list named the one record just removed.
    char seen[sizeof CurrentSettings.currentSetName];
    seenSetName(seen, name);
    LRESULT count = SendDlgItemMessage(dialog, nameBox, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT found = SendDlgItemMessage(dialog, nameBox, CB_FINDSTRINGEXACT,
                                           static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(seen));
        if (found == CB_ERR)
            break;
        SendDlgItemMessage(dialog, nameBox, CB_DELETESTRING, static_cast<WPARAM>(found), 0);
    }
    SetDlgItemText(dialog, nameBox, "");
}

void chooseCallbackMode(HWND dialog, int radio)
{
    CheckRadioButton(dialog, firstRadio, lastRadio, radio);
    CurrentSettings.callbackMode = static_cast<short>(radio - firstRadio);
}

BOOL parameterCommand(HWND dialog, WPARAM id, LPARAM lParam)
{
    switch (id) {
    case IDOK: confirmParameters(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case deleteButton: deleteNamedSet(dialog); return TRUE;
    case helpButton: runHelpDialog(); return TRUE;
    case nameBox: SetTimer(dialog, nameTimer, 1, nullptr); return TRUE;
    case firstRadio:
    case middleRadio:
    case lastRadio: chooseCallbackMode(dialog, static_cast<int>(id)); return TRUE;
    case areaField:
    case subscriberField:
        if (HIWORD(static_cast<std::uintptr_t>(lParam)) == EN_CHANGE)
            dropBlanks(dialog, static_cast<int>(id));
        return TRUE;
    }
    return FALSE;
}

} // namespace

BOOL CALLBACK parameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return openParameterDialog(dialog);
    case WM_TIMER: selectTypedSet(dialog); return FALSE;
    case WM_COMMAND: return parameterCommand(dialog, wParam, lParam);
    }
    return FALSE;
}
