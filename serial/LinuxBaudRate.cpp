// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/LinuxBaudRate.h"

#include <cerrno>

#if defined(__linux__)
#include <asm/termbits.h>
#include <sys/ioctl.h>
#endif

int setLinuxCustomBaudRate(int fd, int baud)
{
#if defined(__linux__) && defined(TCGETS2) && defined(BOTHER)
    // The current settings are read first, so only the speed fields change when they are written
    // back.
    struct termios2 t
    {
    };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return errno;
    // The rate bits are cleared for output and for input (shifted by IBSHIFT); BOTHER then makes
    // the driver take the rates from c_ispeed and c_ospeed.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    if (ioctl(fd, TCSETS2, &t) != 0)
        return errno;
    return 0;
#else
    (void)fd;
    (void)baud;
    return ENOTSUP;
#endif
}
