// SPDX-License-Identifier: MIT
// Named parameter sets in the profile section: their records, the name index PARA000...
// and the operations that store, delete and select them.
#pragma once

#include "settings/current_settings.h"
#include "settings/set_names.h"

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

// Names are taken as the profile sees them (set_names.h): " test " finds, stores, selects
// and deletes the set "Test". A name that cannot be a set's (checkSetName) is never written,
// selected or deleted, and its key is never read as a record.

// Calls yield with each indexed name whose record exists, in index order; names that
// cannot be a set's (an entry edited by hand to name a fixed key) are passed over.
void listSetNames(void (*yield)(const char* name, void* context), void* context);
// The position whose index entry holds name, or the first empty one.
int findIndexSlot(const char* name);
// currentSetName = CURRPAR as the profile holds it now.
void readCurrentSetName();
// The record stored under a set's name into record (at most size-1 characters); empty when
// there is none or when name cannot be a set's.
void readSetRecord(const char* name, char* record, int size);
// 1 when stored (and made current); 0 when the name cannot be a set's (nothing is written)
// or when the profile could not be written (the file stays as it was).
int storeParameterSet(const char* name, const char* record);
// 1 when the set's record was removed (or was not there); 0 when the name cannot be a set's
// or when the profile could not be written.
int deleteParameterSet(const char* name);
// 1 when a record was loaded (its numbers into numbers, which may be nullptr), 0 when not
// (also when the set is current already, and when the name cannot be a set's: then
// nothing is written or loaded).
int selectParameterSet(const char* name, SetNumbers* numbers);

// The decimal number at the start of text (after blanks); fallback when there is none.
int leadingDecimal(const char* text, int fallback);
// Reads one decimal integer (after blanks, with an optional sign; kept within +-99999) and
// returns where reading goes on, or nullptr when there is no number.
const char* readDecimal(const char* text, int* value);
