// SPDX-License-Identifier: MIT
// Line speeds as plain numbers, through the Linux termios2 interface. Kept apart from comm.cpp
// because <asm/termbits.h> cannot share a translation unit with <termios.h>.
//
//   CommSetOtherSpeed(fd, baud)  sets input and output speed to any rate the driver accepts;
//                                false when the driver refuses it
//   CommGetSpeed(fd, &baud)      the output speed in bits per second; false on failure
#pragma once

bool CommSetOtherSpeed(int fd, unsigned baud);
bool CommGetSpeed(int fd, unsigned* baud);
