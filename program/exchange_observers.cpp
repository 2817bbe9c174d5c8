// SPDX-License-Identifier: MIT
// The observers of every exchange's record: each begin, note and end goes to everything that
// keeps exchanges (the exchange log, and the history, which keeps each exchange's end), in this
// one place.
#include "program/exchange_observers.h"

#include "link/exchange_host.h"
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

// The row first, so that a history that cannot be written is said in this exchange's log.
void exchangeEnded(const ExchangeOutcome& outcome, const ExchangeSettingsUsed& used)
{
    appendToHistory(outcome, used);
    endExchangeLog(outcome);
}

} // namespace

void connectExchangeObservers()
{
    ExchangeHost.exchangeBegins = exchangeBegins;
    ExchangeHost.exchangeNoted = exchangeNoted;
    ExchangeHost.exchangeEnded = exchangeEnded;
    setHistoryNotice(noteExchangeLog);
}
