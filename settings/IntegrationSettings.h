// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CSettingsStore;

// Where the readings go for other systems, as [SET] keeps it: an MQTT broker, a
// webhook, and the local web page and API. Secrets are never among them: an
// MQTT password comes from TARELOG_MQTT_PASSWORD or a file named here, tokens
// from files named here, each readable by the user only.
struct SIntegrationSettings
{
    QString mqtt;             // Mqtt: mqtt://[user@]host[:port] or mqtts://…; empty: none
    QString mqttTopic;        // MqttTopic: empty gives tarelog/{station}
    QString mqttCaFile;       // MqttCaFile: the CA for mqtts://; empty: the system's
    QString mqttPasswordFile; // MqttPasswordFile
    QString webhook;          // Webhook: http:// or https:// URL; empty: none
    QString webhookTokenFile; // WebhookTokenFile: its token goes as "Authorization: Bearer …"
    QString httpListen;       // HttpListen: [ADDR:]PORT; empty: off
    QString httpTokenFile;    // HttpTokenFile: required unless the address is a loopback one

    QString topic(const QString& station) const;
    bool operator==(const SIntegrationSettings&) const = default;
};

SIntegrationSettings LoadIntegrationSettings(const CSettingsStore& store);
bool SaveIntegrationSettings(CSettingsStore& store, const SIntegrationSettings& settings);

// The secret a file holds (its first line, trimmed), if the file is a plain file
// that only its owner may read or write and that is this user's. False with the
// reason otherwise; the secret itself never appears in a reason.
bool ReadSecretFile(const QString& path, QString* secret, QString* error);
