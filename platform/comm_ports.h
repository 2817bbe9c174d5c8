// SPDX-License-Identifier: MIT
// The serial ports from the command line, without a window or a display.
//
//   PlatformListPorts()          prints, for COM1 to COM4, the device each leads to, whether
//                                that comes from [SerialDevices] or the default, and its state
//                                (usable, or the reason line); then the serial devices of the
//                                machine (/dev/serial/by-id/* with their targets, ttyUSB*,
//                                ttyACM*, the ttyS* that have a chip) each with the
//                                [SerialDevices] line that would map it. Returns 0
//   PlatformMapPort("COMn=DEV")  writes that one key through the profile functions (an empty
//                                DEV removes it) and prints the device's state. DEV is UTF-8
//                                as the command line brings it. Returns 0; 2, writing nothing,
//                                for a name other than COM1 to COM4 or a DEV that would not be
//                                stored as typed or cannot be a device's path: bytes that are
//                                no UTF-8, a control character, a character that Windows-1252
//                                (the profile's) has not, a relative path, a path of PATH_MAX
//                                bytes or more; 1 when the profile cannot be written (the
//                                profile functions say why)
#pragma once

int PlatformListPorts();
int PlatformMapPort(const char* assignment);
