// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Seals.h"

#include "store/AuditTrail.h"
#include "store/FileIdentity.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <charconv>

namespace {

// SQLite's result codes, returned when the failure is found here rather than by a statement, so
// callers handle them like the database's own.
constexpr int kSqliteError = 1;
constexpr int kSqliteMisuse = 21;
constexpr int kSqliteCorrupt = 11;
// Older readings are sealed this many at a time: read, then written.
constexpr int kSealSlice = 10000;

// libcrypto tears itself down from an exit handler of its own, and later calls
// into it are not safe; a reading stored by a handler that runs after it (the
// display lost while a ticket arrives) is sealed with Qt's SHA-256: the same digest.
bool libcryptoUsable()
{
    return OPENSSL_init_crypto(0, nullptr) == 1; // 0 once it has been torn down
}

// SHA-256 of first followed by second, as one message; Qt's digest once libcrypto can no longer be
// used, and an empty array when libcrypto fails.
QByteArray sha256(QByteArrayView first, QByteArrayView second)
{
    if (!libcryptoUsable()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(first);
        hash.addData(second);
        return hash.result();
    }
    QByteArray digest(32, Qt::Uninitialized);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned int size = 0;
    const bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, first.data(), static_cast<size_t>(first.size())) == 1 &&
                    EVP_DigestUpdate(context, second.data(), static_cast<size_t>(second.size())) == 1 &&
                    EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char*>(digest.data()), &size) == 1;
    EVP_MD_CTX_free(context);
    // Without a digest nothing could be sealed or checked: no seal matches an empty one.
    return ok && size == 32 ? digest : QByteArray();
}

// The seed of a chain: the digest of the label followed by the file's identity, lowercase,
// hyphenated and without braces. Two files' chains start apart, and one file's readings and audit
// chains differ by their labels.
QByteArray chainStart(const char* label, const QUuid& identity)
{
    return sha256(QByteArrayView(label), identity.toString(QUuid::WithoutBraces).toLower().toLatin1());
}

} // namespace

// The columns a reading's seal covers, in the order they enter its canonical form. ReadingForm
// expects them right after ID, in this order, as SealedReadingSelect asks for them.
std::span<const char* const> SealedReadingColumns()
{
    static constexpr const char* columns[] = {"AddTime",   "Line0Data", "Line1Data", "Line2Data", "Line3Data",
                                              "Line4Data", "Line5Data", "Line6Data", "Line7Data", "Line8Data",
                                              "Line9Data", "UserVar1",  "UserVar2",  "UserVar3",  "UserVar4",
                                              "UserVar5",  "remark",    "Product",   "Net",       "Zone"};
    return columns;
}

// From this index on, an empty value is left out of the form like NULL. A row given these columns
// as '' by an upgrade seals as it did before they existed.
size_t FirstAddedSealedColumn()
{
    return 17; // Product
}

// Reserves once for the whole form (24 bytes per field cover the length's digits and the three
// separators), then appends each non-null field; a null field is absent, not empty.
QByteArray CanonicalForm(const SealFields& fields)
{
    QByteArray form;
    qsizetype size = 0;
    for (const SSealField& f : fields)
        size += f.name.size() + f.value.size() + 24;
    form.reserve(size);
    for (const SSealField& f : fields)
        if (!f.null)
            AppendCanonicalField(form, f.name, f.value);
    return form;
}

// Appends name=length:value and a newline; name Net with value 12.5 gives "Net=4:12.5\n". The
// decimal length lets a value hold any bytes, ':' and newlines included, and still be parsed back.
void AppendCanonicalField(QByteArray& form, QByteArrayView name, QByteArrayView value)
{
    char length[24];
    const auto end = std::to_chars(length, length + sizeof length, value.size()).ptr;
    const qsizetype digits = end - length;
    // One growth and plain copies: a million readings are formed for a check.
    const qsizetype at = form.size();
    form.resize(at + name.size() + digits + value.size() + 3);
    char* out = form.data() + at;
    out = std::copy_n(name.data(), name.size(), out);
    *out++ = '=';
    out = std::copy_n(length, digits, out);
    *out++ = ':';
    out = std::copy_n(value.data(), value.size(), out);
    *out = '\n';
}

