// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/SerialPort.h"

#include "serial/EnumSerialPorts.h"
#include "serial/LinuxBaudRate.h"
#include "serial/PortLock.h"
#include "serial/PortMap.h"
#include "serial/SerialException.h"
#include "settings/SettingsStore.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The classic constant for a rate, or B0 when there is none.
speed_t standardSpeed(int baud)
{
    switch (baud) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
#ifdef B460800
    case 460800:
        return B460800;
#endif
#ifdef B921600
    case 921600:
        return B921600;
#endif
    default:
        return B0;
    }
}

// The failure an errno from looking up or opening the device stands for.
SPortOpenError openFailure(int error, const QByteArray& device)
{
    SPortOpenError e;
    e.systemError = error;
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        e.failure = EPortOpenFailure::NotPresent;
        break;
    case EACCES:
    case EPERM: {
        e.failure = EPortOpenFailure::NoPermission;
        struct stat node
        {
        };
        if (::stat(device.constData(), &node) == 0) {
            if (const group* g = ::getgrgid(node.st_gid))
                e.group = QString::fromLocal8Bit(g->gr_name);
        }
        break;
    }
    case EBUSY:
        e.failure = EPortOpenFailure::InUse;
        break;
    default:
        e.failure = EPortOpenFailure::Failed;
        break;
    }
    return e;
}

SPortOpenError inUse(const SPortHolder& holder)
{
    SPortOpenError e;
    e.failure = EPortOpenFailure::InUse;
    e.systemError = EBUSY;
    e.holder = holder;
    return e;
}

} // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort()
{
    Close();
}

void CSerialPort::Open(int portNumber, int baud)
{
    CSettingsStore store;
    Open(portNumber, baud, store);
}

void CSerialPort::Open(int portNumber, int baud, CSettingsStore& store)
{
    Close();
    const QString path = ResolvePortPath(store, portNumber);
    if (path.isEmpty()) {
        m_error = openFailure(ENOENT, {});
        return;
    }
    Open(path, baud, portNumber);
}

void CSerialPort::Open(const QString& devicePath, int baud, int portNumber)
{
    SPortSettings settings;
    settings.baud = baud;
    Open(devicePath, settings, portNumber);
}

void CSerialPort::Open(const QString& devicePath, const SPortSettings& settings, int portNumber)
{
    open(devicePath, settings, portNumber, true);
}

void CSerialPort::Reopen(const QString& devicePath, const SPortSettings& settings, int portNumber)
{
    open(devicePath, settings, portNumber, false);
}

void CSerialPort::open(const QString& devicePath, const SPortSettings& settings, int portNumber,
                       bool flushInput)
{
    Close();
    m_error = {};
    if (devicePath.isEmpty()) {
        m_error = openFailure(ENOENT, {});
        return;
    }
    const QByteArray path = QFile::encodeName(devicePath);
    // The device itself, behind any links: what lock files and other holders name.
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) {
        m_error = openFailure(errno, path);
        return;
    }
    const QByteArray device(resolved);
    std::free(resolved);
    const QString canonical = QFile::decodeName(device);

    // A lock file of another live process refuses the device before it is even
    // opened (a first open raises the modem lines, a last close drops them).
    std::unique_ptr<CPortLock> lock;
    struct stat node
    {
    };
    if (::stat(device.constData(), &node) == 0 && S_ISCHR(node.st_mode)) {
        lock = std::make_unique<CPortLock>(canonical);
        SPortHolder holder;
        if (!lock->Acquire(holder)) {
            m_error = inUse(holder);
            return;
        }
    }
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = openFailure(errno, device);
        if (m_error.failure == EPortOpenFailure::InUse) // another holder's TIOCEXCL
            CPortLock::FindHolder(canonical, m_error.holder);
        return;
    }
    if (!::isatty(fd)) {
        lock.reset(); // not a serial line: Configure refuses it
    } else {
        // Another process of ours that has it open, locking or not. Our open
        // changed nothing on its line: the driver had it open already, and our
        // close is not the last.
        SPortHolder holder;
        if (CPortLock::FindHolder(canonical, holder)) {
            ::close(fd);
            m_error = inUse(holder);
            return;
        }
    }
    // The advisory lock keeps out every program that locks too (and a second
    // open of ours); TIOCEXCL in Configure keeps out the rest, except root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        m_error = inUse({});
        return;
    }
    m_fd = fd;
    m_portNumber = portNumber;
    m_devicePath = devicePath;
    m_deviceNode = canonical;
    m_pseudoTerminal = CPortMap::IsPseudoTerminal(canonical);
    m_lock = std::move(lock);
    try {
        Configure(m_fd, settings);
        // Whatever the line carried before we listened is not part of any weighing.
        if (flushInput && ::tcflush(m_fd, TCIOFLUSH) != 0)
            CSerialException::ThrowSerialException();
    } catch (...) {
        Close();
        throw;
    }
}

