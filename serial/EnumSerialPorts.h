// SPDX-License-Identifier: GPL-3.0-or-later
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
// of the system under the COM number it was given when first opened (the port
// map in the user's settings, section [Ports]; a device never opened shows the
// lowest free number, which is written only once it is opened), then every
// hand-written line of the map whose path exists and that names no device
// already listed, and this run's pseudo-terminals. Friendly names read like
// "FT232R USB UART (ttyUSB0) (COM3)". The numbers come from the map, never from
// the digits of the name. Nothing is written. The lists are appended to. True
// when the system's device list could be consulted (always, here).
bool EnumSerialPorts(QStringList& portNames, QList<int>& portNumbers);
// The same over a given store and device list (tests, tools).
bool EnumSerialPorts(CSettingsStore& store, const QList<SSerialDevice>& devices, QStringList& portNames,
                     QList<int>& portNumbers);

// The device path of COMn: its line in the map, or else the device discovery
// offers under that number now. Empty when COMn stands for no device.
QString ResolvePortPath(CSettingsStore& store, int portNumber);
QString ResolvePortPath(CSettingsStore& store, int portNumber, const QList<SSerialDevice>& devices);

// Where a device that goes away will come back: the path itself when it is a
// link (a /dev/serial/by-id name, a link made by hand), else the by-id link that
// leads to the device, else the path.
QString StableDevicePath(const QString& devicePath);

// "FT232R USB UART (ttyUSB0) (COM3)", "ttyS0 (COM1)", "/tmp/scale (COM7)".
QString FriendlyPortName(const QString& description, const QString& devicePath, int portNumber);
