// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServerStatus.h"

#include <QCoreApplication>

namespace {

QString tr(const char* source, int n = -1)
{
    return QCoreApplication::translate("ServerStatus", source, nullptr, n);
}

} // namespace

QString ServerStatusText(const SServerState& state, const QDateTime& now)
{
    const int waiting = static_cast<int>(std::min<qint64>(state.waiting, INT_MAX));
    const QString since = state.offlineSince.date() == now.date()
                              ? state.offlineSince.toString(QStringLiteral("HH:mm"))
                              : state.offlineSince.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    switch (state.status) {
    case SServerState::Connecting:
        return waiting > 0 ? tr("Server: connecting, %n reading(s) waiting", waiting)
                           : tr("Server: connecting");
    case SServerState::Connected:
        return waiting > 0 ? tr("Server: connected, %n reading(s) waiting", waiting)
                           : tr("Server: connected");
    case SServerState::Offline:
        return (waiting > 0 ? tr("Server: offline since %1, %n reading(s) waiting", waiting)
                            : tr("Server: offline since %1"))
            .arg(since);
    case SServerState::Refused:
        return (waiting > 0 ? tr("Server: refused since %1, %n reading(s) waiting", waiting)
                            : tr("Server: refused since %1"))
            .arg(since);
    }
    return {};
}

bool ServerStatusIsWarning(const SServerState& state)
{
    return state.status == SServerState::Offline || state.status == SServerState::Refused;
}
