#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CSettingsStore;

// A serial device the system knows.
struct SSerialDevice
{
    QString systemPath;  // /dev/ttyUSB0
    QString stablePath;  // its /dev/serial/by-id/... link, empty when there is none
    QString description; // what the adapter calls itself ("FT232R USB UART"), may be empty
};

// The serial devices present now, with their by-id links.
QList<SSerialDevice> SystemSerialDevices();

// The ports to offer, as two parallel lists in ascending port number: each device
// of the system under the COM number it was first given (the port map in the
// user's settings, section [Ports]; a new device gets the lowest free number and
// its line is written), then every hand-written line of the map whose path exists
// and that names no device already listed. Friendly names read like
// "FT232R USB UART (ttyUSB0) (COM3)". The numbers come from the map, never from
// the digits of the name. The lists are appended to. True when the system's
// device list could be consulted (always, here).
bool EnumSerialPorts(QStringList& portNames, QList<int>& portNumbers);
// The same over a given store and device list (tests, tools).
bool EnumSerialPorts(CSettingsStore& store, const QList<SSerialDevice>& devices, QStringList& portNames,
                     QList<int>& portNumbers);

// The device path of COMn. A number the map does not hold yet gets one discovery
// run first (so a device present now receives its number); empty when COMn stands
// for no device.
QString ResolvePortPath(CSettingsStore& store, int portNumber);
QString ResolvePortPath(CSettingsStore& store, int portNumber, const QList<SSerialDevice>& devices);

// "FT232R USB UART (ttyUSB0) (COM3)", "ttyS0 (COM1)", "/tmp/scale (COM7)".
QString FriendlyPortName(const QString& description, const QString& devicePath, int portNumber);
