#pragma once

#include <QString>

class CSettingsStore;

// Owns the file descriptor of one serial device. It opens the device
// exclusively, puts the line into raw 8N1 without flow control at the requested
// rate, and closes it; it neither reads nor writes (the reader thread uses Handle()).
class CSerialPort
{
public:
    CSerialPort() = default;
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens COMn: the device the port map of the user's settings (or of store)
    // gives for n. A device that is missing, busy or not accessible leaves the
    // object closed and raises nothing; a device that refuses its settings raises
    // CSerialException and is closed again. An open object is closed first.
    void Open(int portNumber, int baud);
    void Open(int portNumber, int baud, CSettingsStore& store);
    // Opens a device path; portNumber is what PortNumber() reports afterwards.
    void Open(const QString& devicePath, int baud, int portNumber = 0);

    // Harmless on a closed object. Destruction closes.
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    int PortNumber() const { return m_portNumber; }
    QString DevicePath() const { return m_devicePath; }

private:
    void configure(int baud);

    int m_fd = -1;
    int m_portNumber = 0;
    QString m_devicePath;
};
