// SPDX-License-Identifier: MIT
// The observers of every exchange's record: each begin, note and end goes to everything that
// keeps exchanges (the exchange log, and the history, which keeps each exchange's end), in this
// one place.
#include "program/exchange_observers.h"

#include "link/exchange_host.h"
#include "link/exchange_record.h"
#include "platform/windows.h"
#include "program/exchange_log.h"
#include "program/history/history.h"

namespace
{

void exchangeBegins(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used)
{
    beginExchangeLog(outcome, used);
}

void exchangeNoted(const ExchangeOutcome&, LPCSTR text)
{
    noteExchangeLog(text);
}

// The end of an exchange that ran, said to a screen reader in the window that is active: the
// exchange dialog, which shows it, or after a cancel the main window the dialog leaves. One
// that could not start says so in its own message box or dialog.
void announceExchangeEnd(const ExchangeOutcome& outcome)
{
    if (outcome.kind == PortNotOpened || outcome.kind == PortNotConfigured ||
        outcome.kind == NumberMissing)
        return;
    char said[sizeof outcome.endText + sizeof outcome.detail];
    PlatformAnnounce(nullptr, describeOutcome(outcome, said, sizeof said));
}

// The row first, so that a history that cannot be written is said in this exchange's log.
void exchangeEnded(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used)
{
    appendToHistory(outcome, used);
    endExchangeLog(outcome);
    announceExchangeEnd(outcome);
}

} // namespace

void connectExchangeObservers()
{
    ExchangeHost.exchangeBegins = exchangeBegins;
    ExchangeHost.exchangeNoted = exchangeNoted;
    ExchangeHost.exchangeEnded = exchangeEnded;
    setHistoryNotice(noteExchangeLog);
}
