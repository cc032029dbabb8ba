#include "serial/SerialPort.h"

#include "serial/EnumSerialPorts.h"
#include "serial/LinuxBaudRate.h"
#include "serial/SerialException.h"
#include "settings/SettingsStore.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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

} // namespace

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
    if (path.isEmpty())
        return;
    Open(path, baud, portNumber);
}

void CSerialPort::Open(const QString& devicePath, int baud, int portNumber)
{
    Close();
    if (devicePath.isEmpty())
        return;
    const int fd =
        ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return; // missing or not accessible: the caller sees IsOpen() false
    // The advisory lock keeps out every program that locks too (and a second
    // open of ours); TIOCEXCL below keeps out the rest, except root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_portNumber = portNumber;
    m_devicePath = devicePath;
    try {
        configure(baud);
    } catch (...) {
        Close();
        throw;
    }
}

void CSerialPort::configure(int baud)
{
    if (::ioctl(m_fd, TIOCEXCL) != 0)
        CSerialException::ThrowSerialException();
    if (baud <= 0)
        CSerialException::ThrowSerialException(EINVAL);

    termios t{};
    if (::tcgetattr(m_fd, &t) != 0)
        CSerialException::ThrowSerialException();
    // Raw: every byte arrives as the scale sent it. No break or parity marking,
    // no CR/LF translation, no echo, no canonical lines, no signal characters.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
#ifdef IUCLC
    t.c_iflag &= ~IUCLC;
#endif
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // 8N1, receiver on, modem status lines ignored (a scale's cable rarely
    // carries carrier detect). HUPCL stays as it was, and with it what DTR does at close.
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
#ifdef CRTSCTS
    t.c_cflag &= ~CRTSCTS;
#endif
    t.c_cflag |= CS8 | CREAD | CLOCAL;
#ifdef CIBAUD
    // A separate input rate left by an earlier custom rate would outlive a
    // standard one; with these bits clear the input runs at the output rate.
    t.c_cflag &= ~CIBAUD;
#endif
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;

    const speed_t speed = standardSpeed(baud);
    if (speed != B0) {
        if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)
            CSerialException::ThrowSerialException();
    }
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0)
        CSerialException::ThrowSerialException();
    if (speed == B0) {
        if (const int error = setLinuxCustomBaudRate(m_fd, baud); error != 0)
            CSerialException::ThrowSerialException(error);
        return;
    }
    // tcsetattr succeeds when any part of the change took; a driver that kept its
    // old rate has refused the one asked for.
    termios check{};
    if (::tcgetattr(m_fd, &check) != 0)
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
}
