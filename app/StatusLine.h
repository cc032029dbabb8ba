// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/ComStateCallback.h"
#include "serial/PortSettings.h"

#include <QFrame>
#include <QStringList>

#include <array>

class QLabel;

// The line at the bottom of the main window: one field per fact, each with a
// setter of its own. Port, rate and framing, the port's state, the readings
// stored today and the time of the last one, readings waiting to be stored,
// and the server's state when there is a server.
//
// Every field has forms from the longest to the shortest, and the line shows
// the longest that fit. The port's state is shown whole whatever the width: when
// room runs out the last reading's time goes first, then the counts shorten
// ("12 today"), then the server's state, the port's device and the line
// settings. Each field's tip holds its whole text.
class CStatusLine : public QFrame
{
    Q_OBJECT

public:
    explicit CStatusLine(QWidget* parent = nullptr);

    // COMn and the device its path leads to now, "COM3 (ttyUSB0)"; 0, or a path
    // that leads nowhere, leave that part out. The whole path is in the field's tip.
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
    // offline since 10:42, 4 waiting", ..., "Server: offline"); a warning in red;
    // the tip says the whole. No texts (no server) hide the field.
    void SetServer(const QStringList& texts, bool warning, const QString& tip);

    // The fields' whole texts (tests, screenshots); what a field shows now is
    // its label's text.
    QString portText() const;
    QString lineText() const;
    QString stateText() const;
    QString readingsText() const;
    QString lastReadingText() const;
    QString storeText() const;  // empty while hidden
    QString serverText() const; // the form shown; empty while hidden
    QString serverTip() const;
    // The server's text is shown whole (not cut at the field's edge).
    bool serverTextFits() const;

    // The fields left to right, for tests: port, line, state, readings, last
    // reading, store, server.
    QList<QLabel*> fields() const;

signals:
    void retryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum EField
    {
        Port,
        Line,
        State,
        Readings,
        Last,
        Store,
        Server,
        FieldCount
    };
    struct SField
    {
        QLabel* label = nullptr;
        // Longest first; an empty form leaves the field out.
        QStringList forms;
        int shown = 0; // the form on screen
    };

    QLabel* addField(const QString& name);
    void setForms(EField field, const QStringList& forms, const QString& tip);
    void showState(const QString& text, const QString& brief, bool warning);
    // Red for a state that needs the operator, the usual colour otherwise.
    void markWarning(QWidget* field, bool warning);
    // Chooses every field's form for the line's width and places the fields.
    void arrange();
    int fieldWidth(EField field, int form) const;

    std::array<SField, FieldCount> m_fields;
    int m_refused = 0;
};
