// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/PortOpenError.h"
#include "serial/PortSettings.h"

#include <QString>

#include <memory>

class CPortLock;
class CSettingsStore;
struct termios;

// Owns the file descriptor of one serial device. It opens the device for
// reading and writing, exclusively, puts the line into raw mode with the rate,
// framing and flow control asked for, and closes it; it neither reads nor
// writes (the reader thread uses Handle()).
//
// Exclusive means: the device's lock file (/var/lock/LCK..NAME) is honoured and
// taken, no other process of ours may hold the device open, TIOCEXCL keeps
// further opens out while we have it (root excepted), and an flock keeps out
// every program that takes one too.
class CSerialPort
{
public:
    CSerialPort();
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens COMn: the device the port map of the user's settings (or of store)
    // gives for n. A device that is missing, busy or not accessible leaves the
    // object closed and raises nothing: OpenError() says why. A device that
    // refuses its settings raises CSerialException and is closed again. An open
    // object is closed first.
    void Open(int portNumber, int baud);
    void Open(int portNumber, int baud, CSettingsStore& store);
    // Opens a device path; portNumber is what PortNumber() reports afterwards.
    void Open(const QString& devicePath, int baud, int portNumber = 0);
    void Open(const QString& devicePath, const SPortSettings& settings, int portNumber = 0);
    // What the line carried before a first open is no weighing, and is flushed.
    // A device opened again after it went away keeps its input: a scale that
    // prints the moment its cable is back has printed a weighing.
    void Reopen(const QString& devicePath, const SPortSettings& settings, int portNumber);

    // Harmless on a closed object. Destruction closes.
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    int PortNumber() const { return m_portNumber; }
    QString DevicePath() const { return m_devicePath; }
    // The device itself, links resolved (/dev/ttyUSB0, /dev/pts/3); empty when closed.
    QString DeviceNode() const { return m_deviceNode; }
    // Whether the device open now is a pseudo-terminal (the path leads to /dev/pts/*).
    bool IsPseudoTerminal() const { return m_pseudoTerminal; }
    // Why the last Open left the object closed; failed() is false after a success.
    const SPortOpenError& OpenError() const { return m_error; }

    // Sets rate, framing and flow control on an open tty (the Open's last step).
    // Raises CSerialException when the device refuses them.
    static void Configure(int fd, const SPortSettings& settings);
    // The line settings Configure asks for, rate aside: raw, framing, flow
    // control, read returning from the first byte. False for a framing we do not
    // offer (data bits other than 7 or 8, stop bits other than 1 or 2).
    static bool ApplyLineSettings(termios& t, const SPortSettings& settings);

private:
    void open(const QString& devicePath, const SPortSettings& settings, int portNumber, bool flushInput);

    int m_fd = -1;
    int m_portNumber = 0;
    QString m_devicePath;
    QString m_deviceNode;
    bool m_pseudoTerminal = false;
    SPortOpenError m_error;
    std::unique_ptr<CPortLock> m_lock;
};
