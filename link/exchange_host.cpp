// SPDX-License-Identifier: MIT
// The record of what the exchange needs of the program around it; empty until the program
// fills it.
#include "link/exchange_host.h"

ExchangeHostRecord ExchangeHost = {};

HINSTANCE hostInstance()
{
    return ExchangeHost.instance != nullptr ? *ExchangeHost.instance : nullptr;
}

HWND hostOwner()
{
    return ExchangeHost.owner != nullptr ? *ExchangeHost.owner : nullptr;
}
