// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ReadingJournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Each entry is its byte index run through eight one-bit steps of the division, so crc32 can then
// fold in a whole byte per step.
std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// CRC-32 as zlib and zip compute it.
quint32 crc32(const QByteArray& data)
{
    // A function-local static is built once, on the first call, and its initialisation is
    // thread-safe in C++.
    static const std::array<quint32, 256> table = makeCrcTable();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data)
        c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A record is 8 zero-padded lowercase hex digits of the CRC, a space, the compact JSON and an LF;
// a CRC of 0x1a2b is written as "00001a2b". JSON escapes newlines inside strings, so one record is
// always one line, which is what readFile splits on.
QByteArray framed(const QByteArray& json)
{
    return QByteArray::number(crc32(json), 16).rightJustified(8, '0') + ' ' + json + '\n';
}

// A relative XDG_STATE_HOME is ignored, as the XDG rules require, and the default under the home
// folder is used instead.
QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Tarelog");
}

// Write and search permission on the folder are what creating the journal file there needs.
bool folderWritable(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// Syncing the directory itself makes the entry of a file just created durable. The result is false
// when the folder cannot be opened or synced; append ignores it.
bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

CReadingJournal::CReadingJournal(const QString& databaseFile)
    : m_databaseFile(databaseFile)
{
}

CReadingJournal::~CReadingJournal()
{
    close();
}

// completeBaseName drops only the last suffix: /data/a.b.db gives /data/a.b.pending.
QString CReadingJournal::besidePath(const QString& databaseFile)
{
    const QFileInfo info(databaseFile);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pending");
}

// The first 16 hex digits of a SHA-256 of the absolute path keep two databases with the same base
// name in different folders from sharing one journal in the state folder.
QString CReadingJournal::statePath(const QString& databaseFile)
{
    const QByteArray where = QFile::encodeName(QFileInfo(databaseFile).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(16);
    return stateFolder() + QLatin1Char('/') + QFileInfo(databaseFile).completeBaseName() + QLatin1Char('-') +
           QString::fromLatin1(hash) + QStringLiteral(".pending");
}

// The key is written as a decimal string because JSON numbers are read back as doubles, and a
// 63-bit key would lose its low digits above 2^53. All nine values and all six userVar entries are
// written, the empty ones included.
QByteArray CReadingJournal::encodeEntry(const SJournalEntry& entry)
{
    const SReading& r = entry.reading;
    QJsonArray values;
    for (const QString& v : r.lineValue)
        values.append(v);
    QJsonArray userVar;
    for (const QString& v : r.userVar)
        userVar.append(v);
    QJsonObject o;
    o.insert(QStringLiteral("key"), QString::number(entry.key));
    o.insert(QStringLiteral("time"), r.time.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("addTime"), r.addTime);
    o.insert(QStringLiteral("values"), values);
    o.insert(QStringLiteral("userVar"), userVar);
    o.insert(QStringLiteral("remark"), r.remark);
    // Filling control, only for a reading taken with a product: a record
    // without these keys (all of an earlier version's) is a reading without one.
    if (!r.product.isEmpty()) {
        o.insert(QStringLiteral("product"), r.product);
        o.insert(QStringLiteral("net"), r.net);
        o.insert(QStringLiteral("zone"), r.zone);
    }
    return framed(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A mark carries only the key. When read, it removes the entries with that key recorded before it.
QByteArray CReadingJournal::encodeMark(qint64 key)
{
    QJsonObject o;
    o.insert(QStringLiteral("stored"), QString::number(key));
    return framed(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The whole file is read into memory. Only complete, LF-ended lines whose CRC matches count as
// records, and the others are skipped. Entries come back in file order, one per key.
std::vector<SJournalEntry> CReadingJournal::readFile(const QString& path)
{
    std::vector<SJournalEntry> entries;
    // Only a plain file is read: whatever else stands at the name (a device) holds no journal.
    if (!QFileInfo(path).isFile())
        return entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray all = file.readAll();
    qsizetype from = 0;
    while (from < all.size()) {
        const qsizetype end = all.indexOf('\n', from);
        if (end < 0)
            break; // cut short by a crash while it was written: never counted as kept
        const QByteArray line = all.mid(from, end - from);
        from = end + 1;
        // The shortest possible record is eight hex digits, the space and one byte of JSON.
        if (line.size() < 10 || line.at(8) != ' ')
            continue;
        bool ok = false;
        const quint32 crc = line.left(8).toUInt(&ok, 16);
        const QByteArray json = line.mid(9);
        if (!ok || crc != crc32(json))
            continue;
        // Text that is not a JSON object gives an empty object. It has no "stored" and its key
        // reads as 0, so it is skipped below.
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        if (o.contains(QStringLiteral("stored"))) {
            const qint64 key = o.value(QStringLiteral("stored")).toString().toLongLong();
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [key](const SJournalEntry& e) { return e.key == key; }),
                          entries.end());
            continue;
        }
        SJournalEntry e;
        // newKey never produces 0, so a key of 0 means the key was missing or not a number.
        e.key = o.value(QStringLiteral("key")).toString().toLongLong();
        if (e.key == 0)
            continue;
        e.reading.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
        e.reading.addTime = o.value(QStringLiteral("addTime")).toString();
        const QJsonArray values = o.value(QStringLiteral("values")).toArray();
        // Values beyond nine are ignored, and a shorter array leaves the remaining slots empty.
        for (int k = 0; k < kSlotCount && k < values.size(); ++k)
            e.reading.lineValue[static_cast<size_t>(k)] = values.at(k).toString();
        const QJsonArray userVar = o.value(QStringLiteral("userVar")).toArray();
        for (int k = 0; k < static_cast<int>(e.reading.userVar.size()) && k < userVar.size(); ++k)
            e.reading.userVar[static_cast<size_t>(k)] = userVar.at(k).toString();
        e.reading.remark = o.value(QStringLiteral("remark")).toString();
        e.reading.product = o.value(QStringLiteral("product")).toString();
        e.reading.net = o.value(QStringLiteral("net")).toString();
        e.reading.zone = o.value(QStringLiteral("zone")).toString();
        // A record written twice (an append that was synced but reported failed) counts once.
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const SJournalEntry& x) { return x.key == e.key; }))
            entries.push_back(std::move(e));
    }
    return entries;
}

// O_APPEND sends every write to the current end, and 0600 limits a new file to its owner. The
// non-blocking exclusive flock makes a second process fail at once instead of waiting. The lock
// lasts as long as the descriptor stays open.
bool CReadingJournal::openAt(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        m_error = QStringLiteral("another Tarelog keeps this journal");
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

// Any earlier file is closed first. The place is chosen by the folder's permission, not by where a
// file already exists. The result is true even when the other place's file could not be merged;
// only failing to open or lock this place's file gives false.
bool CReadingJournal::open(std::vector<SJournalEntry>* pending)
{
    close();
    m_error.clear();
    const QString beside = besidePath(m_databaseFile);
    const QString elsewhere = statePath(m_databaseFile);
    const bool besideUsable = folderWritable(QFileInfo(beside).absolutePath());
    if (besideUsable) {
        if (!openAt(beside))
            return false;
    } else {
        if (!QDir().mkpath(QFileInfo(elsewhere).absolutePath()) || !openAt(elsewhere))
            return false;
    }
    // The file is read through a separate descriptor, so the O_APPEND descriptor's offset does not
    // matter.
    std::vector<SJournalEntry> entries = readFile(m_path);
    // A journal kept in the other place while this one could not be written: its
    // readings come over (synced here) before that file goes.
    const QString other = besideUsable ? elsewhere : beside;
    if (QFileInfo::exists(other)) {
        const int fd = ::open(QFile::encodeName(other).constData(), O_RDWR | O_CLOEXEC);
        // A file in the other place that another process has locked is left untouched.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            bool moved = true;
            for (SJournalEntry& e : readFile(other)) {
                if (std::any_of(entries.begin(), entries.end(),
                                [&](const SJournalEntry& x) { return x.key == e.key; }))
                    continue;
                if (!writeLine(encodeEntry(e), true)) {
                    moved = false;
                    break;
                }
                entries.push_back(std::move(e));
            }
            // The other file is removed only after every copied entry has been synced here. A
            // crash in between leaves both files, and the key check above drops the duplicates at
            // the next open.
            if (moved)
                ::unlink(QFile::encodeName(other).constData());
        }
        if (fd >= 0)
            ::close(fd);
    }
    m_pending.clear();
    for (const SJournalEntry& e : entries)
        m_pending.push_back(e.key);
    // When no reading is pending but the file still holds bytes (marks, or a line cut short), the
    // file is cut to empty.
    if (m_pending.empty() && ::lseek(m_fd, 0, SEEK_END) > 0 && ::ftruncate(m_fd, 0) != 0) {
        // Only marks left, or lines cut short: a file that cannot be cut is
        // harmless, its marks match nothing when it is read again.
    }
    if (pending)
        *pending = std::move(entries);
    return true;
}

// Closing the descriptor also releases the flock. m_error is left as it was.
void CReadingJournal::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
}

