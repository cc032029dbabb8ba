// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortSettings.h"

namespace {

// Indexed by EParity's underlying value (None 0, Even 1, Odd 2), so the order must follow the
// enum.
constexpr char kParityLetters[] = {'N', 'E', 'O'};

} // namespace

bool ParseFraming(const QString& text, SPortSettings& settings)
{
    // Trimming and upper-casing let " 7e1 " parse like "7E1".
    const QString t = text.trimmed().toUpper();
    if (t.size() != 3)
        return false;
    const QChar bits = t.at(0);
    const QChar parity = t.at(1);
    const QChar stop = t.at(2);
    // Every character is checked before any field is written, so a rejected text leaves settings
    // untouched.
    if ((bits != u'7' && bits != u'8') || (stop != u'1' && stop != u'2'))
        return false;
    EParity p;
    if (parity == u'N')
        p = EParity::None;
    else if (parity == u'E')
        p = EParity::Even;
    else if (parity == u'O')
        p = EParity::Odd;
    else
        return false;
    // digitValue turns the checked characters into numbers: '8' gives 8, '2' gives 2.
    settings.dataBits = bits.digitValue();
    settings.parity = p;
    settings.stopBits = stop.digitValue();
    return true;
}

QString FramingText(const SPortSettings& settings)
{
    // Example: 7 data bits, EParity::Even, 1 stop bit gives "7E1".
    return QStringLiteral("%1%2%3")
        .arg(settings.dataBits)
        .arg(QLatin1Char(kParityLetters[static_cast<int>(settings.parity)]))
        .arg(settings.stopBits);
}

bool ParseFlowControl(const QString& text, SPortSettings& settings)
{
    const QString t = text.trimmed().toLower();
    // Each candidate is compared with FlowControlText's spelling, so parsing and writing use the
    // same words. "RTSCTS" is lowercased first and matches.
    for (EFlowControl flow : {EFlowControl::None, EFlowControl::RtsCts, EFlowControl::XonXoff}) {
        if (t == FlowControlText(flow)) {
            settings.flow = flow;
            return true;
        }
    }
    return false;
}

QString FlowControlText(EFlowControl flow)
{
    switch (flow) {
    case EFlowControl::RtsCts:
        return QStringLiteral("rtscts");
    case EFlowControl::XonXoff:
        return QStringLiteral("xonxoff");
    case EFlowControl::None:
        break;
    }
    // EFlowControl::None, and any value outside the listed cases, gives "none".
    return QStringLiteral("none");
}

int BitsPerCharacter(const SPortSettings& settings)
{
    // Example: 8N1 gives 1 + 8 + 0 + 1 = 10 bits, and 7E2 gives 1 + 7 + 1 + 2 = 11.
    return 1 + settings.dataBits + (settings.parity == EParity::None ? 0 : 1) + settings.stopBits;
}
