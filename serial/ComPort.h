#pragma once

#include "serial/ComDataCallback.h"

#include <QString>

#include <atomic>
#include <memory>

class CReadComThread;
class CSerialPort;
class CSettingsStore;

// The open serial connection as the rest of the program sees it: the port and
// its reader thread. Open, Close and SetCallback belong to one thread (the
// user-interface thread); IsOpen may be asked from anywhere, the callback too.
class CComPort
{
public:
    CComPort();
    ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // Opens COMn (through the port map) or a device path at baud and starts the
    // reader. False when the device is missing or busy; CSerialException when it
    // refuses its settings or the reader cannot start, the object closed again.
    // An open object is closed first.
    bool Open(int portNumber, int baud);
    bool Open(const QString& devicePath, int baud);

    // Stops the reader and releases the device. Returns within about 1.5 s even if
    // a callback hangs, and no callback runs once it has returned (see
    // CReadComThread::Stop for the one exception, a call that never returns).
    void Close();

    // True between a successful Open and Close, also after the device went away.
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
    // False once the reader has ended: closed, or the device went away.
    bool IsReceiving() const;

    // Takes effect for the next chunk; null drops chunks. Kept across Close/Open.
    void SetCallback(ComDataCallback callback, void* user);

    // n of the last successful Open(n, ...); 0 after an open by path.
    int PortNumber() const { return m_portNumber; }
    QString DevicePath() const;

    // The settings whose [Ports] section maps COM numbers to devices; null (the
    // default) means the user's settings.
    void SetPortMapStore(CSettingsStore* store) { m_portMapStore = store; }

private:
    bool openPath(const QString& devicePath, int baud, int portNumber);

    std::unique_ptr<CSerialPort> m_serialPort;
    std::unique_ptr<CReadComThread> m_reader;
    std::atomic<bool> m_open{false};
    int m_portNumber = 0;
    ComDataCallback m_callback = nullptr;
    void* m_user = nullptr;
    CSettingsStore* m_portMapStore = nullptr;
};
