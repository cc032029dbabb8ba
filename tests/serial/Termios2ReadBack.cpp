// SPDX-License-Identifier: GPL-3.0-or-later
#include "Termios2ReadBack.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

// Fills rates from the kernel's termios2 numeric speeds; on ioctl failure returns false, leaving
// rates unchanged.
bool readLineRates(int fd, SLineRates& rates)
{
    struct termios2 t
    {
    };
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    rates.input = t.c_ispeed;
    rates.output = t.c_ospeed;
    return true;
}
