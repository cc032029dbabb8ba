// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// Tells when something may have changed at a device path: an inotify watch on
// the folders along the way (the deepest that exists, so /dev/serial/by-id that
// udev removes with its last device is seen coming back through /dev/serial)
// and on the folder of the device a link leads to, where permissions are set
// after the node appears. The owner polls fd() and calls consume() when it is
// readable, then looks at the path again. Where inotify is not to be had, fd()
// is -1 and the owner falls back to looking now and then.
class CDeviceWatch
{
public:
    explicit CDeviceWatch(const QString& path);
    ~CDeviceWatch();
    CDeviceWatch(const CDeviceWatch&) = delete;
    CDeviceWatch& operator=(const CDeviceWatch&) = delete;

    int fd() const { return m_fd; }
    // Reads the pending events and moves the watches to where the path now
    // leads. Returns whether any event was read.
    bool consume();

private:
    void rewatch();

    QString m_path;
    int m_fd = -1;
    std::vector<int> m_watches;
    std::vector<QString> m_watched;
};
