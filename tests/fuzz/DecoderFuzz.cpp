// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecoderFuzz.h"

#include "app/DecodeCommand.h"
#include "capture/ScaleDecoder.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {

[[noreturn]] void fail(const char* what, int line)
{
    std::fprintf(stderr, "fuzz: invariant broken at line %d: %s\n", line, what);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            fail(#cond, __LINE__);                                                                           \
    } while (0)

constexpr int kCodePages[] = {936, 950, 1252, 65001};
constexpr unsigned char kStx = 0x02;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr int kBuffer = SDecoderState::kBufferSize;

// Takes bytes from the front of the input; zeros once it is used up.
class CInput
{
public:
    CInput(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint8_t take() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    const std::uint8_t* rest() const { return m_data + m_pos; }
    std::size_t restSize() const { return m_size - m_pos; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// splitmix64, for the choices the input bytes do not spell out (chunk lengths).
struct SMix
{
    std::uint64_t state;
    std::uint32_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
};

// A line type as a hand-edited store may hold it: mostly 0 or 1, sometimes anything.
int lineTypeFrom(std::uint8_t b)
{
    if (b < 128)
        return b & 1;
    if (b < 192)
        return b;
    return -static_cast<int>(b) * 1000003;
}

// A skip count as a hand-edited store may hold it: mostly -5..12, now and then
// the extremes of an int.
int skipFrom(std::uint8_t b)
{
    static const int kExtremes[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, -1000000, 1000000};
    if (b < 216)
        return b % 18 - 5;
    return kExtremes[b % std::size(kExtremes)];
}

bool isAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// The decoder under test with a model of what it must do: the model cuts the
// stream into lines (STX starts over, LF ends a line, the 100-byte buffer wraps,
// one CR before the LF and everything from a NUL on are dropped) and keeps the
// line counter. The host's timer call comes once per completed line, which is
// where the slot the line went to is checked.
class CDecoderRig final : public IDecoderHost
{
public:
    CDecoderRig(const SLineLayout& layout, int codePage)
        : m_layout(layout)
        , m_decoder(m_layout, m_reading, codePage)
        , m_skip(layout.skipLines)
        , m_codePage(codePage)
    {
        m_values = m_reading.lineValue;
        m_names = m_layout.lineNameAuto;
    }

    bool isPortOpen() const override { return true; }
    CScaleDecoder& scaleDecoder() override { return m_decoder; }
    void restartCommitTimer() override { checkLine(); }

    void feed(const std::uint8_t* bytes, int count)
    {
        int lfs = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t b = bytes[i];
            if (b == kStx) {
                m_segment.clear();
            } else if (b == kLf) {
                m_expected.push_back(lineOf(m_segment));
                m_segment.clear();
                ++lfs;
            } else {
                m_segment.push_back(static_cast<char>(b));
            }
        }
        const int lines = m_decoder.feed(bytes, count, this);
        FUZZ_CHECK(lines == lfs);
        FUZZ_CHECK(m_expected.empty());
        const SDecoderState& state = m_decoder.state();
        FUZZ_CHECK(state.writePos >= 0 && state.writePos < kBuffer);
        FUZZ_CHECK(state.writePos == static_cast<int>(m_segment.size() % kBuffer));
        FUZZ_CHECK(m_decoder.lineCounter() == m_counter);
    }

    void commit()
    {
        const SBurstCopy copy = m_decoder.takeBurst();
        FUZZ_CHECK(copy.lineValue == m_reading.lineValue);
        FUZZ_CHECK(copy.lineNameAuto == m_layout.lineNameAuto);
        m_counter = 0;
        FUZZ_CHECK(m_decoder.lineCounter() == 0);
    }

    // The settings dialog changing the layout while bytes arrive.
    void relayout(int skip, int type0)
    {
        SLineLayout next = m_decoder.layoutSnapshot();
        next.skipLines = skip;
        next.lineType[0] = type0;
        next.lineNameAuto.fill(QStringLiteral("not learned"));
        m_decoder.replaceLayout(next);
        FUZZ_CHECK(m_layout.lineNameAuto == m_names); // the learned labels stay
        FUZZ_CHECK(m_layout.skipLines == skip);
        m_skip = skip;
    }

    // The port closed and opened again with another code page: only then may it change.
    void recode(int codePage)
    {
        m_decoder.setCodePage(codePage);
        FUZZ_CHECK(m_decoder.codePage() == codePage);
        m_codePage = codePage;
    }

private:
    static std::string lineOf(const std::string& segment)
    {
        // After a wrap the buffer holds only what came since; the rest is gone.
        const std::size_t kept = segment.size() % kBuffer;
        std::string line = segment.substr(segment.size() - kept);
        if (!line.empty() && static_cast<unsigned char>(line.back()) == kCr)
            line.pop_back();
        const std::size_t nul = line.find('\0');
        if (nul != std::string::npos)
            line.resize(nul);
        return line;
    }

    void checkLine()
    {
        FUZZ_CHECK(!m_expected.empty());
        const std::string line = m_expected.front();
        m_expected.pop_front();
        const bool stored = m_skip <= m_counter && m_skip > m_counter - kSlotCount;
        const int slot = stored ? m_counter - m_skip : -1;
        m_counter = (m_counter + 1) % kSlotCount;
        FUZZ_CHECK(m_decoder.lineCounter() == m_counter);

        for (int k = 0; k < kSlotCount; ++k) {
            if (stored && k == slot)
                continue;
            // A line touches its own slot and nothing else.
            FUZZ_CHECK(m_reading.lineValue[k] == m_values[k]);
            FUZZ_CHECK(m_layout.lineNameAuto[k] == m_names[k]);
        }
        if (stored) {
            const QString& value = m_reading.lineValue[slot];
            const QString& name = m_layout.lineNameAuto[slot];
            const qsizetype n = static_cast<qsizetype>(line.size());
            // No code page gives more UTF-16 units than it had bytes.
            FUZZ_CHECK(value.size() <= n);
            // The label runs to the first ':' (the value starts after it) or to the
            // first space that a sign, space, digit or dot follows (the value starts there).
            std::size_t labelEnd = line.size();
            std::size_t valueFrom = line.size();
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] == ':') {
                    labelEnd = i;
                    valueFrom = i + 1;
                    break;
                }
                if (line[i] == ' ' && i + 1 < line.size() && std::strchr("+- 0123456789.", line[i + 1]) &&
                    line[i + 1] != '\0') {
                    labelEnd = valueFrom = i;
                    break;
                }
            }
            if (labelEnd > 0)
                FUZZ_CHECK(name ==
                           CTextCodec::decode(m_codePage, line.data(), static_cast<qsizetype>(labelEnd)));
            else
                FUZZ_CHECK(name == m_names[slot]);
            const std::string rest = line.substr(valueFrom);
            if (m_layout.lineType[slot] != Number) {
                // A text line's value is the rest of the line.
                FUZZ_CHECK(value ==
                           CTextCodec::decode(m_codePage, rest.data(), static_cast<qsizetype>(rest.size())));
            } else if (isAscii(rest)) {
                FUZZ_CHECK(
                    QString::fromLatin1(rest.data(), static_cast<qsizetype>(rest.size())).contains(value));
            }
        }
        m_values = m_reading.lineValue;
        m_names = m_layout.lineNameAuto;
    }

    SLineLayout m_layout;
    SReading m_reading;
    CScaleDecoder m_decoder;
    int m_skip;
    int m_codePage;
    int m_counter = 0;
    std::string m_segment;
    std::deque<std::string> m_expected;
    std::array<QString, kSlotCount> m_values;
    std::array<QString, kSlotCount> m_names;
};

