// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/AuditTrail.h"

#include "store/TextCodec.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace {

// The values of SQLite's result codes SQLITE_ERROR, SQLITE_MISUSE and SQLITE_NOTFOUND, which this
// file returns alongside the engine's own codes.
constexpr int kSqliteError = 1;
constexpr int kSqliteMisuse = 21;
constexpr int kSqliteNotFound = 12;

// Seal is filled in by a second statement once the inserted row can be read back, and ReadingID
// stays NULL for entries not about one reading, so every column but At and Action may be NULL.
const char* const kCreate = "CREATE TABLE IF NOT EXISTS Audit("
                            "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                            "At TEXT NOT NULL,"
                            "Action TEXT NOT NULL,"
                            "ReadingID INTEGER,"
                            "Field TEXT,"
                            "OldValue TEXT,"
                            "NewValue TEXT,"
                            "Reason TEXT,"
                            "Login TEXT,"
                            "FullName TEXT,"
                            "Content TEXT,"
                            "ReadingSeal TEXT,"
                            "Seal TEXT)";
// Serves the per-reading lookups of SelectReadingHistory and the exists() join of
// SelectReadingMarks.
const char* const kCreateIndex = "CREATE INDEX IF NOT EXISTS Audit_ReadingID ON Audit(ReadingID)";

// IsCorrectableColumn matches these exactly and case-sensitively, and CorrectReading splices the
// matched name into its SQL text.
const char* const kCorrectable[] = {"UserVar1", "UserVar2", "UserVar3", "remark"};

// Joins SealedAuditColumns() with commas, e.g. "ID,At,...,ReadingSeal", so every select here puts
// the sealed columns at their EAuditColumn indices and Seal right after them, at 12.
QByteArray auditColumns()
{
    QByteArray sql;
    for (const char* c : SealedAuditColumns()) {
        if (!sql.isEmpty())
            sql += ',';
        sql += c;
    }
    return sql;
}

// A stored value as text: UTF-8 as the program writes it, or a value of the
// code-page era read through the connection's code page.
QString text(CDbConnection* db, const CDbQuery& q, int column)
{
    // A NULL column gives an empty view, so a NULL value reads as an empty string; callers that
    // must tell them apart check isNull.
    const QByteArrayView bytes = q.bytes(column);
    if (CTextCodec::isValidUtf8(bytes.data(), bytes.size()))
        return QString::fromUtf8(bytes);
    return CTextCodec::decode(db->legacyCodePage(), bytes.data(), bytes.size());
}

// Reads the entries a statement selects (auditColumns() then Seal, from column 0).
int readEntries(CDbConnection* db, CDbQuery& q, QList<SAuditEntry>* entries)
{
    entries->clear();
    int rc;
    // Column indices follow auditColumns() plus Seal; a NULL ReadingID becomes 0, and
    // oldNull/newNull keep the NULL-versus-empty difference that text() loses.
    while ((rc = q.step()) == kDbRow) {
        SAuditEntry e;
        e.id = q.integer(0);
        e.at = text(db, q, 1);
        e.action = text(db, q, 2);
        e.readingId = q.isNull(3) ? 0 : q.integer(3);
        e.field = text(db, q, 4);
        e.oldNull = q.isNull(5);
        e.oldValue = text(db, q, 5);
        e.newNull = q.isNull(6);
        e.newValue = text(db, q, 6);
        e.reason = text(db, q, 7);
        e.login = text(db, q, 8);
        e.fullName = text(db, q, 9);
        e.content = text(db, q, 10);
        e.readingSeal = text(db, q, 11);
        e.seal = text(db, q, 12);
        entries->append(e);
    }
    // Any code other than the end of the rows is passed on, with the entries read so far left in
    // the list.
    return rc == kDbDone ? 0 : rc;
}

void bindOptional(CDbQuery& q, int index, const std::optional<QByteArray>& value)
{
    // An unset optional is stored as NULL and a set but empty one as empty text, since bindText
    // never binds NULL.
    if (value)
        q.bindText(index, *value);
    else
        q.bindNull(index);
}

