// Named parameter sets in the profile section: their records, the name index PARA000...
// and the operations that store, delete and select them.
#pragma once

#include "settings/current_settings.h"

extern const char ProfileSection[]; // "ZELK_REVUVODI"

enum RecordForm {
    StartupForm, // at start-up: an empty record still cuts T digits off the dial number
    DialogForm,  // in the dialog: an empty record changes nothing; yields the two numbers
};

// The two numbers of a set as the dialog shows them.
struct SetNumbers {
    char areaCode[20];
    char subscriberNumber[20];
};

void deriveS27Value(short index);
void deriveS28Value(short index);

// Reads a record into s27Choice, s28Choice, dialNumber, zeroPrefixMode and msnOff; in the
// dialog form also into numbers (which may be nullptr otherwise). Tokens longer than
// their fields are cut to them.
void parseSetRecord(const char* text, RecordForm form, SetNumbers* numbers);
// Takes "T" and two digits off the end of text into zeroPrefixMode and msnOff.
void readTDigits(char* text);
void formatSetRecord(char* record, int size, const char* s27Choice, const char* s28Choice,
                     const char* areaCode, const char* subscriberNumber, int zeroPrefixMode,
                     int msnOff);
void composeDialNumber(const char* areaCode, const char* subscriberNumber);

// Calls yield with each indexed name whose record exists, in index order.
void listSetNames(void (*yield)(const char* name, void* context), void* context);
int findIndexSlot(const char* name);
// currentSetName = CURRPAR as the profile holds it now.
void readCurrentSetName();
void storeParameterSet(const char* name, const char* record);
void deleteParameterSet(const char* name);
// 1 when a record was loaded (its numbers into numbers, which may be nullptr), 0 when not
// (also when the set is current already).
int selectParameterSet(const char* name, SetNumbers* numbers);

// The decimal number at the start of text (after blanks); fallback when there is none.
int leadingDecimal(const char* text, int fallback);
// Reads one decimal integer (after blanks, with an optional sign; kept within +-99999) and
// returns where reading goes on, or nullptr when there is no number.
const char* readDecimal(const char* text, int* value);
