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
    const QFileInfoList entries = QDir(kByIdDir).entryInfoList(QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo& link : entries) {
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, link.absoluteFilePath());
    }
    return links;
}

bool enumerate(CSettingsStore& store, QList<SSerialDevice> devices, QStringList& portNames,
               QList<int>& portNumbers)
{
    CPortMap map(store);
    std::sort(devices.begin(), devices.end(), [](const SSerialDevice& a, const SSerialDevice& b) {
        return naturalLess(a.systemPath, b.systemPath);
    });

    struct SFound
    {
        int number;
        QString name;
    };
    QList<SFound> found;
    QSet<int> numbers;
    QSet<QString> listedFiles;
    for (const SSerialDevice& d : devices) {
        QStringList paths{d.systemPath};
        if (!d.stablePath.isEmpty())
            paths.prepend(d.stablePath);
        int n = map.Find(paths);
        if (n == 0)
            n = map.Assign(paths.first());
        if (n == 0 || numbers.contains(n))
            continue; // 99 numbers taken, or two devices behind one line
        numbers.insert(n);
        listedFiles.insert(d.systemPath);
        if (const QString c = canonical(d.systemPath); !c.isEmpty())
            listedFiles.insert(c);
        found.append({n, FriendlyPortName(d.description, d.systemPath, n)});
    }

    // Hand-written lines for devices the system's list lacks.
    const QMap<int, QString> entries = map.Entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (numbers.contains(it.key()) || !QFileInfo::exists(it.value()))
            continue;
        const QString c = canonical(it.value());
        if (listedFiles.contains(it.value()) || (!c.isEmpty() && listedFiles.contains(c)))
            continue;
        numbers.insert(it.key());
        listedFiles.insert(c);
        found.append({it.key(), FriendlyPortName({}, it.value(), it.key())});
    }

    std::sort(found.begin(), found.end(),
              [](const SFound& a, const SFound& b) { return a.number < b.number; });
    for (const SFound& f : found) {
        portNumbers.append(f.number);
        portNames.append(f.name);
    }
    return true;
}

QString resolve(CSettingsStore& store, int portNumber, const std::function<QList<SSerialDevice>()>& devices)
{
    if (portNumber < 1 || portNumber > CPortMap::kMaxPortNumber)
        return {};
    CPortMap map(store);
    QString path = map.DevicePath(portNumber);
    if (!path.isEmpty())
        return path;
    QStringList names;
    QList<int> numbers;
    enumerate(store, devices(), names, numbers);
    return map.DevicePath(portNumber);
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
        d.stablePath = links.value(canonical(d.systemPath));
        devices.append(d);
    }
    return devices;
}

bool EnumSerialPorts(QStringList& portNames, QList<int>& portNumbers)
{
    CSettingsStore store;
    return enumerate(store, SystemSerialDevices(), portNames, portNumbers);
}

bool EnumSerialPorts(CSettingsStore& store, const QList<SSerialDevice>& devices, QStringList& portNames,
                     QList<int>& portNumbers)
{
    return enumerate(store, devices, portNames, portNumbers);
}

QString ResolvePortPath(CSettingsStore& store, int portNumber)
{
    return resolve(store, portNumber, &SystemSerialDevices);
}

QString ResolvePortPath(CSettingsStore& store, int portNumber, const QList<SSerialDevice>& devices)
{
    return resolve(store, portNumber, [&devices] { return devices; });
}

QString FriendlyPortName(const QString& description, const QString& devicePath, int portNumber)
{
    const QString device = devicePath.startsWith(kDevPrefix) ? devicePath.mid(kDevPrefix.size()) : devicePath;
    const QString com = QStringLiteral("COM%1").arg(portNumber);
    if (description.isEmpty())
        return QStringLiteral("%1 (%2)").arg(device, com);
    return QStringLiteral("%1 (%2) (%3)").arg(description, device, com);
}