// Reads back what AppendCanonicalField writes. The name ends at the first '=' and the value is
// taken by its length, so only a value may hold '='. An empty form gives no fields and true.
bool ParseCanonicalForm(QByteArrayView form, SealFields* fields)
{
    fields->clear();
    qsizetype at = 0;
    while (at < form.size()) {
        const qsizetype equals = form.indexOf('=', at);
        if (equals < 0)
            return false;
        const qsizetype colon = form.indexOf(':', equals);
        if (colon < 0)
            return false;
        bool ok = false;
        const qint64 length = form.sliced(equals + 1, colon - equals - 1).toLongLong(&ok);
        // Fails on a length that is not a non-negative number, runs past the end, or is not
        // followed by the newline, so a form cut short or a miscounted value is rejected.
        if (!ok || length < 0 || colon + 1 + length + 1 > form.size() || form.at(colon + 1 + length) != '\n')
            return false;
        fields->push_back({form.sliced(at, equals - at).toByteArray(),
                           form.sliced(colon + 1, length).toByteArray(), false});
        at = colon + 1 + length + 1;
    }
    return true;
}

// Each seal is the digest of the previous seal followed by the reading's form. A changed or
// removed reading therefore breaks the match of every later stored seal when the chain is
// recomputed.
QByteArray NextSeal(const QByteArray& previous, const QByteArray& canonical)
{
    return sha256(previous, canonical);
}

// Fetches the digest and one context once, for sealing many readings in a row; when libcrypto is
// unusable, next falls back to NextSeal.
CSealHasher::CSealHasher()
{
    if (libcryptoUsable()) {
        m_md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        m_context = EVP_MD_CTX_new();
    }
}

CSealHasher::~CSealHasher()
{
    EVP_MD_CTX_free(m_context);
    EVP_MD_free(m_md);
}

// The same digest as NextSeal, reusing the one context, which EVP_DigestInit_ex resets for each
// call; empty on failure.
QByteArray CSealHasher::next(const QByteArray& previous, const QByteArray& canonical)
{
    if (!m_md || !m_context)
        return NextSeal(previous, canonical);
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int size = 0;
    const bool ok =
        EVP_DigestInit_ex(m_context, m_md, nullptr) == 1 &&
        EVP_DigestUpdate(m_context, previous.data(), static_cast<size_t>(previous.size())) == 1 &&
        EVP_DigestUpdate(m_context, canonical.data(), static_cast<size_t>(canonical.size())) == 1 &&
        EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char*>(digest.data()), &size) == 1;
    return ok && size == 32 ? digest : QByteArray();
}

// Decodes a stored 64-digit hex seal by hand, the usual case when a file is checked. Any other
// length, or a non-hex digit, goes to QByteArray::fromHex, which skips what it cannot read.
QByteArray SealFromHex(QByteArrayView hex)
{
    const auto nibble = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray bytes(32, Qt::Uninitialized);
    if (hex.size() == 64) {
        for (int i = 0; i < 32; ++i) {
            const int high = nibble(hex[2 * i]);
            const int low = nibble(hex[2 * i + 1]);
            if (high < 0 || low < 0)
                return QByteArray::fromHex(hex.toByteArray()); // its lenient reading
            bytes[i] = static_cast<char>(high << 4 | low);
        }
        return bytes;
    }
    return QByteArray::fromHex(hex.toByteArray());
}

QByteArray ReadingChainStart(const QUuid& identity)
{
    return chainStart("Tarelog readings\n", identity);
}

// The audit chain's seed: the same identity as the readings' chain under another label.
QByteArray AuditChainStart(const QUuid& identity)
{
    return chainStart("Tarelog audit\n", identity);
}

// Holds at most one row, since Slot is held to 1: the last sealed reading's ID and seal and the
// last audit entry's, from which the next seal of each chain is made.
int CreateSealTable(CDbConnection* db)
{
    return DbExec(QStringLiteral("CREATE TABLE IF NOT EXISTS SealChain("
                                 "Slot INTEGER PRIMARY KEY CHECK (Slot = 1),"
                                 "ReadingID INTEGER NOT NULL,ReadingSeal TEXT NOT NULL,"
                                 "AuditID INTEGER NOT NULL,AuditSeal TEXT NOT NULL)"),
                  db);
}

// Returns 0 with *exists false when the table has no row. IsSealed and SealOlderReadings take that
// for a file never sealed.
int ReadSealHead(CDbConnection* db, SSealHead* head, bool* exists)
{
    *exists = false;
    CDbQuery q(db, "select ReadingID,ReadingSeal,AuditID,AuditSeal from SealChain where Slot=1");
    const int rc = q.step();
    if (rc == kDbDone)
        return 0;
    if (rc != kDbRow)
        return rc;
    head->readingId = q.integer(0);
    head->readingSeal = SealFromHex(q.bytes(1));
    head->auditId = q.integer(2);
    head->auditSeal = SealFromHex(q.bytes(3));
    *exists = true;
    return 0;
}

