// SPDX-License-Identifier: MIT
// The record of each exchange in the exchange log, from the exchange's own point of view.
#include "link/exchange_record.h"

#include "link/exchange_scripts.h"
#include "platform/comm_log.h"
#include "settings/current_settings.h"

const char CancelledText[] = "abgebrochen";
const char NotStartedText[] = "nicht gestartet";
const char LocalNumberMissingText[] = "Nummer des am PC angeschlossenen Trivo21 fehlt";
const char DialNumberMissingText[] = "ISDN-Nummer des Trivo21 beim EIB-Bus fehlt";

namespace
{

const char pcSideName[] = "PC-Seite";
const char eibSideName[] = "EIB-Seite";

} // namespace

void beginExchangeRecord(const ExchangeScript& script)
{
    ExchangeLogBegin(&script == &PcSideScript ? pcSideName : eibSideName, CurrentSettings.portName,
                     CurrentSettings.baudText);
}

void noteExchangeRecord(LPCSTR text)
{
    ExchangeLogNote(text);
}

void endExchangeRecord(LPCSTR endText)
{
    ExchangeLogEnd(endText);
}

void endExchangeRecordAsShown(HWND dialog)
{
    char shown[256];
    GetDlgItemText(dialog, StatusField, shown, sizeof shown);
    ExchangeLogEnd(shown);
}

LPCSTR missingNumberText()
{
    if (isEmptyText(CurrentSettings.localMsn))
        return LocalNumberMissingText;
    if (isEmptyText(CurrentSettings.dialNumber))
        return DialNumberMissingText;
    return nullptr;
}
