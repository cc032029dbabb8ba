// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"

#include <QString>

#include <vector>

// A reading on its way to the database, with the key its insert and this
// journal share: the database records the key in the insert's own transaction,
// so a reading the journal still holds but the database has already taken is
// recognised and not stored again, whenever a crash came.
struct SJournalEntry
{
    qint64 key = 0;
    SReading reading;
};

// The durable journal of readings that the database could not take at once.
// It lives beside the database file (Tarelog.db → Tarelog.pending), or, where
// that folder cannot be written, in $XDG_STATE_HOME/Tarelog/ under a name made
// from the database's path. It is empty in normal running.
//
// The file is only ever appended to, one line a record, each line its CRC-32
// and the record as JSON: a reading when it is kept, a mark when it is stored.
// A line cut short by a crash fails its CRC and is ignored. Once every reading
// it kept is marked, the file is emptied. An append is synced before it counts;
// a mark need not be (should it be lost, the key makes the replay harmless).
//
// One process keeps the journal of a database at a time (an flock on it);
// another finds it busy and keeps none.
class CReadingJournal
{
public:
    explicit CReadingJournal(const QString& databaseFile);
    ~CReadingJournal();
    CReadingJournal(const CReadingJournal&) = delete;
    CReadingJournal& operator=(const CReadingJournal&) = delete;

    // Opens the journal and gives the readings it still holds, oldest first
    // (also those of a journal left in the other place). False when none can be
    // kept: error() says why.
    bool open(std::vector<SJournalEntry>* pending);
    bool isOpen() const { return m_fd >= 0; }
    void close();

    // Appends the reading and syncs. False, with error(), when it could not be
    // made durable (a full disk): the reading is not kept.
    bool append(const SJournalEntry& entry);
    // The reading with this key is stored. When no kept reading is left, the
    // file is emptied.
    void markStored(qint64 key);
    // Kept readings not yet marked stored.
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // Where the journal of databaseFile lives when its folder can be written,
    // and where otherwise.
    static QString besidePath(const QString& databaseFile);
    static QString statePath(const QString& databaseFile);

    // The record forms, for the tests and for anyone who reads the file.
    static QByteArray encodeEntry(const SJournalEntry& entry);
    static QByteArray encodeMark(qint64 key);
    // Reads a journal file's records: kept readings not marked, oldest first.
    static std::vector<SJournalEntry> readFile(const QString& path);

private:
    bool openAt(const QString& path);
    bool writeLine(const QByteArray& line, bool sync);

    QString m_databaseFile;
    QString m_path;
    QString m_error;
    int m_fd = -1;
    std::vector<qint64> m_pending; // keys kept and not marked, oldest first
};