// A strict UTF-8 check of our own: no overlong forms, no surrogates, nothing past U+10FFFF.
bool strictUtf8(const std::uint8_t* s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = s[i];
        int more = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            const std::uint8_t t = s[i + static_cast<std::size_t>(k)];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

} // namespace

void FuzzDecoderOnce(const std::uint8_t* data, std::size_t size)
{
    CInput in(data, size);
    SLineLayout layout;
    layout.skipLines = skipFrom(in.take());
    for (int k = 0; k < kSlotCount; ++k)
        layout.lineType[k] = lineTypeFrom(in.take());
    const int codePage = kCodePages[in.take() % 4];
    SMix mix{static_cast<std::uint64_t>(in.take()) << 8 | in.take()};

    CDecoderRig rig(layout, codePage);
    const std::uint8_t* bytes = in.rest();
    std::size_t left = in.restSize();
    while (left > 0) {
        const std::uint32_t r = mix.next();
        std::size_t n;
        switch (r % 8) {
        case 0:
            n = left; // the rest in one chunk
            break;
        case 1:
            n = 0; // an empty delivery
            break;
        default:
            n = 1 + (r >> 8) % 64;
            break;
        }
        n = std::min(n, left);
        rig.feed(bytes, static_cast<int>(n));
        bytes += n;
        left -= n;
        if ((r >> 16) % 16 == 0)
            rig.commit();
        if ((r >> 20) % 29 == 0)
            rig.relayout(skipFrom(static_cast<std::uint8_t>(r >> 24)),
                         lineTypeFrom(static_cast<std::uint8_t>(r)));
        if ((r >> 12) % 37 == 0)
            rig.recode(kCodePages[(r >> 28) % 4]);
    }
    rig.commit();
}

