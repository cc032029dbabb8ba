// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ServerSettings.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

// Where this station's readings go besides Tarelog.db: the server's connection
// string and the station's name, with a button that tries them. A string that
// holds a password is refused on OK and never stored.
class CServerSetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CServerSetDlg(const SServerSettings& settings, QWidget* parent = nullptr);
    ~CServerSetDlg() override;

    SServerSettings settings() const;
    // What the forwarder reports about the server in use now ("Server: connected").
    void setCurrentState(const QString& text);

    // Connects with what the fields hold, on a thread of its own, makes the
    // server's table where missing and says what this station may do there.
    void OnTestConnection();
    void OnOK();

    QLineEdit* serverField() const { return m_server; }
    QLineEdit* stationField() const { return m_station; }
    QPushButton* testButton() const { return m_test; }
    QLabel* testResult() const { return m_result; }

signals:
    void testFinished(bool connected, const QString& report);

private:
    void showTestResult(bool connected, const QString& report);
    void endTest();

    QLineEdit* m_server = nullptr;
    QLineEdit* m_station = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_result = nullptr;
    QLabel* m_state = nullptr;
    std::unique_ptr<QThread> m_testThread;
    std::shared_ptr<std::atomic<bool>> m_stopTest;
};
