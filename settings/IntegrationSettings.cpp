// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IntegrationSettings.h"

#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Free functions have no QObject::tr, so their messages are looked up under the fixed context
// "IntegrationSettings".
QString tr(const char* text)
{
    return QCoreApplication::translate("IntegrationSettings", text);
}

} // namespace

QString SIntegrationSettings::topic(const QString& station) const
{
    // An empty or blank topic falls back to tarelog/{station}, and a set topic is used trimmed.
    QString t = mqttTopic.trimmed().isEmpty() ? QStringLiteral("tarelog/{station}") : mqttTopic.trimmed();
    // A station name cannot open a wildcard or a level of its own in the topic.
    QString safe = station;
    // Each '/', '+' or '#' in the station becomes '_'. For example, station "line/2#a" gives
    // "line_2_a", so the default topic becomes "tarelog/line_2_a".
    for (QChar& c : safe)
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#'))
            c = QLatin1Char('_');
    // Every occurrence of {station} is replaced, and a topic without it is left as typed.
    t.replace(QStringLiteral("{station}"), safe);
    // Trailing slashes are dropped. For example, "plant//" ends as "plant".
    while (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t;
}

SIntegrationSettings LoadIntegrationSettings(const CSettingsStore& store)
{
    // Every value is trimmed on load, as it is again on save, so surrounding spaces never reach
    // the settings.
    const auto get = [&](const QString& key) {
        return store.GetProfileString(Keys::kSection, key).trimmed();
    };
    SIntegrationSettings s;
    s.mqtt = get(Keys::kMqtt);
    s.mqttTopic = get(Keys::kMqttTopic);
    s.mqttCaFile = get(Keys::kMqttCaFile);
    s.mqttPasswordFile = get(Keys::kMqttPasswordFile);
    s.webhook = get(Keys::kWebhook);
    s.webhookTokenFile = get(Keys::kWebhookTokenFile);
    s.httpListen = get(Keys::kHttpListen);
    s.httpTokenFile = get(Keys::kHttpTokenFile);
    return s;
}

bool SaveIntegrationSettings(CSettingsStore& store, const SIntegrationSettings& s)
{
    // The writes are combined with &=, which does not short-circuit, so every key is still written
    // after one fails. The result is false if any write failed.
    bool ok = true;
    ok &= store.WriteProfileString(Keys::kSection, Keys::kMqtt, s.mqtt.trimmed());
    ok &= store.WriteProfileString(Keys::kSection, Keys::kMqttTopic, s.mqttTopic.trimmed());
    ok &= store.WriteProfileString(Keys::kSection, Keys::kMqttCaFile, s.mqttCaFile.trimmed());
    ok &= store.WriteProfileString(Keys::kSection, Keys::kMqttPasswordFile, s.mqttPasswordFile.trimmed());
    ok &= store.WriteProfileString(Keys::kSection, Keys::kWebhook, s.webhook.trimmed());
    ok &= store.WriteProfileString(Keys::kSection, Keys::kWebhookTokenFile, s.webhookTokenFile.trimmed());
    ok &= store.WriteProfileString(Keys::kSection, Keys::kHttpListen, s.httpListen.trimmed());
    ok &= store.WriteProfileString(Keys::kSection, Keys::kHttpTokenFile, s.httpTokenFile.trimmed());
    return ok;
}

bool ReadSecretFile(const QString& path, QString* secret, QString* error)
{
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(path);
    // An empty path is refused before stat is called. stat follows links, so a link is judged by
    // the file it points to.
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        *error = tr("%1 cannot be read").arg(path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = tr("%1 is not a plain file").arg(path);
        return false;
    }
    // The file must belong to the process's real user id.
    if (st.st_uid != ::getuid()) {
        *error = tr("%1 belongs to another user").arg(path);
        return false;
    }
    // The mask 077 covers the group and other permission bits. For example, mode 0640 is refused
    // and 0600 passes.
    if ((st.st_mode & 077) != 0) {
        *error = tr("others may read %1: make it readable by you only (chmod 600)").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("%1 cannot be read").arg(path);
        return false;
    }
    // Only the first line is read, with a bounded length, and trimmed so its line end is not part
    // of the secret. A blank first line counts as empty even if later lines hold text.
    const QString first = QString::fromUtf8(file.readLine(4096)).trimmed();
    if (first.isEmpty()) {
        *error = tr("%1 is empty").arg(path);
        return false;
    }
    *secret = first;
    return true;
}
