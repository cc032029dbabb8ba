// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal for the serial tests: the master is the scale's end of the
// cable (raw, written by the test), the slave is the device the port opens. The
// test keeps its own slave descriptor to look at the line settings.
struct SPtyPair
{
    int master = -1;
    int slave = -1;
    QString path;

    SPtyPair()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        path = QString::fromLocal8Bit(name);
        termios t{};
        if (::tcgetattr(master, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(master, TCSANOW, &t);
        }
    }
    ~SPtyPair()
    {
        closeMaster();
        if (slave >= 0)
            ::close(slave);
    }
    SPtyPair(const SPtyPair&) = delete;
    SPtyPair& operator=(const SPtyPair&) = delete;

    bool ok() const { return master >= 0 && slave >= 0; }

    bool write(const QByteArray& bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Bytes written to the master that no reader of the slave has taken yet. A
    // pseudo-terminal hands what the master writes to the slave's line discipline
    // a moment later, on a kernel worker; FIONREAD counts only what has arrived
    // there, so right after a write it may still say 0. A poll on the slave waits
    // for that hand-over when it finds nothing to read, so after it FIONREAD
    // counts every byte written before.
    int unread() const
    {
        pollfd p{slave, POLLIN, 0};
        if (::poll(&p, 1, 0) < 0)
            return -1;
        int queued = -1;
        return ::ioctl(slave, FIONREAD, &queued) == 0 ? queued : -1;
    }

    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
};
