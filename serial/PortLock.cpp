// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortLock.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDevPrefix = QStringLiteral("/dev/");

QMutex g_directoryLock;
QString g_directory = QStringLiteral("/var/lock");

// The lock files this process holds now. A lock file that names our PID and is
// not among them was left by an earlier process that had our number (a
// container started again gives its first processes the same PIDs): stale.
QMutex g_heldLock;
QSet<QString> g_held;

bool heldHere(const QString& path)
{
    QMutexLocker guard(&g_heldLock);
    return g_held.contains(path);
}

void setHeldHere(const QString& path, bool held)
{
    QMutexLocker guard(&g_heldLock);
    if (held)
        g_held.insert(path);
    else
        g_held.remove(path);
}

// The PID a lock file names: ten characters of text (HDB style) or, in files
// from very old programs, a binary int. 0 when it names none.
qint64 lockOwner(const QByteArray& content)
{
    bool ok = false;
    const qint64 pid = content.trimmed().toLongLong(&ok);
    if (ok)
        return pid > 0 ? pid : 0;
    if (content.size() == int(sizeof(int))) {
        int binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

bool processAlive(qint64 pid)
{
    // EPERM: it exists, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QByteArray readSmallFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

bool isNumber(const char* s)
{
    if (!*s)
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

} // namespace

CPortLock::CPortLock(const QString& canonicalDevice)
{
    QString name = canonicalDevice.startsWith(kDevPrefix) ? canonicalDevice.mid(kDevPrefix.size())
                                                          : canonicalDevice.section(QLatin1Char('/'), -1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."))
        m_path = Directory() + QStringLiteral("/LCK..") + name;
}

CPortLock::~CPortLock()
{
    Release();
}

QString CPortLock::Directory()
{
    QMutexLocker guard(&g_directoryLock);
    return g_directory;
}

void CPortLock::SetDirectory(const QString& directory)
{
    QMutexLocker guard(&g_directoryLock);
    g_directory = directory;
}

bool CPortLock::Acquire(SPortHolder& holder)
{
    if (m_held)
        return true;
    if (m_path.isEmpty())
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray directory = QFile::encodeName(m_path.section(QLatin1Char('/'), 0, -2));

    // The whole file is written under a temporary name and linked into place,
    // so nobody ever reads a lock that is half written.
    QByteArray temp = directory + "/LTMP.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return true; // no lock directory we may write: lock files are not in use here
    char content[16];
    const int length = std::snprintf(content, sizeof content, "%10ld\n", static_cast<long>(::getpid()));
    const bool written = ::fchmod(fd, 0644) == 0 && ::write(fd, content, size_t(length)) == length;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        return true;
    }

    bool refused = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::link(temp.constData(), path.constData()) == 0) {
            m_held = true;
            setHeldHere(m_path, true);
            break;
        }
        if (errno != EEXIST)
            break; // a file system without links: go on without a lock file
        const qint64 owner = lockOwner(readSmallFile(path));
        const bool ours = owner == ::getpid();
        if (owner > 0 && (ours ? heldHere(m_path) : processAlive(owner))) {
            holder.pid = owner;
            holder.name = ProcessName(owner);
            refused = true;
            break;
        }
        // Stale: its process is gone, it names none, or it names us and we do not hold it.
        ::unlink(path.constData());
    }
    ::unlink(temp.constData());
    return !refused;
}

void CPortLock::Release()
{
    if (!m_held)
        return;
    m_held = false;
    setHeldHere(m_path, false);
    const QByteArray path = QFile::encodeName(m_path);
    // Someone may have broken our lock and taken it: leave theirs alone.
    if (lockOwner(readSmallFile(path)) == ::getpid())
        ::unlink(path.constData());
}

QString CPortLock::ProcessName(qint64 pid)
{
    const QByteArray comm = readSmallFile("/proc/" + QByteArray::number(pid) + "/comm");
    return QString::fromLocal8Bit(comm).trimmed();
}

bool CPortLock::FindHolder(const QString& canonicalDevice, SPortHolder& holder)
{
    struct stat device
    {
    };
    if (::stat(QFile::encodeName(canonicalDevice).constData(), &device) != 0 || !S_ISCHR(device.st_mode))
        return false;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    const pid_t self = ::getpid();
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(proc);
        if (!entry)
            break;
        if (!isNumber(entry->d_name) || std::atol(entry->d_name) == self)
            continue;
        char fdPath[512];
        std::snprintf(fdPath, sizeof fdPath, "/proc/%s/fd", entry->d_name);
        DIR* fds = ::opendir(fdPath);
        if (!fds)
            continue; // another user's process, or one that has just ended
        while (const dirent* fd = ::readdir(fds)) {
            if (!isNumber(fd->d_name))
                continue;
            char linkPath[1024];
            std::snprintf(linkPath, sizeof linkPath, "%s/%s", fdPath, fd->d_name);
            // Only descriptors of device nodes are looked at closely: a stat of any
            // other (a file on a stuck network or FUSE mount) could wait for ever.
            char target[16] = {};
            if (::readlink(linkPath, target, sizeof target - 1) < 5 || std::strncmp(target, "/dev/", 5) != 0)
                continue;
            struct stat node
            {
            };
            if (::stat(linkPath, &node) == 0 && S_ISCHR(node.st_mode) && node.st_rdev == device.st_rdev) {
                holder.pid = std::atol(entry->d_name);
                holder.name = ProcessName(holder.pid);
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}
