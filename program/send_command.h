// SPDX-License-Identifier: MIT
// One exchange without a window, for `revuvodi --send pc|eib` and `revuvodi --check eib`.
#pragma once

// Runs the SEND dialog with the side's own procedure and engine (PcSide or EibSide), unseen,
// with the settings and current parameter set of the profile. Each status text the dialog
// shows is printed as a line on stdout, the end text last. The settings dialogs that an
// exchange which cannot start would offer are not shown: the reason goes to stderr. Returns
// the exit status: 0 the exchange succeeded, 1 it failed, 2 it could not start, 128 + the
// signal when one ended it.
//
// Nobody is there to press the button, so the exchange waits at most `waitSeconds` for each
// line that moves it on (the OK to the reset and to the register command, the firmware, the
// S96 line, the dial's CONNECT or RELEASE), counted from when the command it answers has been
// sent, whatever else arrives; then it ends with exit status 1. The default leaves a dial
// that is set up through several exchanges, with a callback, its tens of seconds.
constexpr int DefaultWaitSeconds = 120;
int runExchangeWithoutWindow(int side, int waitSeconds = DefaultWaitSeconds);
// The check of the EIB side's adapter in the same way, for `revuvodi --check eib`, with the
// same limit for each of its replies: 0 the adapter holds what the current set would write,
// 1 it differs, could not be read or did not answer in time, 2 the check could not start,
// 128 + the signal when one ended it.
int runCheckWithoutWindow(int waitSeconds = DefaultWaitSeconds);