void bindOrNull(CDbQuery& q, int index, const QByteArray& value)
{
    // Unlike bindOptional, an empty value here becomes NULL, so Field, Content and ReadingSeal are
    // never stored as empty text by this file.
    if (value.isEmpty())
        q.bindNull(index);
    else
        q.bindText(index, value);
}

} // namespace

SAuditActor CurrentUser()
{
    SAuditActor actor;
    const uid_t uid = ::getuid();
    // getpwuid_r writes the entry's strings into this buffer; an entry that does not fit makes the
    // call fail and falls to the uid branch below.
    std::vector<char> buffer(16384);
    struct passwd entry
    {
    };
    struct passwd* found = nullptr;
    // found stays null when the uid has no entry, and the return value is nonzero on error; both
    // lead to the fallback.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        actor.login = QString::fromLocal8Bit(found->pw_name);
        // GECOS: "Full Name,room,work phone,home phone,other"
        actor.fullName = QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "").section(u',', 0, 0);
    } else {
        // An account the system does not list (a container's user, say) is still somebody.
        actor.login = QStringLiteral("uid %1").arg(uid);
    }
    return actor;
}

std::span<const char* const> SealedAuditColumns()
{
    // The order is that of the canonical form the seals cover and of the EAuditColumn indices;
    // Seal itself is not listed, since a seal cannot cover itself.
    static constexpr const char* columns[] = {"ID",    "At",       "Action",   "ReadingID",
                                              "Field", "OldValue", "NewValue", "Reason",
                                              "Login", "FullName", "Content",  "ReadingSeal"};
    return columns;
}

int CreateAuditTable(CDbConnection* db)
{
    if (const int rc = DbExec(QString::fromLatin1(kCreate), db); rc != 0)
        return rc;
    // The index only speeds up reads, so a failure to create it is ignored and the table still
    // counts as created.
    DbExec(QString::fromLatin1(kCreateIndex), db);
    return 0;
}

QString AuditTime(const QDateTime& local)
{
    // Pins the time to the offset in force at that moment, so the offset read below matches the
    // printed clock time.
    const QDateTime t = local.toOffsetFromUtc(local.offsetFromUtc());
    QString s = t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const int offset = t.offsetFromUtc();
    // Example: an offset of -16200 seconds gives 270 minutes, written "-04:30"; 3600 gives
    // "+01:00". Leftover seconds of an offset are dropped.
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    s += QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return s;
}