bool CSerialPort::ApplyLineSettings(termios& t, const SPortSettings& settings)
{
    if ((settings.dataBits != 7 && settings.dataBits != 8) ||
        (settings.stopBits != 1 && settings.stopBits != 2))
        return false;
    // Raw: every byte arrives as the scale sent it. No break or parity marking,
    // no CR/LF translation, no echo, no canonical lines, no signal characters.
    // A parity error is not checked for: the byte is passed on as received.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
#ifdef IUCLC
    t.c_iflag &= ~IUCLC;
#endif
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Receiver on, modem status lines ignored (a scale's cable rarely carries
    // carrier detect). HUPCL stays as it was, and with it what DTR does at close.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
#ifdef CRTSCTS
    t.c_cflag &= ~CRTSCTS;
#endif
    t.c_cflag |= CREAD | CLOCAL;
    if (settings.dataBits == 7) {
        t.c_cflag |= CS7;
        // A UART delivers seven bits. A line that keeps eight (a pseudo-terminal
        // does, whatever it is told) would hand on the parity bit as the eighth.
        t.c_iflag |= ISTRIP;
    } else {
        t.c_cflag |= CS8;
    }
    if (settings.parity != EParity::None)
        t.c_cflag |= PARENB;
    if (settings.parity == EParity::Odd)
        t.c_cflag |= PARODD;
    if (settings.stopBits == 2)
        t.c_cflag |= CSTOPB;
    switch (settings.flow) {
    case EFlowControl::RtsCts:
#ifdef CRTSCTS
        t.c_cflag |= CRTSCTS;
        break;
#else
        return false;
#endif
    case EFlowControl::XonXoff:
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
        break;
    case EFlowControl::None:
        break;
    }
#ifdef CIBAUD
    // A separate input rate left by an earlier custom rate would outlive a
    // standard one; with these bits clear the input runs at the output rate.
    t.c_cflag &= ~CIBAUD;
#endif
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return true;
}

void CSerialPort::Configure(int fd, const SPortSettings& settings)
{
    if (::ioctl(fd, TIOCEXCL) != 0)
        CSerialException::ThrowSerialException();
    const int baud = settings.baud;
    if (baud <= 0)
        CSerialException::ThrowSerialException(EINVAL);
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        CSerialException::ThrowSerialException();
    if (!ApplyLineSettings(t, settings))
        CSerialException::ThrowSerialException(EINVAL);

    const speed_t speed = standardSpeed(baud);
    if (speed != B0) {
        if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)
            CSerialException::ThrowSerialException();
    }
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        CSerialException::ThrowSerialException();
    if (speed == B0) {
        if (const int error = setLinuxCustomBaudRate(fd, baud); error != 0)
            CSerialException::ThrowSerialException(error);
        return;
    }
    // tcsetattr succeeds when any part of the change took; a driver that kept its
    // old rate has refused the one asked for.
    termios check{};
    if (::tcgetattr(fd, &check) != 0)
        CSerialException::ThrowSerialException();
    if (::cfgetospeed(&check) != speed)
        CSerialException::ThrowSerialException(EINVAL);
}

void CSerialPort::Close()
{
    if (m_fd < 0)
        return;
    // The exclusive flag belongs to the tty, not to this descriptor: a pty or a
    // device someone else still holds would keep refusing opens after we are gone.
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    m_devicePath.clear();
    m_deviceNode.clear();
    m_lock.reset();
}