// Insert or replace keeps the single row. Seals are written as lowercase hex, which SealFromHex
// reads back.
int WriteSealHead(CDbConnection* db, const SSealHead& head)
{
    CDbQuery q(db, "insert or replace into SealChain(Slot,ReadingID,ReadingSeal,AuditID,AuditSeal) "
                   "values(1,?,?,?,?)");
    q.bindInt(1, head.readingId);
    q.bindText(2, head.readingSeal.toHex());
    q.bindInt(3, head.auditId);
    q.bindText(4, head.auditSeal.toHex());
    return q.run();
}

// Builds the form from a query whose column first is ID, followed by the columns of
// SealedReadingColumns. NULL columns are left out, and so are empty ones from Product on.
void ReadingForm(const CDbQuery& query, int first, QByteArray* form)
{
    const std::span<const char* const> columns = SealedReadingColumns();
    form->resize(0);
    if (!query.isNull(first))
        AppendCanonicalField(*form, "ID", query.bytes(first));
    const size_t added = FirstAddedSealedColumn();
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = first + 1 + static_cast<int>(i);
        if (query.isNull(c) || (i >= added && query.bytes(c).isEmpty()))
            continue;
        AppendCanonicalField(*form, columns[i], query.bytes(c));
    }
}

// Gives "select ID,AddTime,…,Zone" without a from clause, in the order ReadingForm reads.
QByteArray SealedReadingSelect()
{
    QByteArray sql("select ID");
    for (const char* c : SealedReadingColumns()) {
        sql += ',';
        sql += c;
    }
    return sql;
}

// Extends the readings' chain by one row. The row is formed as read back from the file rather than
// as given, so a later check forms it the same way. The audit half of the head is kept unchanged.
// The head must exist; InsertReading seals the older readings first when it is missing.
int SealNewReading(CDbConnection* db, qint64 id)
{
    SSealHead head;
    bool exists = false;
    if (const int rc = ReadSealHead(db, &head, &exists); rc != 0)
        return rc;
    if (!exists)
        return kSqliteMisuse; // the file's older readings are sealed first
    CDbQuery read(db, (SealedReadingSelect() + " from SaveData where ID=?").constData());
    read.bindInt(1, id);
    const int rc = read.step();
    // A missing row is an error here, not an empty result.
    if (rc != kDbRow)
        return rc == kDbDone ? kSqliteError : rc;
    QByteArray form;
    ReadingForm(read, 0, &form);
    const QByteArray seal = NextSeal(head.readingSeal, form);
    read.reset();
    CDbQuery write(db, "update SaveData set Seal=? where ID=?");
    write.bindText(1, seal.toHex());
    write.bindInt(2, id);
    if (const int w = write.run(); w != 0)
        return w;
    head.readingId = id;
    head.readingSeal = seal;
    return WriteSealHead(db, head);
}

