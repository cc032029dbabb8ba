// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortMap.h"

#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QMutex>

namespace {

// This run's pseudo-terminals: number -> path. The user-interface thread uses
// the map; the lock only keeps a stray reader honest.
QMutex g_sessionLock;
QMap<int, QString> g_sessionPorts;

// "COM12" -> 12; anything else -> 0.
int numberOfKey(const QString& key)
{
    // The prefix test ignores case, so "com12" and "Com12" also give 12.
    if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    const QStringView digits = QStringView(key).mid(3);
    // Every character after the prefix must be a digit, so "COM 5", "COM+5" and "COM-1" give 0. A
    // bare "COM" leaves no digits, toInt fails, and the result is 0.
    for (QChar c : digits) {
        if (!c.isDigit())
            return 0;
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    // Numbers outside 1..kMaxPortNumber ("COM0", "COM100") give 0. So does a digit run too long
    // for an int. Leading zeros pass: "COM007" gives 7.
    return ok && n >= 1 && n <= CPortMap::kMaxPortNumber ? n : 0;
}

} // namespace

CPortMap::CPortMap(CSettingsStore& store)
    : m_store(store)
{
}

QString CPortMap::keyOf(int portNumber)
{
    return QStringLiteral("COM%1").arg(portNumber);
}

bool CPortMap::IsPseudoTerminal(const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist. The raw text is then tested
    // instead, so a /dev/pts path whose terminal has already gone still counts.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString& target = canonical.isEmpty() ? path : canonical;
    return target.startsWith(QLatin1String("/dev/pts/"));
}

void CPortMap::ForgetSessionPorts()
{
    QMutexLocker guard(&g_sessionLock);
    g_sessionPorts.clear();
}

QMap<int, QString> CPortMap::Entries() const
{
    QSettings& s = m_store.settings();
    s.beginGroup(Keys::kPortsSection);
    const QStringList keys = s.childKeys();
    QMap<int, QString> entries;
    for (const QString& key : keys) {
        const int n = numberOfKey(key);
        // Values are trimmed, so a line holding only spaces is dropped here just like an empty
        // one.
        const QString path = s.value(key).toString().trimmed();
        // Two spellings of one number (COM3, com3): the first one read wins.
        if (n > 0 && !path.isEmpty() && !entries.contains(n))
            entries.insert(n, path);
    }
    s.endGroup();
    // The lock guards only the session map. The settings reads above happen outside it.
    QMutexLocker guard(&g_sessionLock);
    // Session entries only fill numbers that no file line claims. A file line for the same number
    // hides the session entry.
    for (auto it = g_sessionPorts.cbegin(); it != g_sessionPorts.cend(); ++it)
        if (!entries.contains(it.key()))
            entries.insert(it.key(), it.value());
    return entries;
}

QString CPortMap::DevicePath(int portNumber) const
{
    return Entries().value(portNumber);
}

int CPortMap::Find(const QStringList& paths) const
{
    // Arguments that do not resolve to an existing file get no canonical form and can only match
    // by exact text.
    QStringList canonical;
    for (const QString& p : paths) {
        const QString c = QFileInfo(p).canonicalFilePath();
        if (!c.isEmpty())
            canonical << c;
    }
    const QMap<int, QString> entries = Entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Entries are visited in ascending number, so the lowest matching number wins. An exact
        // text match is tried before links are resolved.
        if (paths.contains(it.value()))
            return it.key();
        // Example: an entry /dev/serial/by-id/usb-x links to /dev/ttyUSB0, and paths holds
        // /dev/ttyUSB0. Both resolve to the same file, so that entry's number is returned.
        const QString c = QFileInfo(it.value()).canonicalFilePath();
        if (!c.isEmpty() && canonical.contains(c))
            return it.key();
    }
    return 0;
}

int CPortMap::FreeNumber(const QSet<int>& taken) const
{
    const QMap<int, QString> entries = Entries();
    for (int n = 1; n <= kMaxPortNumber; ++n) {
        // A number counts as taken when any key spells it, even an empty line.
        if (entries.contains(n) || taken.contains(n) || HasLine(n))
            continue;
        return n;
    }
    return 0;
}

bool CPortMap::HasLine(int portNumber) const
{
    return m_store.settings().contains(Keys::kPortsSection + QLatin1Char('/') + keyOf(portNumber));
}

bool CPortMap::Remember(int portNumber, const QString& path)
{
    // These two cases are the only ones that return false.
    if (portNumber < 1 || portNumber > kMaxPortNumber || path.isEmpty())
        return false;
    // An existing line is kept even when it names a different path, and true is still returned.
    if (HasLine(portNumber))
        return true;
    if (IsPseudoTerminal(path)) {
        QMutexLocker guard(&g_sessionLock);
        // insert replaces any earlier session path for this number.
        g_sessionPorts.insert(portNumber, path);
        return true;
    }
    // A store that cannot be written still holds the line for this session.
    m_store.WriteProfileString(Keys::kPortsSection, keyOf(portNumber), path);
    return true;
}
