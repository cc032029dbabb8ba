// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ServerSettings.h"

#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QSysInfo>

QString DefaultStationName()
{
    const QString host = QSysInfo::machineHostName();
    // A machine without a host name gets the fixed name "station", so stationName() never returns
    // empty.
    return host.isEmpty() ? QStringLiteral("station") : host;
}

SServerSettings LoadServerSettings(const CSettingsStore& store)
{
    return {store.GetProfileString(Keys::kSection, Keys::kServer).trimmed(),
            store.GetProfileString(Keys::kSection, Keys::kStation).trimmed()};
}

bool SaveServerSettings(CSettingsStore& store, const SServerSettings& settings)
{
    // Stops at the first failed write: when Server fails, Station is not written and the result is
    // false.
    return store.WriteProfileString(Keys::kSection, Keys::kServer, settings.server.trimmed()) &&
           store.WriteProfileString(Keys::kSection, Keys::kStation, settings.station.trimmed());
}
