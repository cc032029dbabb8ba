// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ScaleDecoder.h"

#include "capture/PrintoutHistory.h"
#include "serial/LineMonitor.h"
#include "store/TextCodec.h"

#include <algorithm>
#include <cstddef>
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

// Writes ASCII text into the string's own buffer, and only when it changed: the
// same labels come every burst, often the same values, and no line allocates.
void assignAscii(QString& target, const unsigned char* data, int n)
{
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

void CScaleDecoder::assign(QString& target, SConverted& last, const unsigned char* data, int n)
{
    bool ascii = true;
    for (int i = 0; i < n; ++i)
        ascii &= data[i] < 0x80;
    if (ascii) {
        if (!last.text.isNull())
            last = SConverted(); // let go of the shared text so the write below stays in place
        assignAscii(target, data, n);
        return;
    }
    const auto* chars = reinterpret_cast<const char*>(data);
    const auto size = static_cast<size_t>(n);
    // Unchanged bytes, and the text still the one they gave: nothing to do.
    if (target.isSharedWith(last.text) && last.bytes.size() == size &&
        last.bytes.compare(0, size, chars, size) == 0)
        return;
    target = CTextCodec::decode(m_codePage, chars, n);
    last.bytes.assign(chars, size);
    last.text = target;
}

int CScaleDecoder::feed(const unsigned char* bytes, int count, IDecoderHost* host)
{
    // The clock is read only for live capture; m_burstEnd changes only between chunks.
    const Clock::time_point now = m_burstEnd.count() > 0 ? Clock::now() : Clock::time_point();
    return feed(bytes, count, host, SChunkTimes{now, now});
}

int CScaleDecoder::feed(const unsigned char* bytes, int count, IDecoderHost* host, const SChunkTimes& times)
{
    if (m_burstEnd.count() > 0 && count > 0) {
        std::lock_guard guard(m_burstLock);
        // The burst before ended while nobody took it: it is sealed as it stood,
        // and this chunk's lines start the next one.
        if (m_burstLines > 0 && times.firstByte - m_lastByte >= m_burstEnd)
            m_sealed.push_back(sealLocked(m_lastByte + m_burstEnd));
        // Every byte of the chunk has arrived: a committer that looks while its
        // lines are decoded must see the burst as going on.
        m_lastByte = times.lastByte;
    }
    // Byte by byte, STX restarts the line, LF completes it, anything else is stored,
    // wrapping at the buffer's end. The same, a stretch between markers at a time.
    int lines = 0;
    auto& buf = m_state.lineBuffer;
    int pos = m_state.writePos;
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + count;
    while (p < end) {
        const auto* lf = static_cast<const unsigned char*>(std::memchr(p, kLf, static_cast<size_t>(end - p)));
        const unsigned char* stop = lf ? lf : end;
        // STX drops what came before it; the last one before the line's end wins.
        while (const auto* stx =
                   static_cast<const unsigned char*>(std::memchr(p, kStx, static_cast<size_t>(stop - p)))) {
            pos = 0;
            p = stx + 1;
        }
        while (p < stop) {
            const int n =
                static_cast<int>(std::min<std::ptrdiff_t>(stop - p, SDecoderState::kBufferSize - pos));
            std::memcpy(buf.data() + pos, p, static_cast<size_t>(n));
            pos += n;
            p += n;
            if (pos == SDecoderState::kBufferSize)
                pos = 0;
        }
        if (!lf)
            break;
        m_state.writePos = pos;
        completeLine(host);
        pos = 0;
        p = lf + 1;
        ++lines;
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
        std::unique_lock guard(m_burstLock);
        if (m_stableMode) {
            ++m_linesCompleted;
            const bool taken = takeSampleLocked(t, n);
            const bool sample = m_live.serial != 0;
            guard.unlock();
            m_state.writePos = 0;
            if (host && taken)
                host->restartCommitTimer();
            if (host && sample)
                host->sampleArrived();
            return;
        }
        if (m_burstEnd.count() > 0) {
            ++m_burstLines;
            ++m_linesCompleted;
        }
        // A hand-edited skip count can be any number, however large or negative;
        // only slots 0..8 exist. Compared so that no count can overflow.
        const int counter = m_state.lineCounter;
        const int skip = m_layout.skipLines;
        if (skip <= counter && skip > counter - kSlotCount) {
            const int slot = counter - skip;
            int from = parts.valueFrom;
            int to = n;
            if (m_layout.lineType[slot] == Number)
                extractNumber(t, n, from, to);
            if (parts.labelEnd > 0)
                assign(m_layout.lineNameAuto[slot], m_lastLabel[slot], t, parts.labelEnd);
            assign(m_reading.lineValue[slot], m_lastValue[slot], t + from, to - from);
        }
        if (++m_state.lineCounter == kSlotCount)
            m_state.lineCounter = 0;
    }
    if (host)
        host->restartCommitTimer();
    m_state.writePos = 0;
}

bool CScaleDecoder::takeSampleLocked(const unsigned char* t, int n)
{
    bool ascii = true;
    for (int i = 0; i < n; ++i)
        ascii &= t[i] < 0x80;
    const QString line = ascii ? QString::fromLatin1(reinterpret_cast<const char*>(t), n)
                               : CTextCodec::decode(m_codePage, reinterpret_cast<const char*>(t), n);
    const CStableLoadDetector::SResult r = m_detector.addLine(line);
    if (!r.sample)
        return false;
    ++m_live.serial;
    m_live.text = r.text;
    m_live.weight = r.weight;
    m_live.state = r.state;
    if (!r.taken)
        return false;
    // The reading: the weight as printed in the first data line, the label the
    // line carries before it (none when the line is nothing but the weight and
    // its marks: the rule for printouts would make the whole line the label).
    SSealedBurst burst;
    burst.lineValue[0] = r.text;
    burst.lineNameAuto = m_layout.lineNameAuto;
    const SLineParts parts = scanLabel(t, n);
    if (parts.labelEnd > 0 && parts.labelEnd < n) {
        const QString label = line.left(parts.labelEnd).trimmed();
        if (!label.isEmpty() && !label.contains(r.text))
            burst.lineNameAuto[0] = m_layout.lineNameAuto[0] = label;
    }
    const Clock::time_point at = m_lastByte == Clock::time_point() ? Clock::now() : m_lastByte;
    for (int k = 0; k < kUserParamCount; ++k)
        burst.userVar[static_cast<size_t>(k)] = parameterAtLocked(k, at);
    burst.product = productAtLocked(at);
    burst.time = wallTime(at);
    m_sealed.push_back(std::move(burst));
    return true;
}

void CScaleDecoder::setStableLoad(bool on, const SStableSettings& settings)
{
    std::lock_guard guard(m_burstLock);
    const bool changed = on != m_stableMode || !(settings == m_detector.settings());
    m_stableMode = on;
    if (changed) {
        m_detector.setSettings(settings);
        m_detector.reset();
        m_live = SLiveSample();
    }
    m_burstLines = 0;
    m_state.lineCounter = 0;
}

bool CScaleDecoder::stableLoad() const
{
    std::lock_guard guard(m_burstLock);
    return m_stableMode;
}

CScaleDecoder::SLiveSample CScaleDecoder::liveSample() const
{
    std::lock_guard guard(m_burstLock);
    return m_live;
}

SBurstCopy CScaleDecoder::takeBurst()
{
    std::lock_guard guard(m_burstLock);
    SBurstCopy copy{m_reading.lineValue, m_layout.lineNameAuto};
    m_state.lineCounter = 0;
    m_burstLines = 0;
    return copy;
}

void CScaleDecoder::setBurstEnd(std::chrono::milliseconds delay)
{
    std::lock_guard guard(m_burstLock);
    m_burstEnd = delay;
    m_steadyAnchor = Clock::now();
    m_wallAnchor = std::chrono::system_clock::now();
}

QDateTime CScaleDecoder::wallTime(Clock::time_point t)
{
    using namespace std::chrono;
    // The system clock may be set while we run (by the operator, or by time
    // synchronisation); the mapping follows it.
    const Clock::time_point steadyNow = Clock::now();
    const system_clock::time_point wallNow = system_clock::now();
    const auto drift =
        (wallNow - m_wallAnchor) - duration_cast<system_clock::duration>(steadyNow - m_steadyAnchor);
    if (drift > seconds(1) || drift < -seconds(1)) {
        m_steadyAnchor = steadyNow;
        m_wallAnchor = wallNow;
    }
    const system_clock::time_point wall =
        m_wallAnchor + duration_cast<system_clock::duration>(t - m_steadyAnchor);
    return QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(wall.time_since_epoch()).count());
}

