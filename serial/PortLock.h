// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/PortOpenError.h"

#include <QString>

// The conventional lock file of a serial device, /var/lock/LCK..ttyUSB0,
// holding the owner's PID as ten characters of text and a newline, as uucp,
// minicom, picocom and their kind write and honour it. Programs that take no
// lock (cat, many terminal programs) are found by FindHolder instead.
class CPortLock
{
public:
    // canonicalDevice: the device itself, symbolic links resolved (/dev/ttyUSB0).
    explicit CPortLock(const QString& canonicalDevice);
    ~CPortLock();
    CPortLock(const CPortLock&) = delete;
    CPortLock& operator=(const CPortLock&) = delete;

    // Takes the lock. False when another live process holds it: holder names it.
    // A lock whose process is gone is removed first. Where no lock file can be
    // made (no lock directory, or one we may not write), the device is not
    // refused for it: true, and nothing to release.
    bool Acquire(SPortHolder& holder);
    // Removes our lock file, and only ours. Destruction releases.
    void Release();

    // The lock file's path; the name is the device's path below /dev with '/' as
    // '_' (LCK..ttyUSB0, LCK..pts_3), so no device name can lead out of the directory.
    QString FilePath() const { return m_path; }
    bool IsHeld() const { return m_held; }

    // Where lock files live: /var/lock unless set (tests).
    static QString Directory();
    static void SetDirectory(const QString& directory);

    // Another process (not this one) that has the device open, looked for in
    // /proc/*/fd. Only processes whose descriptors we may read are seen: those
    // of this user, or all of them for root. False when none was found.
    static bool FindHolder(const QString& canonicalDevice, SPortHolder& holder);
    // The command name of a process, empty when it cannot be read.
    static QString ProcessName(qint64 pid);

private:
    QString m_path;
    bool m_held = false;
};
