// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServerStatus.h"

#include <QCoreApplication>

namespace {

// Translates in the "ServerStatus" context; `n` feeds the plural `%Ln` forms, and the default -1
// asks for no plural handling.
QString tr(const char* source, int n = -1)
{
    return QCoreApplication::translate("ServerStatus", source, nullptr, n);
}

// The counts are qint64 but the translator's plural count is an int, so anything larger shows as
// INT_MAX rather than wrapping: 3000000000 becomes 2147483647.
int clamp(qint64 count)
{
    return static_cast<int>(std::min<qint64>(count, INT_MAX));
}

// Gives the clock time alone when the offline time falls on today's calendar date. An offline time
// of 23:50 read just after midnight carries its date as well.
QString sinceText(const SServerState& state, const QDateTime& now)
{
    return state.offlineSince.date() == now.date()
               ? state.offlineSince.toString(QStringLiteral("HH:mm"))
               : state.offlineSince.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// "Server: offline since 10:42"; without the time when brief.
QString stateText(const SServerState& state, const QDateTime& now, bool brief)
{
    // The "since" part needs the full form and a valid time; an invalid offlineSince gives the
    // same text in both forms.
    const bool since = !brief && state.offlineSince.isValid();
    switch (state.status) {
    case SServerState::Connecting:
        return since ? tr("Server: connecting, offline since %1").arg(sinceText(state, now))
                     : tr("Server: connecting");
    case SServerState::Connected:
        return tr("Server: connected");
    case SServerState::Offline:
        return since ? tr("Server: offline since %1").arg(sinceText(state, now)) : tr("Server: offline");
    case SServerState::Refused:
        return since ? tr("Server: refused since %1").arg(sinceText(state, now)) : tr("Server: refused");
    }
    // Reached only for a status outside the four handled values; the head is then empty.
    return {};
}

// Appends ", part" for each part in order, with the separator translated; an empty list returns
// the head unchanged.
QString joined(QString text, const QStringList& parts)
{
    for (const QString& part : parts)
        text += tr(", ") + part;
    return text;
}

} // namespace

QString ServerStatusText(const SServerState& state, const QDateTime& now)
{
    QStringList parts;
    // A zero or negative count adds no part, so a plain connected state is the head alone.
    if (state.waiting > 0)
        parts << tr("%Ln reading(s) waiting", clamp(state.waiting));
    if (state.setAside > 0)
        parts << tr("%Ln reading(s) set aside", clamp(state.setAside));
    return joined(stateText(state, now, false), parts);
}

QStringList ServerStatusShortTexts(const SServerState& state, const QDateTime& now)
{
    QStringList parts;
    if (state.waiting > 0)
        parts << tr("%Ln waiting", clamp(state.waiting));
    if (state.setAside > 0)
        parts << tr("%Ln set aside", clamp(state.setAside));
    // The counts go before the time: the time is in the tip, readings that do
    // not reach the server are what the operator must see.
    QStringList texts;
    const QString full = stateText(state, now, false);
    const QString brief = stateText(state, now, true);
    // With both counts this gives full+2, full+1, brief+2, brief+1, then full and brief. When full
    // equals brief (connected, or no valid offline time), the brief copies repeat the full ones
    // and removeDuplicates drops them, leaving four forms.
    for (const QString& head : {full, brief})
        for (qsizetype n = parts.size(); n > 0; --n)
            texts << joined(head, parts.mid(0, n));
    texts << full << brief;
    texts.removeDuplicates();
    return texts;
}

QString ServerStatusTip(const SServerState& state, const QDateTime& now)
{
    // The first line is always the long text; each further fact adds a line, joined by newlines.
    QStringList lines{ServerStatusText(state, now)};
    if (!state.error.isEmpty())
        lines << state.error;
    // The reason line appears whenever readings are set aside, even with an empty reason.
    if (state.setAside > 0)
        lines << tr("Set aside: %1").arg(state.setAsideReason);
    if (!state.station.isEmpty())
        lines << tr("This station on the server: %1").arg(state.station);
    return lines.join(QLatin1Char('\n'));
}

bool ServerStatusIsWarning(const SServerState& state)
{
    // Connecting or connected with readings merely waiting is no warning; only offline, refused or
    // set-aside readings are.
    return state.status == SServerState::Offline || state.status == SServerState::Refused ||
           state.setAside > 0;
}
