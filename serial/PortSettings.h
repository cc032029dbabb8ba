// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How the line is run: rate, framing and flow control. A reopened device gets
// the same settings as the first open.
enum class EParity
{
    None,
    Even,
    Odd,
};

enum class EFlowControl
{
    None,
    RtsCts,  // hardware handshake
    XonXoff, // software handshake: DC3 stops the sender, DC1 lets it go on
};

struct SPortSettings
{
    int baud = 9600;
    int dataBits = 8; // 7 or 8
    EParity parity = EParity::None;
    int stopBits = 1; // 1 or 2
    EFlowControl flow = EFlowControl::None;

    bool operator==(const SPortSettings&) const = default;
};

// "8N1", "7E1", "7O2": data bits, parity letter, stop bits. Case does not matter.
// False, settings unchanged, for anything else (5 or 6 data bits, mark or space parity).
bool ParseFraming(const QString& text, SPortSettings& settings);
QString FramingText(const SPortSettings& settings);

// "none", "rtscts", "xonxoff", as the settings file and the command line spell them.
bool ParseFlowControl(const QString& text, SPortSettings& settings);
QString FlowControlText(EFlowControl flow);

// Serial bits on the wire for one character: start, data, parity, stop.
int BitsPerCharacter(const SPortSettings& settings);
