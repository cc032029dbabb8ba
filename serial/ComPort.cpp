#include "serial/ComPort.h"

#include "serial/EnumSerialPorts.h"
#include "serial/ReadComThread.h"
#include "serial/SerialException.h"
#include "serial/SerialPort.h"
#include "settings/SettingsStore.h"

#include <termios.h>

namespace {
constexpr std::chrono::milliseconds kStopDeadline(1500);
}

CComPort::CComPort() = default;

CComPort::~CComPort()
{
    Close();
}

bool CComPort::Open(int portNumber, int baud)
{
    Close();
    QString path;
    if (m_portMapStore) {
        path = ResolvePortPath(*m_portMapStore, portNumber);
    } else {
        CSettingsStore store;
        path = ResolvePortPath(store, portNumber);
    }
    return openPath(path, baud, portNumber);
}

bool CComPort::Open(const QString& devicePath, int baud)
{
    Close();
    return openPath(devicePath, baud, 0);
}

bool CComPort::openPath(const QString& devicePath, int baud, int portNumber)
{
    auto port = std::make_unique<CSerialPort>();
    port->Open(devicePath, baud, portNumber); // raises with the port closed again
    if (!port->IsOpen())
        return false;
    // Whatever the line carried before we listened is not part of any weighing.
    if (::tcflush(port->Handle(), TCIOFLUSH) != 0)
        CSerialException::ThrowSerialException();
    auto reader = std::make_unique<CReadComThread>(port->Handle());
    reader->Start(m_callback, m_user);
    m_serialPort = std::move(port);
    m_reader = std::move(reader);
    m_portNumber = portNumber;
    m_open.store(true, std::memory_order_release);
    return true;
}

void CComPort::Close()
{
    if (!m_serialPort)
        return;
    m_reader->Stop(kStopDeadline);
    m_reader.reset();
    m_open.store(false, std::memory_order_release);
    m_serialPort.reset();
}

bool CComPort::IsReceiving() const
{
    return m_reader && m_reader->IsRunning();
}

void CComPort::SetCallback(ComDataCallback callback, void* user)
{
    m_callback = callback;
    m_user = user;
    if (m_reader)
        m_reader->SetCallback(callback, user);
}

QString CComPort::DevicePath() const
{
    return m_serialPort ? m_serialPort->DevicePath() : QString();
}