std::chrono::milliseconds CScaleDecoder::burstEnd() const
{
    std::lock_guard guard(m_burstLock);
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_burstEnd);
}

void CScaleDecoder::setOperatorParameter(int k, const QString& text)
{
    setOperatorParameter(k, text, Clock::now());
}

void CScaleDecoder::setOperatorParameter(int k, const QString& text, Clock::time_point at)
{
    if (k < 0 || k >= kUserParamCount)
        return;
    std::lock_guard guard(m_burstLock);
    auto& timeline = m_parameterTimeline[static_cast<size_t>(k)];
    // Moments come in order; one that does not (a test, a clock read late) replaces what follows it.
    while (!timeline.empty() && timeline.back().from >= at)
        timeline.pop_back();
    timeline.push_back({at, text});
}

QString CScaleDecoder::parameterAtLocked(int k, Clock::time_point at) const
{
    const auto& timeline = m_parameterTimeline[static_cast<size_t>(k)];
    QString text;
    for (const SParameterText& entry : timeline) {
        if (entry.from > at)
            break;
        text = entry.text;
    }
    return text;
}

void CScaleDecoder::setProduct(const SProduct& product)
{
    setProduct(product, Clock::now());
}

void CScaleDecoder::setProduct(const SProduct& product, Clock::time_point at)
{
    std::lock_guard guard(m_burstLock);
    while (!m_productTimeline.empty() && m_productTimeline.back().from >= at)
        m_productTimeline.pop_back();
    m_productTimeline.push_back({at, product});
}

