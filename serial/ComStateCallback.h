// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The state of the open serial connection.
enum class EComState
{
    Closed,    // no port (never opened, closed by hand, or the open failed)
    Connected, // the device is open and read
    Waiting,   // the device went away; waiting for it to come back at the same path
};

// Called on the reader thread when the device goes away (Waiting) and when it
// has been opened again (Connected); never for Open or Close. The Waiting call
// follows the data callback of the last bytes that arrived. Like the data
// callback it is gated: none starts once Close has begun.
using ComStateCallback = void (*)(void* user, EComState state);
