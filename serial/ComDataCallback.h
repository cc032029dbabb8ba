// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The serial data callback. Called on the reader thread, one call per chunk, one
// call at a time, with the bytes exactly as the line delivered them (1 to 2048).
// bytes is valid only during the call: the callee copies what it keeps. It
// returns promptly and never closes the port.
using ComDataCallback = void (*)(void* user, const unsigned char* bytes, int count);
