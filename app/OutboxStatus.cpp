// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OutboxStatus.h"

#include <QCoreApplication>

#include <climits>

namespace {

// n = -1 asks translate for no plural form; only counted texts pass a count.
QString tr(const char* source, int n = -1)
{
    return QCoreApplication::translate("OutboxStatus", source, nullptr, n);
}

// Qt's plural form takes an int, so counts above INT_MAX show as 2147483647 instead of wrapping to
// a negative number.
int clamp(qint64 count)
{
    return static_cast<int>(std::min<qint64>(count, INT_MAX));
}

// The brief form never shows the offline time. The full form shows only HH:mm for the same day as
// now, and the date too otherwise.
QString stateText(const COutbox::SWayState& state, const QDateTime& now, bool brief)
{
    const bool since = !brief && state.offlineSince.isValid();
    const QString when = !since ? QString()
                         : state.offlineSince.date() == now.date()
                             ? state.offlineSince.toString(QStringLiteral("HH:mm"))
                             : state.offlineSince.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    switch (state.status) {
    case COutbox::SWayState::Connecting:
        return tr("%1: connecting").arg(state.name);
    case COutbox::SWayState::Connected:
        return tr("%1: connected").arg(state.name);
    case COutbox::SWayState::Offline:
        return since ? tr("%1: offline since %2").arg(state.name, when) : tr("%1: offline").arg(state.name);
    }
    // Reached only for a status value outside the three cases above.
    return {};
}

} // namespace

QString OutboxStatusText(const COutbox::SWayState& state, const QDateTime& now)
{
    QString text = stateText(state, now, false);
    if (state.waiting > 0)
        text += tr(", ") + tr("%n reading(s) waiting", clamp(state.waiting));
    return text;
}

// Lists the forms from longest to shortest, so a caller can use the first one that fits. With no
// offline time, full and brief are equal and removeDuplicates keeps one.
QStringList OutboxStatusShortTexts(const COutbox::SWayState& state, const QDateTime& now)
{
    QStringList texts;
    const QString full = stateText(state, now, false);
    const QString brief = stateText(state, now, true);
    if (state.waiting > 0) {
        const QString count = tr("%n waiting", clamp(state.waiting));
        texts << full + tr(", ") + count << brief + tr(", ") + count;
    }
    texts << full << brief;
    texts.removeDuplicates();
    return texts;
}

QString OutboxStatusTip(const COutbox::SWayState& state, const QDateTime& now)
{
    QStringList lines{OutboxStatusText(state, now)};
    // The tip adds the last error text below the status line, when there is one.
    if (!state.error.isEmpty())
        lines << state.error;
    return lines.join(QLatin1Char('\n'));
}

bool OutboxStatusIsWarning(const COutbox::SWayState& state)
{
    return state.status == COutbox::SWayState::Offline;
}