// The end offset is remembered first so that a failed write can be cut back to it. Partial writes
// are continued, and a write interrupted by a signal is retried.
bool CReadingJournal::writeLine(const QByteArray& line, bool sync)
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no journal is open");
        return false;
    }
    const off_t before = ::lseek(m_fd, 0, SEEK_END);
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes is reported as no space on the device.
        if (n <= 0) {
            m_error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            // A part written stays a part: its CRC fails, and it is cut off here when we can.
            if (before >= 0 && ::ftruncate(m_fd, before) != 0) {
                // the part stays; its CRC fails when the journal is read
            }
            return false;
        }
        done += n;
    }
    // fdatasync is enough because only the data and the file size need to be durable. When it
    // fails, the line is still in the file even though false is returned. An append of the same
    // entry can then write it twice, and readFile keeps only one copy.
    if (sync && ::fdatasync(m_fd) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// Readings are counted as kept only when this returns true, which happens after the record has
// been synced.
bool CReadingJournal::append(const SJournalEntry& entry)
{
    // Checked before the write: an empty pending list and a file of length 0 mean this record
    // starts a file that may have just been created.
    const bool fresh = m_pending.empty() && ::lseek(m_fd, 0, SEEK_END) == 0;
    if (!writeLine(encodeEntry(entry), true))
        return false;
    // The file's first record: the folder's entry for a file made just now must be durable too.
    if (fresh)
        syncFolder(QFileInfo(m_path).absolutePath());
    m_pending.push_back(entry.key);
    m_error.clear();
    return true;
}

// An unknown key is ignored, for example a reading that was stored without ever being journalled.
void CReadingJournal::markStored(qint64 key)
{
    const auto it = std::find(m_pending.begin(), m_pending.end(), key);
    if (it == m_pending.end())
        return;
    m_pending.erase(it);
    if (m_pending.empty()) {
        // Nothing kept is left: the file starts over empty.
        if (::ftruncate(m_fd, 0) == 0)
            ::fdatasync(m_fd);
        return;
    }
    // The mark is not synced. If it is lost in a crash, the entry stays pending and is offered
    // again at the next open.
    writeLine(encodeMark(key), false);
}
