#include "capture/ScaleDecoder.h"

#include "store/TextCodec.h"

#include <cstring>

namespace {

constexpr unsigned char kStx = 0x02;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kSeparator = ':';

inline bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
inline bool isSign(unsigned char c)
{
    return c == '+' || c == '-';
}
// A byte that may start a number: sign, space, digit or dot.
inline bool isNumberStart(unsigned char c)
{
    return isSign(c) || c == ' ' || isDigit(c) || c == '.';
}
// A byte that may follow the start of a number: space, digit or dot.
inline bool isNumberFollow(unsigned char c)
{
    return c == ' ' || isDigit(c) || c == '.';
}

struct SLineParts
{
    int labelEnd = 0;  // label is t[0, labelEnd)
    int valueFrom = 0; // where the value starts
};

// The label ends at the separator, or at a space that a sign, a space, a digit
// or a dot follows; otherwise the whole line is the label.
SLineParts scanLabel(const unsigned char* t, int n)
{
    for (int i = 0; i < n; ++i) {
        if (t[i] == kSeparator)
            return {i, i + 1};
        if (t[i] == ' ' && i + 1 < n && isNumberStart(t[i + 1]))
            return {i, i};
    }
    return {n, n};
}

// The number of a Number line: [from, to) within t.
void extractNumber(const unsigned char* t, int n, int& from, int& to)
{
    int p = from;
    while (p < n && !(isNumberStart(t[p]) && p + 1 < n && isNumberFollow(t[p + 1])))
        ++p;
    int q = p;
    // Nothing is trimmed: the value runs until a byte that is neither digit nor
    // dot stands right after a digit of the value.
    while (q < n) {
        if (q > p && isDigit(t[q - 1]) && !isDigit(t[q]) && t[q] != '.')
            break;
        ++q;
    }
    from = p;
    to = q;
}

// Sets target to the decoded bytes. Printouts repeat themselves (the same labels
// every burst, often the same values), so an unchanged text is left alone, and
// ASCII is written into the string's own buffer: no allocation per line.
void assignDecoded(QString& target, int codePage, const unsigned char* data, int n)
{
    bool ascii = true;
    for (int i = 0; i < n; ++i)
        ascii &= data[i] < 0x80;
    if (!ascii) {
        QString decoded = CTextCodec::decode(codePage, reinterpret_cast<const char*>(data), n);
        if (decoded != target)
            target = std::move(decoded);
        return;
    }
    if (target.size() == n) {
        const QChar* old = target.constData();
        int i = 0;
        while (i < n && old[i].unicode() == data[i])
            ++i;
        if (i == n)
            return;
    }
    target.resize(n);
    QChar* out = target.data();
    for (int i = 0; i < n; ++i)
        out[i] = QChar(data[i]);
}

} // namespace

CScaleDecoder::CScaleDecoder(SLineLayout& layout, SReading& reading, int codePage)
    : m_layout(layout)
    , m_reading(reading)
    , m_codePage(codePage)
{
}

int CScaleDecoder::feed(const unsigned char* bytes, int count, IDecoderHost* host)
{
    int lines = 0;
    auto& buf = m_state.lineBuffer;
    int pos = m_state.writePos;
    for (int i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        if (b == kStx) {
            pos = 0;
        } else if (b == kLf) {
            m_state.writePos = pos;
            completeLine(host);
            pos = 0;
            ++lines;
        } else {
            buf[pos++] = b;
            if (pos == SDecoderState::kBufferSize)
                pos = 0;
        }
    }
    m_state.writePos = pos;
    return lines;
}

void CScaleDecoder::completeLine(IDecoderHost* host)
{
    auto& buf = m_state.lineBuffer;
    int pos = m_state.writePos;
    if (pos > 0 && buf[pos - 1] == kCr)
        --pos;
    buf[pos] = 0;
    // The line's text ends at its first zero byte: a NUL the scale sent ends it early.
    const unsigned char* t = buf.data();
    const auto* nul = static_cast<const unsigned char*>(std::memchr(t, 0, static_cast<size_t>(pos) + 1));
    const int n = static_cast<int>(nul - t);

    const SLineParts parts = scanLabel(t, n);
    {
        std::lock_guard guard(m_burstLock);
        const int slot = m_state.lineCounter - m_layout.skipLines;
        // A hand-edited skip count can point anywhere; only slots 0..8 exist.
        if (m_state.lineCounter >= m_layout.skipLines && slot >= 0 && slot < kSlotCount) {
            int from = parts.valueFrom;
            int to = n;
            if (m_layout.lineType[slot] == Number)
                extractNumber(t, n, from, to);
            if (parts.labelEnd > 0)
                assignDecoded(m_layout.lineNameAuto[slot], m_codePage, t, parts.labelEnd);
            assignDecoded(m_reading.lineValue[slot], m_codePage, t + from, to - from);
        }
        if (++m_state.lineCounter == kSlotCount)
            m_state.lineCounter = 0;
    }
    if (host)
        host->restartCommitTimer();
    m_state.writePos = 0;
}

SBurstCopy CScaleDecoder::takeBurst()
{
    std::lock_guard guard(m_burstLock);
    SBurstCopy copy{m_reading.lineValue, m_layout.lineNameAuto};
    m_state.lineCounter = 0;
    return copy;
}

SLineLayout CScaleDecoder::layoutSnapshot() const
{
    std::lock_guard guard(m_burstLock);
    return m_layout;
}

void CScaleDecoder::replaceLayout(const SLineLayout& layout)
{
    std::lock_guard guard(m_burstLock);
    const auto learned = m_layout.lineNameAuto;
    m_layout = layout;
    m_layout.lineNameAuto = learned;
}

void CScaleDecoder::setCodePage(int codePage)
{
    // Only called while no port is open, so the reader thread is not decoding.
    m_codePage = codePage;
}

int CScaleDecoder::lineCounter() const
{
    std::lock_guard guard(m_burstLock);
    return m_state.lineCounter;
}

void OnScaleData(void* user, const unsigned char* bytes, int count)
{
    auto* host = static_cast<IDecoderHost*>(user);
    if (!host || !host->isPortOpen())
        return;
    host->scaleDecoder().feed(bytes, count, host);
}