int AppendAuditEntry(CDbConnection* db, const SAuditRecord& record, qint64* id)
{
    // Joins the caller's open transaction if there is one; otherwise the entry and its seal commit
    // on their own, and any early return rolls back in the destructor.
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return transaction.beginResult();
    SSealHead head;
    bool exists = false;
    // The head holds the last audit entry's ID and seal, the link the new entry chains from.
    if (const int rc = ReadSealHead(db, &head, &exists); rc != 0)
        return rc;
    // A file with no head yet has its older readings sealed first, which must leave a head; if
    // there is still none the append fails with kSqliteError.
    if (!exists) {
        if (const int rc = SealOlderReadings(db); rc != 0)
            return rc;
        if (const int rc = ReadSealHead(db, &head, &exists); rc != 0 || !exists)
            return rc != 0 ? rc : kSqliteError;
    }
    CDbQuery insert(db, "insert into Audit(At,Action,ReadingID,Field,OldValue,NewValue,Reason,Login,FullName,"
                        "Content,ReadingSeal) values(?,?,?,?,?,?,?,?,?,?,?)");
    // An invalid record.at means now; DeleteReadings and RecordSettingChanges pass one shared time
    // so a whole batch carries the same stamp.
    insert.bindText(1, AuditTime(record.at.isValid() ? record.at : QDateTime::currentDateTime()).toUtf8());
    insert.bindText(2, record.action);
    // A readingId of 0 or less is stored as NULL, which readEntries turns back into 0.
    if (record.readingId > 0)
        insert.bindInt(3, record.readingId);
    else
        insert.bindNull(3);
    bindOrNull(insert, 4, record.field);
    bindOptional(insert, 5, record.oldValue);
    bindOptional(insert, 6, record.newValue);
    // Reason, Login and FullName are always bound as text, so an empty one is stored as empty
    // text, never NULL.
    insert.bindText(7, record.reason.toUtf8());
    insert.bindText(8, record.actor.login.toUtf8());
    insert.bindText(9, record.actor.fullName.toUtf8());
    bindOrNull(insert, 10, record.content);
    bindOrNull(insert, 11, record.readingSeal);
    if (const int rc = insert.run(); rc != 0)
        return rc;
    // The row ID just inserted on this connection, which both the read-back and the Seal update
    // key on.
    const qint64 newId = DbLastInsertId(db);

    // The seal covers the entry as the file holds it, read back.
    CDbQuery read(db, "select " + auditColumns() + " from Audit where ID=?");
    read.bindInt(1, newId);
    // No row for an ID just inserted is reported as kSqliteError rather than as success.
    if (const int rc = read.step(); rc != kDbRow)
        return rc == kDbDone ? kSqliteError : rc;
    // Copies each sealed column's name, stored bytes and NULL flag in SealedAuditColumns order;
    // the copies outlive the reset below, after which the statement's row views are gone.
    SealFields fields;
    const std::span<const char* const> columns = SealedAuditColumns();
    for (size_t c = 0; c < columns.size(); ++c)
        fields.push_back(
            {columns[c], read.bytes(static_cast<int>(c)).toByteArray(), read.isNull(static_cast<int>(c))});
    read.reset();
    // The new seal is derived from the previous entry's seal and this entry's canonical form, then
    // stored as hexadecimal text.
    const QByteArray seal = NextSeal(head.auditSeal, CanonicalForm(fields));
    CDbQuery write(db, "update Audit set Seal=? where ID=?");
    write.bindText(1, seal.toHex());
    write.bindInt(2, newId);
    if (const int rc = write.run(); rc != 0)
        return rc;
    // The head moves to the new entry only after its Seal is written, in the same transaction, so
    // the next append chains from it.
    head.auditId = newId;
    head.auditSeal = seal;
    if (const int rc = WriteSealHead(db, head); rc != 0)
        return rc;
    if (const int rc = transaction.commit(); rc != 0)
        return rc;
    // *id is set only after the commit step succeeded.
    if (id)
        *id = newId;
    return 0;
}

bool IsCorrectableColumn(const QString& column)
{
    // Exact, case-sensitive match: "remark" passes, "Remark" does not.
    for (const char* c : kCorrectable)
        if (column == QLatin1String(c))
            return true;
    return false;
}

int CorrectReading(CDbConnection* db, qint64 id, const QString& column, const QString& value,
                   const QString& reason, const SAuditActor& actor, QString* error)
{
    // Fills *error with the engine's message only for a nonzero code; the early misuse and
    // not-found returns bypass it and leave *error as it was.
    const auto fail = [db, error](int rc) {
        if (error && rc != 0)
            *error = DbLastError(db);
        return rc;
    };
    // The column is one of a fixed few: its name is never a value from outside.
    if (!db || !IsCorrectableColumn(column) || reason.trimmed().isEmpty())
        return kSqliteMisuse;
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return fail(transaction.beginResult());
    const QByteArray name = column.toLatin1();
    // The reading's Seal is read with the value so the entry records the seal the reading had when
    // corrected.
    CDbQuery read(db, "select " + name + ",Seal from SaveData where ID=?");
    read.bindInt(1, id);
    const int rc = read.step();
    if (rc != kDbRow)
        return rc == kDbDone ? kSqliteNotFound : fail(rc);
    const QByteArray after = value.toUtf8();
    // Compares stored bytes with the new UTF-8; a NULL stored value always counts as different, so
    // setting it to empty text is recorded.
    if (!read.isNull(0) && read.bytes(0) == after)
        return 0; // the same value: nothing to record
    SAuditRecord record;
    record.action = kAuditCorrected;
    record.readingId = id;
    record.field = name;
    if (!read.isNull(0))
        record.oldValue = read.bytes(0).toByteArray();
    record.newValue = after;
    record.reason = reason.trimmed();
    record.readingSeal = read.bytes(1).toByteArray();
    record.actor = actor;
    // Everything needed is copied out above, because the views from bytes() are invalid after the
    // reset, which also ends this read before the writes below.
    read.reset();
    // The entry is appended before SaveData changes, both in this transaction, so neither is kept
    // without the other.
    if (const int w = AppendAuditEntry(db, record); w != 0)
        return fail(w);
    CDbQuery write(db, "update SaveData set " + name + "=? where ID=?");
    write.bindText(1, after);
    write.bindInt(2, id);
    if (const int w = write.run(); w != 0)
        return fail(w);
    // On success this returns 0 and leaves *error untouched; a failed commit is rolled back by
    // commit() itself.
    return fail(transaction.commit());
}

