// SPDX-License-Identifier: MIT
// The observers of every exchange's record: each begin, note and end goes to everything that
// keeps exchanges, in this one place.
#include "program/exchange_observers.h"

#include "link/exchange_host.h"
#include "program/exchange_log.h"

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

void exchangeEnded(const ExchangeOutcome& outcome, const ExchangeSettingsUsed&)
{
    endExchangeLog(outcome);
}

} // namespace

void connectExchangeObservers()
{
    ExchangeHost.exchangeBegins = exchangeBegins;
    ExchangeHost.exchangeNoted = exchangeNoted;
    ExchangeHost.exchangeEnded = exchangeEnded;
}
