// SPDX-License-Identifier: MIT
// Line speeds through termios2: any rate the driver accepts, and the speed a port has now.
#include "platform/comm_speed.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

bool CommSetOtherSpeed(int fd, unsigned baud)
{
    struct termios2 t {
    };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    int result;
    do {
        result = ioctl(fd, TCSETS2, &t);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return false;
    // Drivers round to what their clock can divide down to; a rate far off is no use to the
    // adapter at the other end, so treat it as refused.
    struct termios2 check {
    };
    if (ioctl(fd, TCGETS2, &check) != 0)
        return false;
    unsigned got = check.c_ospeed;
    unsigned diff = got > baud ? got - baud : baud - got;
    return diff * 50 <= baud; // within 2 %
}

bool CommGetSpeed(int fd, unsigned* baud)
{
    struct termios2 t {
    };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    *baud = t.c_ospeed;
    return true;
}
