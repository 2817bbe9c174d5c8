// SPDX-License-Identifier: MIT
// Who hears of every exchange: the exchange log (and what else keeps exchanges), made the
// observers of the exchange's record at start-up.
#pragma once

void connectExchangeObservers();
