// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/DeviceWatch.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The events after which the path may lead somewhere else: an entry created or moved into a
// watched folder, changed permissions, or the watched folder itself deleted or moved away.
constexpr uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// The deepest folder of path that exists now.
QString deepestFolder(const QString& path)
{
    // Climbs from the path's parent until a folder exists: with /dev/serial/by-id gone,
    // /dev/serial/by-id/usb-x gives /dev/serial, or /dev when that is gone too; an empty result
    // falls back to "/".
    QString folder = QFileInfo(path).absolutePath();
    while (!folder.isEmpty() && folder != QLatin1String("/") && !QFileInfo(folder).isDir())
        folder = QFileInfo(folder).absolutePath();
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

} // namespace

CDeviceWatch::CDeviceWatch(const QString& path)
    : m_path(path)
{
    // Non-blocking, so consume() can read until nothing is left without stalling; on failure m_fd
    // stays negative and no watch is ever set.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        rewatch();
}

CDeviceWatch::~CDeviceWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CDeviceWatch::rewatch()
{
    std::vector<QString> wanted{deepestFolder(m_path)};
    // A link's device gets its node first and its permissions a moment later.
    const QFileInfo info(m_path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            wanted.push_back(QFileInfo(target).absolutePath());
    }
    // Folders that have not changed keep their watches, so most calls to consume() touch no watch
    // at all.
    if (wanted == m_watched)
        return;
    for (const int wd : m_watches)
        ::inotify_rm_watch(m_fd, wd);
    m_watches.clear();
    m_watched.clear();
    for (const QString& folder : wanted) {
        // A link into the same folder as the deepest one, such as /dev/x leading to /dev/ttyUSB0,
        // needs only one watch.
        if (std::find(m_watched.begin(), m_watched.end(), folder) != m_watched.end())
            continue;
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kEvents);
        // A folder that cannot be watched stays out of m_watched, so the next rewatch sees a
        // difference and tries it again.
        if (wd >= 0) {
            m_watches.push_back(wd);
            m_watched.push_back(folder);
        }
    }
}

bool CDeviceWatch::consume()
{
    if (m_fd < 0)
        return false;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // Only whether events came matters, not what they say; the loop ends when read returns 0
        // or fails with anything but EINTR, such as EAGAIN once the queue is empty.
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // Runs after every drain, because the event may have been a missing folder appearing or a
    // link's target moving.
    rewatch();
    return any;
}
