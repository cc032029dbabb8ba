// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/ComDataCallback.h"
#include "serial/ComStateCallback.h"
#include "serial/LineActivity.h"
#include "serial/PortOpenError.h"
#include "serial/PortSettings.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class CLineMonitor;
class CReadComThread;
class CSettingsStore;

// The open serial connection as the rest of the program sees it: the port and
// its reader thread. Open, Close and the Set... calls belong to one thread (the
// user-interface thread); IsOpen may be asked from anywhere.
//
// An open port stays open when its device goes away: the reader waits for a
// device at the same path (its /dev/serial/by-id link where it has one) and
// opens it again with the same settings; only Close ends the waiting.
class CComPort
{
public:
    CComPort();
    ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // Opens COMn (through the port map) or a device path and starts the reader.
    // False when the device is missing, busy or not accessible (OpenError() says
    // why); CSerialException when it refuses its settings or the reader cannot
    // start, the object closed again. An open object is closed first. The forms
    // with a rate alone open 8N1 without flow control.
    bool Open(int portNumber, int baud);
    bool Open(int portNumber, const SPortSettings& settings);
    bool Open(const QString& devicePath, int baud);
    // portNumber: what PortNumber() reports (0: the path has none).
    bool Open(const QString& devicePath, const SPortSettings& settings, int portNumber = 0);

    // Stops the reader and releases the device. Returns within about 1.5 s even if
    // a callback hangs, and no callback runs once it has returned (see
    // CReadComThread::Stop for the one exception, a call that never returns).
    void Close();

    // True between a successful Open and Close, also while the device is away.
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
    // True while the device is open and read.
    bool IsReceiving() const { return State() == EComState::Connected; }
    EComState State() const;

    // Sends a short command to the device from the reader's side (see
    // CReadComThread::Write). False when the port is closed, the device is away,
    // or too much waits already. Called on the thread that opens and closes.
    bool Write(const QByteArray& bytes);

    // Take effect for the next call; null drops chunks (or state changes). Kept across Close/Open.
    void SetCallback(ComDataCallback callback, void* user);
    // Completed lines are delivered at once instead of after the line's silence
    // (a scale that streams its weight). Kept across Close/Open.
    void SetDeliverLines(bool lines);
    void SetStateCallback(ComStateCallback callback, void* user);

    // What the line has been doing (any thread): the last byte received, also
    // one still held back by the reader, kept across Close and Open.
    SLineActivity LineActivity() const;

    // n of the last successful Open; 0 after an open by path without one.
    int PortNumber() const { return m_portNumber; }
    // The path the device open now was opened at; empty while closed or waiting.
    QString DevicePath() const;
    // Where a device that goes away is waited for; empty while closed.
    QString ReopenPath() const { return m_reopenPath; }
    // The settings of the last successful Open.
    const SPortSettings& Settings() const { return m_settings; }
    // Why the last Open returned false; failed() is false after a success.
    const SPortOpenError& OpenError() const { return m_error; }

    // The settings whose [Ports] section maps COM numbers to devices; null (the
    // default) means the user's settings.
    void SetPortMapStore(CSettingsStore* store) { m_portMapStore = store; }

private:
    bool openPath(const QString& devicePath, const SPortSettings& settings, int portNumber);

    std::shared_ptr<CLineMonitor> m_monitor;
    std::unique_ptr<CReadComThread> m_reader;
    std::atomic<bool> m_open{false};
    int m_portNumber = 0;
    QString m_reopenPath;
    SPortSettings m_settings;
    SPortOpenError m_error;
    ComDataCallback m_callback = nullptr;
    void* m_user = nullptr;
    ComStateCallback m_stateCallback = nullptr;
    void* m_stateUser = nullptr;
    CSettingsStore* m_portMapStore = nullptr;
    bool m_deliverLines = false;
};