int DeleteReadings(CDbConnection* db, const QList<qint64>& ids, const SDeleteTrace& trace, QString* error)
{
    const auto fail = [db, error](int rc) {
        if (error && rc != 0)
            *error = DbLastError(db);
        return rc;
    };
    if (!db)
        return kSqliteMisuse;
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return fail(transaction.beginResult());
    // Seal and Deleted follow the columns SealedReadingSelect() lists, which ReadingForm reads
    // from column 0.
    CDbQuery read(db, SealedReadingSelect() + ",Seal,Deleted from SaveData where ID=?");
    CDbQuery mark(db, "update SaveData set Deleted=? where ID=?");
    CDbQuery remove(db, "delete from SaveData where ID=?");
    const int sealColumn = static_cast<int>(SealedReadingColumns().size()) + 1;
    // One time for every entry and mark this call writes.
    const QDateTime now = QDateTime::currentDateTime();
    for (const qint64 id : ids) {
        // Each statement is reset before being bound again, as SQLite needs a stepped statement
        // reset before new bindings; run() resets mark and remove itself.
        read.bindInt(1, id);
        const int rc = read.step();
        // An ID with no row is passed over without an entry, so repeated or already removed IDs do
        // nothing.
        if (rc == kDbDone) {
            read.reset();
            continue; // gone already
        }
        // Any failure returns at once, and the destructor rolls back every entry and change made
        // so far when this call owns the transaction.
        if (rc != kDbRow)
            return fail(rc);
        SAuditRecord record;
        record.readingId = id;
        record.reason = trace.reason.trimmed();
        record.readingSeal = read.bytes(sealColumn).toByteArray();
        record.actor = trace.actor;
        record.at = now;
        // A non-NULL Deleted means the reading is already marked.
        const bool markedAlready = !read.isNull(sealColumn + 1);
        // Keeping: the row stays with Deleted set to the time of marking, and a reading already
        // marked gets no second entry.
        if (trace.keep) {
            read.reset();
            if (markedAlready)
                continue;
            record.action = kAuditMarkedDeleted;
            if (const int w = AppendAuditEntry(db, record); w != 0)
                return fail(w);
            mark.bindText(1, AuditTime(now).toUtf8());
            mark.bindInt(2, id);
            if (const int w = mark.run(); w != 0)
                return fail(w);
        } else {
            // The entry keeps the reading as it is now, to the byte.
            record.action = kAuditDeleted;
            // Must run before the reset, while the row is still current.
            ReadingForm(read, 0, &record.content);
            read.reset();
            if (const int w = AppendAuditEntry(db, record); w != 0)
                return fail(w);
            remove.bindInt(1, id);
            if (const int w = remove.run(); w != 0)
                return fail(w);
        }
    }
    return fail(transaction.commit());
}

int RecordSettingChanges(CDbConnection* db, const QList<SSettingChange>& changes, const SAuditActor& actor)
{
    // An empty list starts no transaction and returns 0.
    if (changes.isEmpty())
        return 0;
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return transaction.beginResult();
    const QDateTime now = QDateTime::currentDateTime();
    for (const SSettingChange& change : changes) {
        SAuditRecord record;
        record.action = kAuditSetting;
        record.field = change.key.toUtf8();
        record.oldValue = change.before.toUtf8();
        record.newValue = change.after.toUtf8();
        record.actor = actor;
        record.at = now;
        // The first failure stops the loop; entries appended before it roll back with the
        // transaction when this call owns it.
        if (const int rc = AppendAuditEntry(db, record); rc != 0)
            return rc;
    }
    return transaction.commit();
}