// Seals every reading of a file that has no head yet, in ID order from ReadingChainStart, in one
// write transaction. It then writes the head, with the audit chain at its start, and logs the
// count. Returns 0 and does nothing when a head exists, so a repeated call is harmless. progress
// gets (done, total) before the first slice and after each one.
int SealOlderReadings(CDbConnection* db, const SealProgress& progress, qint64* sealed)
{
    if (sealed)
        *sealed = 0;
    if (!db)
        return kSqliteMisuse;
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return transaction.beginResult();
    SSealHead head;
    bool exists = false;
    if (const int rc = ReadSealHead(db, &head, &exists); rc != 0 || exists)
        return rc;
    int rc = 0;
    const QUuid identity = FileIdentity(db, &rc);
    // No chain can start without the file's identity; a null identity with no error code counts as
    // corruption.
    if (identity.isNull())
        return rc != 0 ? rc : kSqliteCorrupt;

    qint64 total = 0;
    {
        CDbQuery count(db, "select count(*) from SaveData");
        if (count.step() != kDbRow)
            return count.prepareResult() != 0 ? count.prepareResult() : kSqliteError;
        total = count.integer(0);
    }
    QByteArray previous = ReadingChainStart(identity);
    // Pages by ID > last with a limit rather than an offset, so each slice starts where the last
    // stopped without rereading rows.
    CDbQuery read(db, (SealedReadingSelect() + " from SaveData where ID>? order by ID limit ?").constData());
    CDbQuery write(db, "update SaveData set Seal=? where ID=?");
    if (read.prepareResult() != 0)
        return read.prepareResult();
    qint64 done = 0;
    qint64 last = 0;
    std::vector<std::pair<qint64, QByteArray>> slice;
    QByteArray form;
    CSealHasher hasher;
    slice.reserve(kSealSlice);
    if (progress)
        progress(0, total);
    for (;;) {
        // A slice is read whole before it is written: the statement that reads
        // never sees the rows change under it.
        slice.clear();
        read.bindInt(1, last);
        read.bindInt(2, kSealSlice);
        int step;
        while ((step = read.step()) == kDbRow) {
            const qint64 id = read.integer(0);
            ReadingForm(read, 0, &form);
            previous = hasher.next(previous, form);
            slice.emplace_back(id, previous.toHex());
            last = id;
        }
        read.reset();
        if (step != kDbDone)
            return step;
        for (const auto& [id, seal] : slice) {
            write.bindText(1, seal);
            write.bindInt(2, id);
            if (const int w = write.run(); w != 0)
                return w;
        }
        done += static_cast<qint64>(slice.size());
        if (progress)
            progress(done, total);
        // A short slice is the last. With 20000 rows, slices of 10000, 10000 and 0 are read, and
        // the empty one ends the loop.
        if (slice.size() < static_cast<size_t>(kSealSlice))
            break;
    }
    // With no readings, last stays 0 and the head holds the bare chain start, which the first
    // reading is sealed from.
    head.readingId = last;
    head.readingSeal = previous;
    head.auditId = 0;
    head.auditSeal = AuditChainStart(identity);
    if (const int w = WriteSealHead(db, head); w != 0)
        return w;
    // An audit entry is written only when something was sealed; its new value is the count.
    if (done > 0) {
        SAuditRecord record;
        record.action = kAuditSealed;
        record.readingId = last;
        record.newValue = QByteArray::number(done);
        record.actor = CurrentUser();
        if (const int w = AppendAuditEntry(db, record); w != 0)
            return w;
    }
    if (const int c = transaction.commit(); c != 0)
        return c;
    // *sealed is set only after the commit, so a failure reports 0.
    if (sealed)
        *sealed = done;
    return 0;
}

// Any read failure counts as not sealed. InsertReading then calls SealOlderReadings, which returns
// the error, or 0 if a head exists after all.
bool IsSealed(CDbConnection* db)
{
    SSealHead head;
    bool exists = false;
    return ReadSealHead(db, &head, &exists) == 0 && exists;
}

// The stored hex seal as text; empty for a missing row, a NULL seal or a failed step.
QString SelectReadingSeal(CDbConnection* db, qint64 id)
{
    CDbQuery q(db, "select Seal from SaveData where ID=?");
    q.bindInt(1, id);
    if (q.step() != kDbRow || q.isNull(0))
        return {};
    return QString::fromLatin1(q.bytes(0));
}

// Visits every row in ID order, deleted ones included, with its form, stored seal and deleted
// mark, for recomputing the chain. One SRawReading is reused for each row. Returns 0 when visit
// stops early.
int ForEachRawReading(CDbConnection* db, const std::function<bool(const SRawReading&)>& visit)
{
    const int count = static_cast<int>(SealedReadingColumns().size());
    CDbQuery q(db, SealedReadingSelect() + ",Seal,Deleted from SaveData order by ID");
    SRawReading row;
    int rc;
    while ((rc = q.step()) == kDbRow) {
        row.id = q.integer(0);
        ReadingForm(q, 0, &row.canonical);
        // The seal is at count + 1 because ID takes column 0 and the sealed columns take 1 to
        // count; a NULL seal gives an empty array.
        row.seal = q.isNull(count + 1) ? QByteArray() : q.bytes(count + 1).toByteArray();
        row.deleted = !q.isNull(count + 2);
        if (!visit(row))
            return 0;
    }
    return rc == kDbDone ? 0 : rc;
}

// Counts all rows, deleted ones included; 0 also when the query fails.
qint64 CountReadings(CDbConnection* db)
{
    CDbQuery q(db, "select count(*) from SaveData");
    return q.step() == kDbRow ? q.integer(0) : 0;
}
