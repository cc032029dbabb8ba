// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ScaleSimulator.h"

#include "store/TextCodec.h"

#include <algorithm>

#include <QTimeZone>

namespace {

enum EKind : int
{
    Ticket = 0,
    TicketChinese,
    NetLine,
    StableLine,
};

const char* const kFormatNames[] = {"ticket", "ticket-cn", "net", "st"};

// hundredths of a kilogram -> "12.50", right-aligned to width.
QString kg(int hundredths, int width)
{
    const QString text =
        QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return text.rightJustified(width, QLatin1Char(' '));
}

} // namespace

QStringList CScaleSimulator::Formats()
{
    QStringList names;
    for (const char* n : kFormatNames)
        names << QString::fromLatin1(n);
    return names;
}

CScaleSimulator::CScaleSimulator(const QString& format, bool seeded, std::uint32_t seed)
    : m_kind(static_cast<int>(Formats().indexOf(format)))
    , m_seeded(seeded)
    , m_state(seed)
    , m_clock(QDate(2024, 5, 6), QTime(10, 20, 30), QTimeZone::utc())
{
    if (!seeded)
        m_state = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
}

bool CScaleSimulator::IsSevenBit() const
{
    return m_kind != TicketChinese;
}

QByteArray CScaleSimulator::OnTheWire(const QByteArray& bytes, const SPortSettings& settings)
{
    if (settings.dataBits != 7)
        return bytes;
    QByteArray wire(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char seven = static_cast<unsigned char>(bytes[i]) & 0x7F;
        bool eighth = true; // no parity: the stop bit follows the data
        if (settings.parity != EParity::None) {
            const bool oddOnes = __builtin_parity(seven) != 0;
            eighth = settings.parity == EParity::Even ? oddOnes : !oddOnes;
        }
        wire[i] = static_cast<char>(seven | (eighth ? 0x80 : 0));
    }
    return wire;
}

// splitmix64: the same numbers on every platform, unlike the standard distributions.
std::uint32_t CScaleSimulator::nextRandom()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

QByteArray CScaleSimulator::NextBurst()
{
    static const int kTares[] = {0, 25, 50, 50, 120, 180};
    int tare = kTares[nextRandom() % std::size(kTares)];
    int net = 20 + static_cast<int>(nextRandom() % 5980); // 0.20 .. 59.99 kg
    if (m_fill > 0) {
        // The sum of four uniform draws is close to a bell: nets about 0.7 % of
        // the fill apart (one standard deviation) around 0.4 % above it, so
        // that one pack in a few dozen falls below the nominal less 1 %.
        const int spread = std::max(1, m_fill / 160);
        int sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += static_cast<int>(nextRandom() % static_cast<std::uint32_t>(2 * spread + 1)) - spread;
        tare = 0;
        net = std::max(1, m_fill + m_fill / 250 + sum);
    }
    const int gross = net + tare;

    const QDateTime now = m_seeded ? m_clock : QDateTime::currentDateTime();
    // The printed clock of a seeded run moves like an operator's day: 5 to 40 s a weighing.
    m_clock = m_clock.addSecs(5 + nextRandom() % 36);
    const QString date = now.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));

    const QString crlf = QStringLiteral("\r\n");
    switch (m_kind) {
    case Ticket:
        return QStringLiteral("\x02  SHOP 01\r\nDate: %1\r\nTime: %2\r\nG: %3kg\r\nT: %4kg\r\nN: %5kg\r\n")
            .arg(date, time, kg(gross, 5), kg(tare, 5), kg(net, 5))
            .toLatin1();
    case TicketChinese: {
        const QString text = QStringLiteral("\x02  称重单 01\r\n日期: %1\r\n时间: %2\r\n毛重: %3kg\r\n"
                                            "皮重: %4kg\r\n净重: %5kg\r\n")
                                 .arg(date, time, kg(gross, 5), kg(tare, 5), kg(net, 5));
        return CTextCodec::encode(936, text);
    }
    case NetLine:
        return (QStringLiteral("NET ") + kg(net, 0) + QStringLiteral(" kg") + crlf).toLatin1();
    case StableLine:
        return (QStringLiteral("ST,GS,+") + kg(gross, 7).replace(QLatin1Char(' '), QLatin1Char('0')) +
                QStringLiteral("kg") + crlf)
            .toLatin1();
    default:
        return {};
    }
}
