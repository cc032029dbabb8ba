// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CSettingsStore;

// The host name: the station's name when the settings give none.
QString DefaultStationName();

// Where this station's readings go besides Tarelog.db, and under which name.
struct SServerSettings
{
    QString server;  // empty: no server
    QString station; // empty: the host name

    QString stationName() const { return station.isEmpty() ? DefaultStationName() : station; }
    bool operator==(const SServerSettings&) const = default;
};

// [SET] Server and Station, trimmed.
SServerSettings LoadServerSettings(const CSettingsStore& store);
bool SaveServerSettings(CSettingsStore& store, const SServerSettings& settings);