SProduct CScaleDecoder::productAtLocked(Clock::time_point at) const
{
    SProduct product;
    for (const SProductChoice& entry : m_productTimeline) {
        if (entry.from > at)
            break;
        product = entry.product;
    }
    return product;
}

SSealedBurst CScaleDecoder::sealLocked(Clock::time_point end)
{
    SSealedBurst burst{m_reading.lineValue, m_layout.lineNameAuto, {}, wallTime(end), productAtLocked(end)};
    while (m_productTimeline.size() > 1 && m_productTimeline[1].from <= end)
        m_productTimeline.pop_front();
    for (int k = 0; k < kUserParamCount; ++k) {
        burst.userVar[static_cast<size_t>(k)] = parameterAtLocked(k, end);
        // Bursts end in order: what no later burst can take is let go, all but
        // the text in force at this end.
        auto& timeline = m_parameterTimeline[static_cast<size_t>(k)];
        while (timeline.size() > 1 && timeline[1].from <= end)
            timeline.pop_front();
    }
    m_state.lineCounter = 0;
    m_burstLines = 0;
    return burst;
}

std::vector<SSealedBurst> CScaleDecoder::takeEndedBursts(Clock::time_point now, bool force,
                                                         Clock::duration* remaining,
                                                         const SLineActivity* line)
{
    std::lock_guard guard(m_burstLock);
    std::vector<SSealedBurst> ended(std::make_move_iterator(m_sealed.begin()),
                                    std::make_move_iterator(m_sealed.end()));
    m_sealed.clear();
    Clock::duration left{0};
    if (m_burstLines > 0) {
        // The burst goes on while bytes arrive that no chunk has brought here yet,
        // unless they began after a silence that ended it.
        Clock::time_point last = m_lastByte;
        if (line && line->lastByte > m_lastByte) {
            const bool continues = line->holding ? line->heldSince - m_lastByte < m_burstEnd
                                                 : line->lastByte - m_lastByte < m_burstEnd;
            if (continues)
                last = line->lastByte;
        }
        const Clock::duration age = now - last;
        if (age >= m_burstEnd && !(line && line->holding && last == line->lastByte))
            ended.push_back(sealLocked(m_lastByte + m_burstEnd));
        else if (force)
            ended.push_back(sealLocked(now));
        else
            left = std::max(m_burstEnd - age, Clock::duration(std::chrono::milliseconds(1)));
    }
    if (remaining)
        *remaining = left;
    return ended;
}

void CScaleDecoder::sealBurstInProgress(Clock::time_point now)
{
    std::lock_guard guard(m_burstLock);
    if (m_burstEnd.count() > 0 && m_burstLines > 0)
        m_sealed.push_back(sealLocked(std::min(now, m_lastByte + m_burstEnd)));
}

quint64 CScaleDecoder::linesCompleted() const
{
    std::lock_guard guard(m_burstLock);
    return m_linesCompleted;
}

bool CScaleDecoder::burstInProgress() const
{
    std::lock_guard guard(m_burstLock);
    return m_burstLines > 0;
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
    // The reader thread may be decoding: the lock keeps it from seeing half a change.
    std::lock_guard guard(m_burstLock);
    m_codePage = codePage;
    for (auto& last : m_lastLabel)
        last = SConverted();
    for (auto& last : m_lastValue)
        last = SConverted();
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
    // Kept before the decoder sees them, so a burst the decoder ends has its bytes here.
    CPrintoutHistory* history = host->printoutHistory();
    if (history)
        history->append(bytes, count);
    // The reader thread tells when the chunk's bytes arrived; a caller that is
    // not a reader (a replay) feeds them as arriving now.
    CScaleDecoder& decoder = host->scaleDecoder();
    if (const SChunkTimes* times = CLineMonitor::deliveringChunk())
        decoder.feed(bytes, count, host, *times);
    else
        decoder.feed(bytes, count, host);
    // A streaming scale's samples are kept one by one, for the operator to see.
    if (history && decoder.stableLoad())
        history->endBurst();
}
