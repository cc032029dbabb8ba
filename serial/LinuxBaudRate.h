// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rates the classic termios interface has no constant for (56000 among the
// connect panel's rates) go through the Linux termios2 interface. It lives in a
// translation unit of its own because <asm/termbits.h> clashes with <termios.h>.

// Sets input and output rate of the tty fd to baud, leaving every other setting as
// it is. Returns 0 or the errno of the failing call (ENOTSUP where termios2 is missing).
int setLinuxCustomBaudRate(int fd, int baud);
