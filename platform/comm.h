// SPDX-License-Identifier: MIT
// Serial communication functions over POSIX termios.
//
//   OpenComm(name, inQueue, outQueue)   "COM1".."COM9": opens the device that the profile's
//                                        section [SerialDevices] maps it to (COMn=/dev/...;
//                                        defaults COM1 /dev/ttyS0 .. COM4 /dev/ttyS3), raw,
//                                        exclusive; returns the comm id (>= 0) or IE_* (< 0)
//   GetCommState(id, dcb)                fills dcb with the port's settings; 0 or IE_BADID
//   BuildCommDCB("COM1:9600,N,8,2", dcb) fills BaudRate, Parity, ByteSize, StopBits; 0 or -1
//   SetCommState(dcb)                    applies dcb to the port dcb->Id; 0 or IE_* (< 0)
//   ReadComm(id, buffer, count)          never blocks: bytes read, 0 when none is waiting or
//                                        the device has gone, -1 on a bad id
//   WriteComm(id, buffer, count)         queues bytes (transmit queue of the size opened
//                                        with); bytes accepted, negative on a bad id
//   GetCommError(id, stat)               returns and clears the error bits (CE_*); stat
//                                        may be nullptr
//   CloseComm(id)                        0, or -1 on a bad id
//
// Beside them, for saying why a port does not work and where a COM name leads:
//   GetCommOpenReason(buffer, size)      the reason the last OpenComm failed, one German line
//                                        (Windows-1252) naming the device and ending with
//                                        what to do: not present (check the cable, see
//                                        --ports), no permission (the group to join), in use
//                                        by another program (end it; its process id and name
//                                        when a lock names one), not a serial port (map
//                                        another, see --ports), locked with no program
//                                        holding it (unplug, or restart the program that made
//                                        the terminal), or the system's error text; empty
//                                        after an open that succeeded. A UUCP lock file
//                                        (LCK..NAME in /run/lock or /var/lock) counts under
//                                        any name of the device: as mapped, each link on the
//                                        way, the device itself, its /dev/serial/by-id links.
//                                        Returns the length copied (at most size-1)
//   GetCommDevice(name, buffer, size)    the device path COMn leads to; 2 when it comes from
//                                        [SerialDevices], 1 when it is the default, 0 when
//                                        the name leads nowhere (buffer empty)
//   CheckCommDevice(path, reason, size)  opens the device as OpenComm would and closes it at
//                                        once, leaving its line settings alone; 0 when it is
//                                        usable, else IE_* (< 0) with the reason line
//
// And for a record of what crosses the ports:
//   SetCommTap(tap)                      tap(id, event, bytes, count) hears, after the call has
//                                        done its work: COMM_TAP_SENT with the bytes a
//                                        WriteComm sent (not those a device that has gone took
//                                        without sending), COMM_TAP_RECEIVED with those a
//                                        ReadComm read, and COMM_TAP_LOST (no bytes) once, when
//                                        the first call finds the port's device gone, whichever
//                                        it is (a read, a write, GetCommError, the line
//                                        settings). nullptr: no tap. One tap at a time
//
// A device is gone when a read or write fails as an unplugged device does, when the line is
// hung up, and when it has nothing to read and the path it was opened by no longer leads to
// it. From then on the port is quiet: reads bring nothing, writes are taken and dropped,
// GetCommError reports CE_MODE once.
#pragma once

#include "platform/types.h"

constexpr int IE_BADID = -1;
constexpr int IE_OPEN = -2;
constexpr int IE_NOPEN = -3;
constexpr int IE_MEMORY = -4;
constexpr int IE_DEFAULT = -5;
constexpr int IE_HARDWARE = -10;
constexpr int IE_BYTESIZE = -11;
constexpr int IE_BAUDRATE = -12;

constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;

constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

constexpr int CE_RXOVER = 0x0001;
constexpr int CE_OVERRUN = 0x0002;
constexpr int CE_RXPARITY = 0x0004;
constexpr int CE_FRAME = 0x0008;
constexpr int CE_TXFULL = 0x0100;
constexpr int CE_MODE = 0x8000;

struct DCB {
    BYTE Id;
    UINT BaudRate;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
};

struct COMSTAT {
    BYTE status;
    UINT cbInQue;
    UINT cbOutQue;
};

int OpenComm(LPCSTR name, UINT inQueue, UINT outQueue);
int GetCommState(int id, DCB* dcb);
int BuildCommDCB(LPCSTR definition, DCB* dcb);
int SetCommState(const DCB* dcb);
int ReadComm(int id, void* buffer, int count);
int WriteComm(int id, const void* buffer, int count);
int GetCommError(int id, COMSTAT* stat);
int CloseComm(int id);

constexpr int COMM_TAP_SENT = 1;
constexpr int COMM_TAP_RECEIVED = 2;
constexpr int COMM_TAP_LOST = 3;
using COMMTAPPROC = void (*)(int id, int event, const char* bytes, int count);
void SetCommTap(COMMTAPPROC tap);

int GetCommOpenReason(LPSTR buffer, int size);
int GetCommDevice(LPCSTR name, LPSTR buffer, int size);
int CheckCommDevice(LPCSTR path, LPSTR reason, int size);
