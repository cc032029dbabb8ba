// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Conversion between the program's text and the byte encodings it meets:
// the scale's code page (936, 950, 1252, or 65001 for UTF-8) and the text of
// database files from the code-page era.
class CTextCodec
{
public:
    // Bytes that the code page cannot map become U+FFFD; nothing is dropped silently.
    static QString decode(int codePage, const char* data, qsizetype size);
    static QString decode(int codePage, const QByteArray& bytes)
    {
        return decode(codePage, bytes.data(), bytes.size());
    }
    // Characters the code page lacks become '?'. Only the scale simulator and
    // tests write code-page text; the program itself stores UTF-8.
    static QByteArray encode(int codePage, const QString& text);

    static bool isValidUtf8(const char* data, qsizetype size);
    static bool isKnownCodePage(int codePage);
};