void FuzzTextCodecOnce(const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const auto n = static_cast<qsizetype>(size);
    const bool ascii = isAscii(std::string(text, size));
    for (int codePage : kCodePages) {
        const QString s = CTextCodec::decode(codePage, text, n);
        FUZZ_CHECK(s.size() <= n);
        if (codePage == 1252)
            FUZZ_CHECK(s.size() == n); // one character per byte, mapped or not
        if (ascii)
            FUZZ_CHECK(s == QString::fromLatin1(text, n));
        // Whatever decodes cleanly encodes back to bytes that decode the same.
        if (!s.contains(QChar(0xFFFD)))
            FUZZ_CHECK(CTextCodec::decode(codePage, CTextCodec::encode(codePage, s)) == s);
    }
    const bool valid = CTextCodec::isValidUtf8(text, n);
    FUZZ_CHECK(valid == strictUtf8(data, size));
    if (valid)
        FUZZ_CHECK(CTextCodec::decode(65001, text, n).toUtf8() == QByteArray(text, n));
}

void FuzzDecodeCommandOnce(const std::uint8_t* data, std::size_t size, const char* workDir)
{
    const QDir dir(QString::fromLocal8Bit(workDir));
    CInput in(data, size);
    // The words a command line is made of: options, values good and bad, and files
    // that exist, are empty, are missing or are a folder.
    const QStringList files{dir.filePath(QStringLiteral("printout.txt")),
                            dir.filePath(QStringLiteral("empty.txt"))};
    const QStringList words{QStringLiteral("--skip"),
                            QStringLiteral("--types"),
                            QStringLiteral("--codepage"),
                            QStringLiteral("--chunk"),
                            QStringLiteral("--bogus"),
                            QStringLiteral("--"),
                            QStringLiteral("-"),
                            QStringLiteral("0"),
                            QStringLiteral("1"),
                            QStringLiteral("-1"),
                            QStringLiteral("7"),
                            QStringLiteral("936"),
                            QStringLiteral("950"),
                            QStringLiteral("1252"),
                            QStringLiteral("65001"),
                            QStringLiteral("437"),
                            QStringLiteral("abc"),
                            QStringLiteral(""),
                            QStringLiteral("2147483647"),
                            QStringLiteral("99999999999"),
                            QStringLiteral("001111111"),
                            QStringLiteral("0011111112"),
                            QStringLiteral("99999999x"),
                            QStringLiteral("٣"),
                            QStringLiteral("000000000"),
                            dir.filePath(QStringLiteral("missing.txt")),
                            dir.filePath(QStringLiteral("folder")),
                            files[0],
                            files[1],
                            QStringLiteral("--help")};
    QStringList args;
    const int count = in.take() % 9;
    for (int i = 0; i < count; ++i)
        args << words[in.take() % words.size()];

    dir.mkpath(QStringLiteral("folder"));
    QFile empty(files[1]);
    FUZZ_CHECK(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    QFile printout(files[0]);
    FUZZ_CHECK(printout.open(QIODevice::WriteOnly | QIODevice::Truncate));
    printout.write(reinterpret_cast<const char*>(in.rest()), static_cast<qsizetype>(in.restSize()));
    printout.close();

    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    const int rc = RunDecodeCommand(args, out, err);
    out.flush();
    err.flush();
    FUZZ_CHECK(rc == 0 || rc == 2);
    if (rc == 2) {
        FUZZ_CHECK(!errText.isEmpty());
        return;
    }
    FUZZ_CHECK(errText.isEmpty());
    if (outText.startsWith(QLatin1String("usage:")))
        return;
    // One JSON object per file, nine names and nine values each.
    const QStringList lines = outText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    qsizetype fileArgs = 0;
    for (const QString& a : args)
        fileArgs += files.contains(a) ? 1 : 0;
    FUZZ_CHECK(lines.size() == fileArgs);
    for (const QString& line : lines) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError && doc.isObject());
        for (const char* key : {"names", "values"}) {
            const QJsonArray a = doc.object().value(QLatin1String(key)).toArray();
            FUZZ_CHECK(a.size() == kSlotCount);
            for (const QJsonValue& v : a)
                FUZZ_CHECK(v.isString());
        }
    }
}
