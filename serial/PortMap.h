#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class CSettingsStore;

// Which device each COM number stands for: section [Ports] of the settings,
// one line per number (COM3=/dev/serial/by-id/usb-FTDI_...). A device keeps the
// number it was first given, as long as its line stays; a person may add lines
// by hand for devices discovery does not list (a pty, a symlink).
class CPortMap
{
public:
    static constexpr int kMaxPortNumber = 99; // the connect panel lists COM1..COM99

    explicit CPortMap(CSettingsStore& store);

    // Every well-formed line: number -> path as written. Lines with other keys or
    // numbers outside 1..99 are left alone and ignored.
    QMap<int, QString> Entries() const;
    // The path of COMn as written, or empty.
    QString DevicePath(int portNumber) const;
    // The lowest number whose path is one of paths or names the same file as one of
    // them (a by-id link and the tty it points to). 0 when none.
    int Find(const QStringList& paths) const;
    // Gives path the lowest free number and stores the line. 0 when 1..99 are all taken.
    int Assign(const QString& path);

    // The key of COMn in the section.
    static QString keyOf(int portNumber);

private:
    CSettingsStore& m_store;
};
