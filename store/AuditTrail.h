// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"
#include "store/Seals.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The audit trail: the table Audit of Tarelog.db, one entry for every change the
// program makes to what is stored, hash-chained like the readings (Seals.h):
// each delete (the reading's content and seal as they were), each correction
// (the value before and after), the sealing of older readings, and changes of
// the settings that decide what is stored. Every entry says who (the system
// user's login and full name), when (local time with its offset from UTC) and,
// where one was given, why. Entries are only ever appended.

// Who changes something: the system user running the program.
struct SAuditActor
{
    QString login;
    QString fullName; // the first field of the account's GECOS, may be empty
};
// The user this process runs as.
SAuditActor CurrentUser();

// What an entry records (the column Action holds these words).
inline constexpr char kAuditSealed[] = "sealed";              // NewValue: how many; ReadingID: the last
inline constexpr char kAuditCorrected[] = "correct";          // ReadingID, Field, OldValue, NewValue
inline constexpr char kAuditDeleted[] = "delete";             // ReadingID, Content, ReadingSeal
inline constexpr char kAuditMarkedDeleted[] = "mark-deleted"; // ReadingID, ReadingSeal; the row stays
inline constexpr char kAuditSetting[] = "setting";            // Field: the key; OldValue, NewValue

// The columns of Audit an entry's seal covers, in the order of its canonical form.
std::span<const char* const> SealedAuditColumns();
// Their places in that list (SRawAuditEntry::fields).
enum EAuditColumn : int
{
    AudId,
    AudAt,
    AudAction,
    AudReadingId,
    AudField,
    AudOldValue,
    AudNewValue,
    AudReason,
    AudLogin,
    AudFullName,
    AudContent,
    AudReadingSeal,
};

// An entry to append. Values are the bytes to store; an unset optional is NULL.
struct SAuditRecord
{
    QByteArray action;
    qint64 readingId = 0; // 0: none
    QByteArray field;
    std::optional<QByteArray> oldValue;
    std::optional<QByteArray> newValue;
    QString reason;
    QByteArray content;     // a deleted reading's canonical form
    QByteArray readingSeal; // hexadecimal
    SAuditActor actor;
    QDateTime at; // invalid: now
};

int CreateAuditTable(CDbConnection* db);
// Appends the entry as the chain's next link, in the caller's transaction. A
// file that has never been sealed is sealed first.
int AppendAuditEntry(CDbConnection* db, const SAuditRecord& record, qint64* id = nullptr);
// "yyyy-MM-ddTHH:mm:ss+hh:mm", the form of Audit.At.
QString AuditTime(const QDateTime& local);

// The columns an operator may correct, as named in SaveData: the operator
// parameters and the remark. The stored weights cannot be corrected.
bool IsCorrectableColumn(const QString& column);
// Corrects one value of a reading, with a reason (required), in one transaction:
// the entry keeps the value before, SaveData gets the new one; the reading's
// seal stays the seal of its content as first stored. Nothing is written when
// the value is the same. *error gets the engine's words on failure.
int CorrectReading(CDbConnection* db, qint64 id, const QString& column, const QString& value,
                   const QString& reason, const SAuditActor& actor = CurrentUser(), QString* error = nullptr);

// How readings are deleted: the reason (may be empty), and whether they stay in
// the file marked deleted (out of the lists and exports) or are removed.
struct SDeleteTrace
{
    QString reason;
    bool keep = false;
    SAuditActor actor = CurrentUser();
};

// Deletes the readings with these IDs in one transaction, each with an entry:
// all of them, or none on failure. Readings gone already are passed over.
int DeleteReadings(CDbConnection* db, const QList<qint64>& ids, const SDeleteTrace& trace,
                   QString* error = nullptr);

// Changes of the settings that decide what is stored, each with its key.
struct SSettingChange
{
    QString key;
    QString before;
    QString after;
};
// Records them in one transaction.
int RecordSettingChanges(CDbConnection* db, const QList<SSettingChange>& changes,
                         const SAuditActor& actor = CurrentUser());
// Records that the setting key is now value, unless the trail's last entry for
// the key already says so (none: the setting was empty). For a setting chosen in
// more than one place (the product: the window's menu, the command line, the
// settings file itself), the file's own trail is what the change is measured from.
int RecordSettingInForce(CDbConnection* db, const QString& key, const QString& value,
                         const SAuditActor& actor = CurrentUser());

// An entry as shown (text of the code-page era read through the connection's code page).
struct SAuditEntry
{
    qint64 id = 0;
    QString at;
    QString action;
    qint64 readingId = 0;
    QString field;
    QString oldValue;
    QString newValue;
    bool oldNull = true;
    bool newNull = true;
    QString reason;
    QString login;
    QString fullName;
    QString content;
    QString readingSeal;
    QString seal;
};
// Entries whose date (of At) lies from..to ("yyyy-MM-dd", both included; an empty
// bound is open), in ID order.
int SelectAuditEntries(CDbConnection* db, const QString& from, const QString& to,
                       QList<SAuditEntry>* entries);
// The entries of one reading, in ID order.
int SelectReadingHistory(CDbConnection* db, qint64 id, QList<SAuditEntry>* entries);
// Reasons given before, the latest first, each once.
int SelectEarlierReasons(CDbConnection* db, QStringList* reasons, int limit = 30);
// The corrections and delete marks of readings still in the file, in ID order:
// what the records list marks.
int SelectReadingMarks(CDbConnection* db, QList<SAuditEntry>* entries);
int CountAuditEntries(CDbConnection* db, qint64* count);

// An entry as the file holds it, for checking its seal.
struct SRawAuditEntry
{
    qint64 id = 0;
    SealFields fields; // SealedAuditColumns, ID first
    QByteArray seal;   // hexadecimal as stored; empty when NULL
};
int ReadRawAuditEntries(CDbConnection* db, std::vector<SRawAuditEntry>* entries);
