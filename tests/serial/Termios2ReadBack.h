// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The input and output rate of a tty as the kernel holds them, read through
// termios2 (its own file: <asm/termbits.h> and <termios.h> do not mix).
struct SLineRates
{
    unsigned input = 0;
    unsigned output = 0;
};
bool readLineRates(int fd, SLineRates& rates);
