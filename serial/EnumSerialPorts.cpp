// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/EnumSerialPorts.h"

#include "serial/PortMap.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

const QString kDevPrefix = QStringLiteral("/dev/");
const QString kByIdDir = QStringLiteral("/dev/serial/by-id");

// ttyS2 before ttyS10: the name without its trailing digits, then their value.
bool naturalLess(const QString& a, const QString& b)
{
    // Trailing digits are split off and compared as a number: "ttyS2" gives ("ttyS", 2) and
    // "ttyS10" gives ("ttyS", 10); a name without digits gets 0.
    auto split = [](const QString& s) {
        qsizetype i = s.size();
        while (i > 0 && s.at(i - 1).isDigit())
            --i;
        return std::pair(s.left(i), s.mid(i).toLongLong());
    };
    return split(a) < split(b);
}

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// tty path -> by-id link, for every link that resolves.
QHash<QString, QString> byIdLinks()
{
    QHash<QString, QString> links;
    // QDir::System lets the links to device nodes in, since QDir::Files alone lists only regular
    // files.
    const QFileInfoList entries = QDir(kByIdDir).entryInfoList(QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo& link : entries) {
        const QString target = link.canonicalFilePath();
        // When two links lead to the same device, the first by name is kept.
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, link.absoluteFilePath());
    }
    return links;
}

struct SFound
{
    int number;
    QString name;
    QString path; // what COMn opens
};

// Every port to offer, in ascending number. Devices without a number get the
// lowest free ones, in their natural order, for the time being: nothing is
// written (a number is kept once a port has been opened, see CPortMap::Remember).
QList<SFound> enumerate(CSettingsStore& store, QList<SSerialDevice> devices)
{
    CPortMap map(store);
    // Sorted first so that unmapped devices take the free numbers in natural order: ttyUSB2 gets a
    // lower number than ttyUSB10.
    std::sort(devices.begin(), devices.end(), [](const SSerialDevice& a, const SSerialDevice& b) {
        return naturalLess(a.systemPath, b.systemPath);
    });

    QList<SFound> found;
    QSet<int> numbers;
    QSet<QString> listedFiles;
    for (const SSerialDevice& d : devices) {
        QStringList paths{d.systemPath};
        if (!d.stablePath.isEmpty())
            paths.prepend(d.stablePath);
        int n = map.Find(paths);
        // A mapped device opens the map's path; an unmapped one opens its by-id link when it has
        // one, else its tty path.
        QString path = n > 0 ? map.DevicePath(n) : paths.first();
        if (n == 0)
            n = map.FreeNumber(numbers);
        if (n == 0 || numbers.contains(n))
            continue; // 99 numbers taken, or two devices behind one line
        numbers.insert(n);
        // Both the listed path and its resolved target are recorded, so a map line naming either
        // the tty or a link to it counts as already listed below.
        listedFiles.insert(d.systemPath);
        if (const QString c = canonical(d.systemPath); !c.isEmpty())
            listedFiles.insert(c);
        found.append({n, FriendlyPortName(d.description, d.systemPath, n), path});
    }

    // Hand-written lines (and this run's pseudo-terminals) for devices the system's list lacks.
    const QMap<int, QString> entries = map.Entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // A map line is skipped when its number is already shown or its path does not exist now.
        if (numbers.contains(it.key()) || !QFileInfo::exists(it.value()))
            continue;
        const QString c = canonical(it.value());
        if (listedFiles.contains(it.value()) || (!c.isEmpty() && listedFiles.contains(c)))
            continue;
        numbers.insert(it.key());
        listedFiles.insert(c);
        found.append({it.key(), FriendlyPortName({}, it.value(), it.key()), it.value()});
    }

    // Lines from the map are appended after the devices, so the list is sorted by number again.
    std::sort(found.begin(), found.end(),
              [](const SFound& a, const SFound& b) { return a.number < b.number; });
    return found;
}

void appendTo(const QList<SFound>& found, QStringList& portNames, QList<int>& portNumbers)
{
    for (const SFound& f : found) {
        portNumbers.append(f.number);
        portNames.append(f.name);
    }
}

QString resolve(CSettingsStore& store, int portNumber, const std::function<QList<SSerialDevice>()>& devices)
{
    // Numbers outside 1..kMaxPortNumber give an empty path without reading the map.
    if (portNumber < 1 || portNumber > CPortMap::kMaxPortNumber)
        return {};
    // The map's line wins; only when COMn has none does the whole enumeration run, so a device
    // that was never opened opens under the number it was shown with.
    const QString path = CPortMap(store).DevicePath(portNumber);
    if (!path.isEmpty())
        return path;
    for (const SFound& f : enumerate(store, devices()))
        if (f.number == portNumber)
            return f.path;
    return {};
}

} // namespace

QList<SSerialDevice> SystemSerialDevices()
{
    const QHash<QString, QString> links = byIdLinks();
    QList<SSerialDevice> devices;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        SSerialDevice d;
        d.systemPath = info.systemLocation();
        d.description = info.description().trimmed();
        // Looked up by resolved path, so stablePath stays empty when no by-id link leads to the
        // device.
        d.stablePath = links.value(canonical(d.systemPath));
        devices.append(d);
    }
    return devices;
}

bool EnumSerialPorts(QStringList& portNames, QList<int>& portNumbers)
{
    CSettingsStore store;
    appendTo(enumerate(store, SystemSerialDevices()), portNames, portNumbers);
    return true;
}

bool EnumSerialPorts(CSettingsStore& store, const QList<SSerialDevice>& devices, QStringList& portNames,
                     QList<int>& portNumbers)
{
    appendTo(enumerate(store, devices), portNames, portNumbers);
    return true;
}

QString ResolvePortPath(CSettingsStore& store, int portNumber)
{
    return resolve(store, portNumber, &SystemSerialDevices);
}

QString ResolvePortPath(CSettingsStore& store, int portNumber, const QList<SSerialDevice>& devices)
{
    return resolve(store, portNumber, [&devices] { return devices; });
}

// A device without a by-id link, such as a built-in ttyS0, keeps its own path.
QString StableDevicePath(const QString& devicePath)
{
    if (QFileInfo(devicePath).isSymLink())
        return devicePath;
    const QString target = canonical(devicePath);
    if (target.isEmpty())
        return devicePath;
    return byIdLinks().value(target, devicePath);
}

QString FriendlyPortName(const QString& description, const QString& devicePath, int portNumber)
{
    // "/dev/ttyUSB0" with no description and 3 gives "ttyUSB0 (COM3)"; a path outside /dev stays
    // whole, as in "/tmp/scale (COM7)".
    const QString device = devicePath.startsWith(kDevPrefix) ? devicePath.mid(kDevPrefix.size()) : devicePath;
    const QString com = QStringLiteral("COM%1").arg(portNumber);
    if (description.isEmpty())
        return QStringLiteral("%1 (%2)").arg(device, com);
    return QStringLiteral("%1 (%2) (%3)").arg(description, device, com);
}
