// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/ComStateCallback.h"
#include "serial/PortSettings.h"

#include <QFrame>

class QLabel;

// The line at the bottom of the main window: one field per fact, each with a
// setter of its own, so that more facts can join them (the store's backlog, a
// server's state). Port, rate and framing, the port's state, the readings
// stored today and the time of the last one, readings waiting to be stored,
// and the server's state when there is a server.
class CStatusLine : public QFrame
{
    Q_OBJECT

public:
    explicit CStatusLine(QWidget* parent = nullptr);

    // COMn and the device its path leads to now, "COM3 (ttyUSB0)"; 0, or a path
    // that leads nowhere, leave that part out. The whole path is the field's tip.
    void SetPort(int portNumber, const QString& path);
    // "9600 7E1", with the flow control when there is one: "9600 8N1 RTS/CTS".
    void SetLine(const SPortSettings& settings);
    // Connected, waiting for the device, closed.
    void SetState(EComState state);
    // Closed after an open that failed, with the reason.
    void SetOpenFailed(const QString& reason);
    // The number of readings stored today and the time of the last (empty: none yet).
    void SetReadingsToday(int count, const QString& lastReading);
    // Readings the database has not taken yet, and why: of those, `refused` it
    // refuses for good, and `unkept` are not even in the journal (a full disk).
    // The field shows only while there are some; a click on it while readings
    // are refused asks for another try (retryRequested).
    void SetStoreWaiting(int waiting, const QString& error, int refused = 0, int unkept = 0);
    // The server's state in forms from the longest to the shortest ("Server:
    // offline since 10:42, 4 waiting", ..., "Server: offline"): the field shows the
    // longest that fits, and takes room from the port's state before it gives up
    // the shortest. A warning in red; the tip says the whole. No texts (no server)
    // hide the field.
    void SetServer(const QStringList& texts, bool warning, const QString& tip);
    // The ways out for other systems (MQTT, a webhook), a field each, in the
    // server's forms; fewer entries than before remove the extra fields.
    struct SWayField
    {
        QStringList texts; // the longest first
        bool warning = false;
        QString tip;
    };
    void SetWays(const QList<SWayField>& ways);
    // The ways' texts as shown (tests).
    QStringList wayTexts() const;

    // The fields' texts as shown (tests, screenshots).
    QString portText() const;
    QString lineText() const;
    QString stateText() const;
    QString readingsText() const;
    QString lastReadingText() const;
    QString storeText() const;  // empty while hidden
    QString serverText() const; // empty while hidden
    QString serverTip() const;
    // The server's text is shown whole (not cut at the field's edge).
    bool serverTextFits() const;

signals:
    void retryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addField(const QString& name, int stretch);
    void showState(const QString& text, bool warning);
    // Red for a state that needs the operator, the usual colour otherwise.
    void markWarning(QWidget* field, bool warning);

    QLabel* m_port = nullptr;
    QLabel* m_line = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_readings = nullptr;
    QLabel* m_last = nullptr;
    QLabel* m_store = nullptr;
    QLabel* m_server = nullptr;
    QList<QLabel*> m_ways;
    QString m_stateFull; // the state field shortens what does not fit
    int m_refused = 0;
};
