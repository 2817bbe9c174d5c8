// The parameter-set dialog "PARAMETER": the EIB side's number, MSN-off flag, zero prefix
// and standby timers, kept as named sets. Choosing a name makes that set current at once;
// OK stores the dialog's values under the name in the box.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text.h"
#include "settings/current_settings.h"
#include "settings/parameter_sets.h"
#include "ui/app.h"
#include "ui/info_dialogs.h"
#include "ui/settings_dialogs.h"

const char MissingNumberText[] = "keine ISDN-Nummer angegeben!";
const char DeleteQuestionText[] = "Wollen Sie diesen Eintrag wirklich aus der Datenbank entfernen?";
const char BadSetNameText[] =
    "Dieser Name kann nicht gespeichert werden.\nDer Name darf nicht leer sein, kein \"=\" "
    "enthalten, nicht mit \"[\" oder \";\" beginnen und keiner der festen Eintr\xE4ge sein "
    "(z.B. COM, BAUD, CURRPAR oder PARA000).";

namespace
{

constexpr int subscriberField = 101;
constexpr int hangUpList = 102;
constexpr int standbyList = 103;
constexpr int nameBox = 104;
constexpr int areaField = 105;
constexpr int firstRadio = 109;
constexpr int lastRadio = 111;
constexpr int msnOffBox = 112;
constexpr int deleteButton = 3;
constexpr int helpButton = 4;
constexpr UINT nameTimer = 1;

// A record reads back at most 18 characters per number, and no blanks.
constexpr int longestNumber = 18;

const char* const hangUpTexts[] = {"abgeschaltet", "nach 10 Sekunden", "nach 20 Sekunden",
                                   "nach 30 Sekunden", "nach 60 Sekunden"};
const char* const standbyTexts[] = {"abgeschaltet",    "nach 5 Minuten",  "nach 10 Minuten",
                                    "nach 20 Minuten", "nach 30 Minuten", "nach 40 Minuten",
                                    "nie, solange DTR"};

const char* const fixedKeys[] = {"DISPSTYLE", "STYLE",     "SIZE", "S27",  "S28",
                                 "ISDN_NR",   "LOCAL_MSN", "COM",  "BAUD", "CURRPAR"};

SetNumbers dialogNumbers;

bool sameNoCase(const char* a, const char* b)
{
    return AnsiCompareNoCase(a, b) == 0;
}

bool isIndexKey(const char* name)
{
    char prefix[5];
    copyField(prefix, name);
    if (!sameNoCase(prefix, "PARA"))
        return false;
    const char* digits = name + 4;
    if (std::strlen(digits) < 3)
        return false;
    for (const char* p = digits; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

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
    GetProfileString(ProfileSection, CurrentSettings.currentSetName, "", record, sizeof record);
    if (isReservedKey(CurrentSettings.currentSetName))
        record[0] = '\0';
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

// The name box is read on the tick after its notification, never inside it.
void selectTypedSet(HWND dialog)
{
    KillTimer(dialog, nameTimer);
    char name[100];
    GetDlgItemText(dialog, nameBox, name, sizeof name);
    // A name of one of the section's own keys never becomes current: its value would be
    // read as a set's record, now and at the next start.
    if (isReservedKey(name))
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
    GetDlgItemText(dialog, nameBox, name, sizeof name);
    if (!isUsableSetName(name)) {
        MessageBox(dialog, BadSetNameText, "Fehler", MB_OK | MB_ICONHAND);
        return;
    }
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
    GetDlgItemText(dialog, nameBox, name, sizeof name);
    if (MessageBox(dialog, DeleteQuestionText, "", MB_YESNO) != IDYES)
        return;
    // Only a set's own key may go; a reserved name names another key of the section.
    if (isUsableSetName(name))
        deleteParameterSet(name);
    LRESULT found =
        SendDlgItemMessage(dialog, nameBox, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(name));
    if (found != CB_ERR)
        SendDlgItemMessage(dialog, nameBox, CB_DELETESTRING, static_cast<WPARAM>(found), 0);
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
    case 109:
    case 110:
    case 111: chooseCallbackMode(dialog, static_cast<int>(id)); return TRUE;
    case areaField:
    case subscriberField:
        if (HIWORD(static_cast<std::uintptr_t>(lParam)) == EN_CHANGE)
            dropBlanks(dialog, static_cast<int>(id));
        return TRUE;
    }
    return FALSE;
}

} // namespace

int isReservedKey(const char* name)
{
    for (const char* key : fixedKeys)
        if (sameNoCase(name, key))
            return 1;
    return isIndexKey(name) ? 1 : 0;
}

int isUsableSetName(const char* name)
{
    if (name[0] == '\0' || name[0] == '[' || name[0] == ';')
        return 0;
    if (std::strpbrk(name, "=\r\n") != nullptr)
        return 0;
    return isReservedKey(name) ? 0 : 1;
}

BOOL CALLBACK parameterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return openParameterDialog(dialog);
    case WM_TIMER: selectTypedSet(dialog); return FALSE;
    case WM_COMMAND: return parameterCommand(dialog, wParam, lParam);
    }
    return FALSE;
}
