// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/RequestCommand.h"

#include <QCoreApplication>

namespace {

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for anything else; the \x loop stops
// at the first -1.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Translates in the "RequestCommand" context, the same context RequestPresets marks its labels
// with, so the error texts and the preset labels share one translation group.
QString tr(const char* text)
{
    return QCoreApplication::translate("RequestCommand", text);
}

} // namespace

// Copies plain characters and reads each backslash together with the character after it, stopping
// at the first error. For example, "SI\r\n" gives the four bytes S, I, CR, LF.
SRequestCommand DecodeRequestCommand(const QString& text)
{
    SRequestCommand command;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\')) {
            if (c.unicode() < 0x80) {
                command.bytes += static_cast<char>(c.unicode());
            } else {
                // A character beyond ASCII (with its surrogate pair partner) as UTF-8.
                qsizetype n = 1;
                // Only a high surrogate followed by a low one is taken as a pair; any other
                // character beyond ASCII is encoded on its own.
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    n = 2;
                command.bytes += text.mid(i, n).toUtf8();
                // Together with the loop's ++i, this steps past the low surrogate that was just
                // encoded with its partner.
                i += n - 1;
            }
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (i + 1 >= text.size()) {
            command.error = tr("The command ends with a single backslash; write \\\\ for a backslash.");
            break;
        }
        const QChar e = text[++i];
        switch (e.unicode()) {
        case 'r':
            command.bytes += '\r';
            break;
        case 'n':
            command.bytes += '\n';
            break;
        case 't':
            command.bytes += '\t';
            break;
        case 'e':
            command.bytes += '\x1B';
            break;
        case '0':
            command.bytes += '\0';
            break;
        case '\\':
            command.bytes += '\\';
            break;
        case 'x': {
            int value = -1;
            int digits = 0;
            // Reads at most two digits, so "\x1B5" gives the byte 0x1B followed by '5'. A single
            // digit is enough: "\xA," gives 0x0A and then ','.
            while (digits < 2 && i + 1 < text.size() && hexValue(text[i + 1]) >= 0) {
                // value starts at -1 so that the first digit sets it; each later digit shifts it
                // by one hexadecimal place.
                value = (value < 0 ? 0 : value * 16) + hexValue(text[++i]);
                ++digits;
            }
            if (digits == 0) {
                command.error = tr("\\x must be followed by one or two hexadecimal digits, as in \\x1B.");
                break;
            }
            // With at most two digits, value is 0..255 and fits one byte.
            command.bytes += static_cast<char>(value);
            break;
        }
        default:
            command.error = tr("Unknown escape \\%1: use \\r, \\n, \\t, \\e, \\0, \\\\ or \\xHH.").arg(e);
            break;
        }
        if (!command.error.isEmpty())
            break;
    }
    // On an error, no partial bytes are returned, so only ok() commands carry bytes.
    if (!command.error.isEmpty())
        command.bytes.clear();
    return command;
}

// Bytes without a named escape, from 0x7F up and below 0x20, come out as \xHH; ESC shows as \x1B
// and NUL as \x00. UTF-8 text therefore returns as \xHH pairs, which DecodeRequestCommand turns
// back into the same bytes.
QString EncodeRequestCommand(const QByteArray& bytes)
{
    QString text;
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        switch (u) {
        case '\r':
            text += QLatin1String("\\r");
            break;
        case '\n':
            text += QLatin1String("\\n");
            break;
        case '\t':
            text += QLatin1String("\\t");
            break;
        case '\\':
            text += QLatin1String("\\\\");
            break;
        default:
            // For example, 0x1B gives "1b", upper-cased to "1B"; 0x05 gives "5", padded to "05".
            if (u < 0x20 || u >= 0x7F)
                text += QLatin1String("\\x") +
                        QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            else
                text += QLatin1Char(static_cast<char>(u));
        }
    }
    return text;
}

const QList<SRequestPreset>& RequestPresets()
{
    // Built once on first use. The texts are in escaped form, and the labels are untranslated
    // source strings marked for translation.
    static const QList<SRequestPreset> presets{
        {"SI\\r\\n", QT_TRANSLATE_NOOP("RequestCommand", "SI: the weight now")},
        {"S\\r\\n", QT_TRANSLATE_NOOP("RequestCommand", "S: the stable weight")},
        {"P\\r\\n", QT_TRANSLATE_NOOP("RequestCommand", "P: print")},
        {"W\\r\\n", QT_TRANSLATE_NOOP("RequestCommand", "W: weight")},
        {"\\x1BP", QT_TRANSLATE_NOOP("RequestCommand", "ESC P: print")},
    };
    return presets;
}
