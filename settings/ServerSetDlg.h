// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ServerSettings.h"
#include "store/ServerForwarder.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

// Where this station's readings go besides Tarelog.db: the server's connection
// string and the station's name, with a button that tries them. A string that
// holds a password is refused on OK and never stored. It shows where the
// server stands now (readings set aside, and why); when the server refuses the
// station's name because another Tarelog.db holds it, the operator can confirm
// here that this file now is that station (a PC replaced by a new one).
class CServerSetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CServerSetDlg(const SServerSettings& settings, QWidget* parent = nullptr);
    ~CServerSetDlg() override;

    SServerSettings settings() const;
    // What the forwarder reports about the server in use now ("Server: connected"),
    // the whole text.
    void setCurrentState(const QString& text);
    // The same with the state itself: a name held by another file offers the takeover.
    void setServerState(const QString& text, const SServerState& state);
    // The file that held the station's name, when the operator confirmed that this
    // one replaces it; null otherwise.
    QUuid takeOverFrom() const;

    // Connects with what the fields hold, on a thread of its own, makes the
    // server's table where missing and says what this station may do there.
    void OnTestConnection();
    void OnOK();

    QLineEdit* serverField() const { return m_server; }
    QLineEdit* stationField() const { return m_station; }
    QPushButton* testButton() const { return m_test; }
    QLabel* testResult() const { return m_result; }
    QCheckBox* takeOverBox() const { return m_takeOver; }

signals:
    void testFinished(bool connected, const QString& report);

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The window as tall as its wrapped texts need at its width.
    void fitToContent();
    void showTestResult(bool connected, const QString& report);
    void endTest();

    QLineEdit* m_server = nullptr;
    QLineEdit* m_station = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_result = nullptr;
    QLabel* m_state = nullptr;
    QCheckBox* m_takeOver = nullptr;
    SStationHolder m_holder;
    QString m_holderStation;
    std::unique_ptr<QThread> m_testThread;
    std::shared_ptr<std::atomic<bool>> m_stopTest;
};
