// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TextCodec.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

const char* iconvName(int codePage)
{
    switch (codePage) {
    case 936:
        return "CP936";
    case 950:
        return "CP950";
    case 1252:
        return "CP1252";
    default:
        return nullptr;
    }
}

// One converter per thread and direction: iconv_t is not thread-safe and
// opening one per call costs more than the conversion of a short line.
class CIconv
{
public:
    CIconv(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~CIconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

CIconv* decoderFor(int codePage)
{
    thread_local CIconv cp936("UTF-16LE", "CP936");
    thread_local CIconv cp950("UTF-16LE", "CP950");
    thread_local CIconv cp1252("UTF-16LE", "CP1252");
    switch (codePage) {
    case 936:
        return &cp936;
    case 950:
        return &cp950;
    case 1252:
        return &cp1252;
    default:
        return nullptr;
    }
}

bool isAscii(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

QString CTextCodec::decode(int codePage, const char* data, qsizetype size)
{
    if (size <= 0)
        return QString();
    // Every code page we know is a superset of ASCII, and scale printouts are
    // mostly ASCII: skip the converter for them.
    if (isAscii(data, size))
        return QString::fromLatin1(data, size);
    if (codePage == 65001)
        return QString::fromUtf8(data, size);
    CIconv* cd = decoderFor(codePage);
    if (!cd || !cd->valid())
        return QString::fromUtf8(data, size);

    cd->reset();
    std::vector<char16_t> out(static_cast<size_t>(size) + 1);
    char* in = const_cast<char*>(data);
    size_t inLeft = static_cast<size_t>(size);
    char* outPtr = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * sizeof(char16_t);
    while (inLeft > 0) {
        const size_t r = iconv(cd->handle(), &in, &inLeft, &outPtr, &outLeft);
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen: one byte never gives more than one UTF-16 unit here
        // An unmapped byte or a lead byte without its trail byte: one replacement
        // character, then go on with the next byte.
        if (outLeft < sizeof(char16_t))
            break;
        const char16_t replacement = 0xFFFD;
        std::memcpy(outPtr, &replacement, sizeof replacement);
        outPtr += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
        cd->reset();
    }
    const auto units = static_cast<qsizetype>((reinterpret_cast<char16_t*>(outPtr) - out.data()));
    return QString(reinterpret_cast<const QChar*>(out.data()), units);
}

QByteArray CTextCodec::encode(int codePage, const QString& text)
{
    if (codePage == 65001 || !iconvName(codePage))
        return text.toUtf8();
    QByteArray result;
    CIconv cd(iconvName(codePage), "UTF-16LE");
    if (!cd.valid())
        return text.toUtf8();
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData() + i));
        size_t inLeft = static_cast<size_t>(len) * 2;
        char buf[8];
        char* out = buf;
        size_t outLeft = sizeof buf;
        cd.reset();
        if (iconv(cd.handle(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            result.append('?');
        else
            result.append(buf, static_cast<qsizetype>(out - buf));
        i += len - 1;
    }
    return result;
}

bool CTextCodec::isValidUtf8(const char* data, qsizetype size)
{
    // Checked in place: a search reads millions of values, most of them UTF-8.
    return isAscii(data, size) || QByteArrayView(data, size).isValidUtf8();
}

bool CTextCodec::isKnownCodePage(int codePage)
{
    return codePage == 65001 || iconvName(codePage) != nullptr;
}
