// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Keys and defaults of the settings store, section [SET]. One place for all of them.
namespace Keys {
inline const QString kSection = QStringLiteral("SET");
inline const QString kLanguage = QStringLiteral("Language");
inline const QString kScaleComPort = QStringLiteral("ScaleComPort");
inline const QString kScaleComBaud = QStringLiteral("ScaleComBaud");
inline const QString kSkipLines = QStringLiteral("SkinLines"); // sic: the key existing stores carry
inline const QString kDataLines = QStringLiteral("RDataLines");
inline QString lineType(int slot)
{
    return QStringLiteral("Line%1Type").arg(slot);
}
inline QString lineName(int slot)
{
    return QStringLiteral("Line%1Name").arg(slot);
}
inline QString lineNameAuto(int slot)
{
    return QStringLiteral("Line%1NameAuto").arg(slot);
}
inline QString userName(int k)
{
    return QStringLiteral("UserName%1").arg(k);
}
// Keys of our own beyond the original set.
inline const QString kScaleCodePage = QStringLiteral("ScaleCodePage");
inline const QString kShowSavedAt = QStringLiteral("ShowSavedAt");
inline const QString kAdvertUrl = QStringLiteral("AdvertUrl");
inline const QString kHomeUrl = QStringLiteral("HomeUrl");
// The PostgreSQL server behind Tarelog.db (a libpq connection string or a
// postgresql:// URL, never with a password; empty: none) and this station's name
// there (empty: the host name).
inline const QString kServer = QStringLiteral("Server");
inline const QString kStation = QStringLiteral("Station");
// How the scale's line runs beyond its rate: "8N1", "7E1", ...; and its flow
// control: "none", "rtscts" or "xonxoff". Files without them open 8N1, no flow control.
inline const QString kScaleFraming = QStringLiteral("ScaleFraming");
inline const QString kScaleFlow = QStringLiteral("ScaleFlow");
// The command that asks the scale for its weight, as text with escapes
// ("SI\r\n"; empty: none), and how often it is sent (seconds; 0: only by the
// button and F9).
inline const QString kScaleRequest = QStringLiteral("ScaleRequest");
inline const QString kScaleRequestInterval = QStringLiteral("ScaleRequestInterval");
// Deleting readings: whether a reason is required (1) or may be left empty (0,
// default), and whether deleted readings stay in Tarelog.db marked deleted (1)
// or are removed (0, default). Either way the audit trail records the delete.
inline const QString kRequireReason = QStringLiteral("RequireReason");
inline const QString kKeepDeleted = QStringLiteral("KeepDeleted");
// How readings are taken: 0 each printout is a reading; 1 one reading per
// stable load (a scale that streams its weight), with the stable rule's keys.
inline const QString kCaptureMode = QStringLiteral("CaptureMode");
inline const QString kStableCount = QStringLiteral("StableCount");
inline const QString kStableBand = QStringLiteral("StableBand");
inline const QString kStableMarker = QStringLiteral("StableMarker");
inline const QString kUnstableMarker = QStringLiteral("UnstableMarker");
inline const QString kMinLoad = QStringLiteral("MinLoad");
inline const QString kRecaptureOnChange = QStringLiteral("RecaptureOnChange");
// Readings for other systems: an MQTT broker, a webhook, the local web page and
// API (see IntegrationSettings.h). Secrets never: files that hold them.
inline const QString kMqtt = QStringLiteral("Mqtt");
inline const QString kMqttTopic = QStringLiteral("MqttTopic");
inline const QString kMqttCaFile = QStringLiteral("MqttCaFile");
inline const QString kMqttPasswordFile = QStringLiteral("MqttPasswordFile");
inline const QString kWebhook = QStringLiteral("Webhook");
inline const QString kWebhookTokenFile = QStringLiteral("WebhookTokenFile");
inline const QString kHttpListen = QStringLiteral("HttpListen");
inline const QString kHttpTokenFile = QStringLiteral("HttpTokenFile");
// Filling control: the product chosen for the readings (its name; empty: none),
// what names a lot (0: a date range; 1..3: the value of that operator parameter)
// and whether the lists show each reading's product, net and zone.
inline const QString kProduct = QStringLiteral("Product");
inline const QString kLotParameter = QStringLiteral("LotParameter");
inline const QString kShowFilling = QStringLiteral("ShowFilling");
// Section that maps COM numbers to devices: COM3=/dev/serial/by-id/...
inline const QString kPortsSection = QStringLiteral("Ports");
// Section of the column widths the operator set: <list>.<caption, percent-encoded>=pixels.
inline const QString kColumnsSection = QStringLiteral("Columns");
// Size and place of a window, as Qt saves them: <window>Geometry in [SET].
inline QString windowGeometry(const QString& window)
{
    return window + QStringLiteral("Geometry");
}
} // namespace Keys

namespace Defaults {
inline constexpr int kLanguage = -1;
inline constexpr int kPortIndex = 0;
inline constexpr int kBaudIndex = 3;     // 9600
inline constexpr int kScaleCodePage = 0; // automatic: from the interface language or the system locale
inline const QString kFraming = QStringLiteral("8N1");
inline const QString kFlow = QStringLiteral("none");
} // namespace Defaults