int RecordSettingInForce(CDbConnection* db, const QString& key, const QString& value,
                         const SAuditActor& actor)
{
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return transaction.beginResult();
    // The latest setting entry for this key, by ID, holds the value the trail says is in force.
    CDbQuery last(db, "select NewValue from Audit where Action=? and Field=? order by ID desc limit 1");
    last.bindText(1, kAuditSetting);
    last.bindText(2, key.toUtf8());
    const int rc = last.step();
    if (rc != kDbRow && rc != kDbDone)
        return rc;
    // No earlier entry counts as an empty value, so recording an empty value for a key never seen
    // writes nothing.
    const QString before = rc == kDbRow ? QString::fromUtf8(last.bytes(0)) : QString();
    // Reset before the append below writes to Audit.
    last.reset();
    if (before == value)
        return 0;
    // RecordSettingChanges joins this transaction, so the read and the append commit together.
    if (const int w = RecordSettingChanges(db, {{key, before, value}}, actor); w != 0)
        return w;
    return transaction.commit();
}

int SelectAuditEntries(CDbConnection* db, const QString& from, const QString& to, QList<SAuditEntry>* entries)
{
    // An empty bound makes its clause true; otherwise the first ten characters of At, the date,
    // are compared as text, which orders fixed-width "yyyy-MM-dd" dates correctly.
    CDbQuery q(db, "select " + auditColumns() +
                       ",Seal from Audit where (?1='' or substr(At,1,10)>=?1) and (?2='' or "
                       "substr(At,1,10)<=?2) order by ID");
    q.bindText(1, from.toUtf8());
    q.bindText(2, to.toUtf8());
    return readEntries(db, q, entries);
}

int SelectReadingHistory(CDbConnection* db, qint64 id, QList<SAuditEntry>* entries)
{
    CDbQuery q(db, "select " + auditColumns() + ",Seal from Audit where ReadingID=? order by ID");
    q.bindInt(1, id);
    return readEntries(db, q, entries);
}

int SelectEarlierReasons(CDbConnection* db, QStringList* reasons, int limit)
{
    reasons->clear();
    // Each distinct non-empty reason once, ordered by its latest use; NULL reasons drop out too,
    // since NULL<>'' is not true.
    CDbQuery q(db, "select Reason from Audit where Reason<>'' group by Reason order by max(ID) desc limit ?");
    q.bindInt(1, limit);
    int rc;
    while ((rc = q.step()) == kDbRow)
        reasons->append(text(db, q, 0));
    return rc == kDbDone ? 0 : rc;
}

int SelectReadingMarks(CDbConnection* db, QList<SAuditEntry>* entries)
{
    // Only corrections and delete marks whose reading still has a row in SaveData; entries of
    // removed readings are left out.
    CDbQuery q(db, "select " + auditColumns() +
                       ",Seal from Audit a where Action in ('correct','mark-deleted') and exists(select 1 "
                       "from SaveData d where d.ID=a.ReadingID) order by ID");
    return readEntries(db, q, entries);
}

int CountAuditEntries(CDbConnection* db, qint64* count)
{
    CDbQuery q(db, "select count(*) from Audit");
    const int rc = q.step();
    // On any non-row result *count is left unchanged.
    if (rc != kDbRow)
        return rc;
    *count = q.integer(0);
    return 0;
}

int ReadRawAuditEntries(CDbConnection* db, std::vector<SRawAuditEntry>* entries)
{
    entries->clear();
    CDbQuery q(db, "select " + auditColumns() + ",Seal from Audit order by ID");
    const std::span<const char* const> columns = SealedAuditColumns();
    // Seal comes right after the sealed columns, at index 12.
    const int sealColumn = static_cast<int>(columns.size());
    int rc;
    while ((rc = q.step()) == kDbRow) {
        SRawAuditEntry e;
        e.id = q.integer(0);
        for (size_t c = 0; c < columns.size(); ++c)
            e.fields.push_back({QByteArray(columns[c]), q.bytes(static_cast<int>(c)).toByteArray(),
                                q.isNull(static_cast<int>(c))});
        // A NULL Seal gives an empty array, as SRawAuditEntry states.
        e.seal = q.isNull(sealColumn) ? QByteArray() : q.bytes(sealColumn).toByteArray();
        entries->push_back(std::move(e));
    }
    return rc == kDbDone ? 0 : rc;
}
