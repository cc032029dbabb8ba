// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/IntegrationSettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Where the readings go for other systems: an MQTT broker (address, topic, CA
// file, password file), a webhook (address, token file) and the local web page
// and API (where it listens, token file), each with a button that tries it.
// Passwords and tokens are never typed here: only the files that hold them,
// which must be readable by the user alone. OK refuses an address it cannot
// read, saying why, and changes nothing.
class CIntegrationSetDlg : public QDialog
{
    Q_OBJECT

public:
    CIntegrationSetDlg(const SIntegrationSettings& settings, const QString& station,
                       QWidget* parent = nullptr);

    SIntegrationSettings settings() const { return m_settings; }
    void OnTestMqtt();
    void OnTestWebhook();
    void OnTestHttp();
    void OnOK();
    // What a test or OK last said, per part (tests, screenshots).
    QString mqttResult() const;
    QString webhookResult() const;
    QString httpResult() const;

private:
    SIntegrationSettings fromFields() const;
    // Runs work on a thread of its own while the panel stays live; the result goes to label.
    void runTest(QPushButton* button, QLabel* label, std::function<QString()> work);
    void showResult(QLabel* label, bool ok, const QString& text);

    SIntegrationSettings m_settings;
    QString m_station;
    QLineEdit* m_mqtt = nullptr;
    QLineEdit* m_mqttTopic = nullptr;
    QLineEdit* m_mqttCaFile = nullptr;
    QLineEdit* m_mqttPasswordFile = nullptr;
    QLineEdit* m_webhook = nullptr;
    QLineEdit* m_webhookTokenFile = nullptr;
    QLineEdit* m_httpListen = nullptr;
    QLineEdit* m_httpTokenFile = nullptr;
    QPushButton* m_mqttTest = nullptr;
    QPushButton* m_webhookTest = nullptr;
    QPushButton* m_httpTest = nullptr;
    QLabel* m_mqttResult = nullptr;
    QLabel* m_webhookResult = nullptr;
    QLabel* m_httpResult = nullptr;
};
