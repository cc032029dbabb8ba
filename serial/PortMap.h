// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class CSettingsStore;

// Which device each COM number stands for: section [Ports] of the settings,
// one line per number (COM3=/dev/serial/by-id/usb-FTDI_...). A device keeps the
// number it was given when it was first opened, as long as its line stays; a
// person may add lines by hand for devices discovery does not list (a symlink).
//
// Pseudo-terminals (/dev/pts/*, or a link to one) come and go with the programs
// that make them, and their numbers are reused for unrelated terminals: they
// get a number for this run of the program only, never a line in the file.
class CPortMap
{
public:
    static constexpr int kMaxPortNumber = 99; // the connect panel lists COM1..COM99

    explicit CPortMap(CSettingsStore& store);

    // Every well-formed line, and this run's pseudo-terminals: number -> path as
    // written. Lines with other keys or numbers outside 1..99 are left alone and ignored.
    QMap<int, QString> Entries() const;
    // The path of COMn as written, or empty.
    QString DevicePath(int portNumber) const;
    // The lowest number whose path is one of paths or names the same file as one of
    // them (a by-id link and the tty it points to). 0 when none.
    int Find(const QStringList& paths) const;
    // The lowest number no line (not even an empty one) and no entry of taken
    // uses. 0 when 1..99 are all taken.
    int FreeNumber(const QSet<int>& taken = {}) const;
    // Whether COMn has a line of its own in the file (not just an entry for this run).
    bool HasLine(int portNumber) const;
    // Records that COMn stands for path, once it has been opened there: a line in
    // the file, or for a pseudo-terminal an entry for this run. A number that
    // already has a line keeps it. False when nothing could be recorded.
    bool Remember(int portNumber, const QString& path);

    // The key of COMn in the section.
    static QString keyOf(int portNumber);
    // Whether path is, or leads to, a pseudo-terminal.
    static bool IsPseudoTerminal(const QString& path);
    // Drops this run's pseudo-terminal entries (tests).
    static void ForgetSessionPorts();

private:
    CSettingsStore& m_store;
};
