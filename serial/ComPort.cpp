// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ComPort.h"

#include "serial/EnumSerialPorts.h"
#include "serial/LineMonitor.h"
#include "serial/ReadComThread.h"
#include "serial/SerialException.h"
#include "serial/SerialPort.h"
#include "settings/SettingsStore.h"

#include <cerrno>

namespace {
// How long Close gives the reader to stop; this bound is why Close returns within about 1.5 s even
// when a callback hangs.
constexpr std::chrono::milliseconds kStopDeadline(1500);

// Every field except the baud rate keeps the default of SPortSettings.
SPortSettings withRate(int baud)
{
    SPortSettings settings;
    settings.baud = baud;
    return settings;
}
} // namespace

// One monitor serves every reader this object starts, so LineActivity keeps its history across
// Close and Open.
CComPort::CComPort()
    : m_monitor(std::make_shared<CLineMonitor>())
{
}

CComPort::~CComPort()
{
    Close();
}

bool CComPort::Open(int portNumber, int baud)
{
    return Open(portNumber, withRate(baud));
}

bool CComPort::Open(int portNumber, const SPortSettings& settings)
{
    // The old reader is stopped and its device released before the new device is opened, which
    // matters when the same device is opened again.
    Close();
    QString path;
    // With no injected store, a fresh CSettingsStore (the user's settings) resolves COMn on each
    // call.
    if (m_portMapStore) {
        path = ResolvePortPath(*m_portMapStore, portNumber);
    } else {
        CSettingsStore store;
        path = ResolvePortPath(store, portNumber);
    }
    return openPath(path, settings, portNumber);
}

bool CComPort::Open(const QString& devicePath, int baud)
{
    return Open(devicePath, withRate(baud), 0);
}

bool CComPort::Open(const QString& devicePath, const SPortSettings& settings, int portNumber)
{
    Close();
    return openPath(devicePath, settings, portNumber);
}

bool CComPort::openPath(const QString& devicePath, const SPortSettings& settings, int portNumber)
{
    // If Open throws, the unique_ptr destroys the port; because Close already ran, the object is
    // left closed with its old members.
    auto port = std::make_unique<CSerialPort>();
    port->Open(devicePath, settings, portNumber); // raises with the port closed again
    if (!port->IsOpen()) {
        m_error = port->OpenError();
        return false;
    }
    // Cleared so that OpenError().failed() is false after a success.
    m_error = {};
    // The reader waits at this path when the device goes away, and ReopenPath reports it.
    const QString reopenPath = StableDevicePath(devicePath);
    auto reader = std::make_unique<CReadComThread>(std::move(port), reopenPath, settings, m_monitor);
    // The line mode and the callbacks are handed over before any chunk can arrive.
    reader->SetDeliverLines(m_deliverLines);
    reader->Start(m_callback, m_user, m_stateCallback, m_stateUser);
    // m_reader is assigned only after Start returns, so a Start that throws leaves the object
    // closed.
    m_reader = std::move(reader);
    m_portNumber = portNumber;
    m_reopenPath = reopenPath;
    m_settings = settings;
    // Stored last, with release pairing with the acquire in IsOpen, so IsOpen turns true only once
    // everything else is set.
    m_open.store(true, std::memory_order_release);
    return true;
}

void CComPort::Close()
{
    // Nothing is open, which also makes the destructor's call harmless.
    if (!m_reader)
        return;
    m_reader->Stop(kStopDeadline);
    m_reader.reset();
    // m_portNumber and m_settings are kept because they describe the last successful Open.
    m_reopenPath.clear();
    m_open.store(false, std::memory_order_release);
}

bool CComPort::Write(const QByteArray& bytes)
{
    return m_reader && m_reader->Write(bytes);
}

SLineActivity CComPort::LineActivity() const
{
    return m_monitor->activity();
}

EComState CComPort::State() const
{
    return m_reader ? m_reader->State() : EComState::Closed;
}

void CComPort::SetCallback(ComDataCallback callback, void* user)
{
    m_callback = callback;
    m_user = user;
    // The value is also stored, so the next reader started by Open gets it.
    if (m_reader)
        m_reader->SetCallback(callback, user);
}

void CComPort::SetDeliverLines(bool lines)
{
    m_deliverLines = lines;
    if (m_reader)
        m_reader->SetDeliverLines(lines);
}

void CComPort::SetStateCallback(ComStateCallback callback, void* user)
{
    m_stateCallback = callback;
    m_stateUser = user;
    if (m_reader)
        m_reader->SetStateCallback(callback, user);
}

QString CComPort::DevicePath() const
{
    return m_reader ? m_reader->DevicePath() : QString();
}
