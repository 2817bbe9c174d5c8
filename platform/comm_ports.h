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
//                                DEV removes it) and prints the device's state. Returns 0; 2
//                                for a name other than COM1 to COM4 or a path that is not
//                                absolute; 1 when the profile cannot be written
#pragma once

int PlatformListPorts();
int PlatformMapPort(const char* assignment);
