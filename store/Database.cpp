// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Database.h"

#include "store/TextCodec.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/vfs.h>

namespace {

// How long a statement waits for another connection's lock before failing with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 2000;

// RAII for a prepared statement.
class CStatement
{
public:
    // The prepare result is kept, not thrown; callers check prepareResult() before use, and
    // finalizing a null statement does nothing.
    CStatement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, nullptr);
    }
    ~CStatement() { sqlite3_finalize(m_stmt); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    int prepareResult() const { return m_rc; }
    sqlite3_stmt* get() const { return m_stmt; }

    int bind(const DbParams& params)
    {
        // Parameters are bound as text to ?1, ?2 and so on; SQLITE_TRANSIENT makes SQLite copy the
        // bytes, since value dies at the end of each pass.
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray value = params.at(i).toUtf8();
            // An empty value is stored as empty text, never NULL.
            const int rc = sqlite3_bind_text(m_stmt, i + 1, value.constData() ? value.constData() : "",
                                             static_cast<int>(value.size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK)
                return rc;
        }
        return SQLITE_OK;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// A column value as UTF-8. Valid UTF-8 passes through untouched; anything else
// was written in the code page of its day and is converted.
QByteArrayView columnUtf8(sqlite3_stmt* stmt, int column, int legacyCodePage, QByteArray& scratch)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    // A NULL column gives an empty view, which the row visitor cannot tell from empty text.
    if (!text)
        return QByteArrayView("", 0);
    if (CTextCodec::isValidUtf8(text, size))
        return QByteArrayView(text, size);
    // The converted text lives in the caller's scratch, so the view stays valid until that scratch
    // is next written.
    scratch = CTextCodec::decode(legacyCodePage, text, size).toUtf8();
    return QByteArrayView(scratch);
}

// Write-ahead logging needs memory shared between the processes that open the
// file, which only works on one host: not on a network filesystem.
bool onNetworkFilesystem(const QString& folder)
{
    struct statfs info
    {
    };
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // AFS
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x65735546UL: // FUSE (sshfs and the like)
        return true;
    default:
        return false;
    }
}

// Readers never hold up the insert of a weighing, and every committed reading
// survives a power cut. Where the log cannot be set (a network filesystem, a
// folder we may not write to, a read-only or damaged file) the rollback
// journal stays; a failure here is not the caller's concern.
void setJournal(sqlite3* handle, const QString& fileName)
{
    // FULL makes each commit sync to disk; it is set before the journal mode and kept when WAL is
    // not used.
    sqlite3_exec(handle, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isWritable() || onNetworkFilesystem(folder))
        return;
    sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

} // namespace

CDbConnection::CDbConnection(sqlite3* handle, int legacyCodePage)
    : m_handle(handle)
    , m_legacyCodePage(legacyCodePage)
{
}

CDbConnection::~CDbConnection()
{
    // sqlite3_close_v2 defers the close until any unfinished statements are finalized.
    sqlite3_close_v2(m_handle);
}

void CDbConnection::setStopCheck(std::function<bool()> shouldStop)
{
    m_shouldStop = std::move(shouldStop);
    // An empty function removes the handler, so long statements run uninterrupted.
    if (!m_shouldStop) {
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
        return;
    }
    // SQLite calls the handler about every 1000 virtual machine instructions; a nonzero return
    // interrupts the running statement with SQLITE_INTERRUPT. The handler holds this, so the
    // connection must stay at its address while it is set.
    sqlite3_progress_handler(
        m_handle, 1000, [](void* self) { return static_cast<CDbConnection*>(self)->m_shouldStop() ? 1 : 0; },
        this);
}

void CCellTable::clear()
{
    m_pool.clear();
    m_ends.clear();
    m_columns = 0;
}

int CCellTable::rowCount() const
{
    // No columns or no cells means no rows.
    if (m_columns <= 0 || m_ends.empty())
        return 0;
    // m_ends has one end per cell, the header row included; with 3 columns and 9 ends that is 3
    // rows, 2 of them data.
    return static_cast<int>(m_ends.size() / static_cast<size_t>(m_columns)) - 1;
}

QByteArrayView CCellTable::utf8At(qsizetype index) const
{
    // An index outside the cells gives an empty view.
    if (index < 0 || index >= size())
        return {};
    // m_ends holds cumulative end offsets into m_pool: with ends 3,3,8, cell 1 is empty and cell 2
    // spans bytes 3 to 8.
    const quint64 begin = index == 0 ? 0 : m_ends[static_cast<size_t>(index) - 1];
    const quint64 end = m_ends[static_cast<size_t>(index)];
    return QByteArrayView(m_pool.constData() + begin, static_cast<qsizetype>(end - begin));
}

QString CCellTable::at(qsizetype index) const
{
    return QString::fromUtf8(utf8At(index));
}

QStringList CCellTable::toStringList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}

void CCellTable::append(const char* utf8, qsizetype size)
{
    // Cells lie back to back without separators; only m_ends marks where each ends.
    m_pool.append(utf8, size);
    m_ends.push_back(static_cast<quint64>(m_pool.size()));
}

void CCellTable::append(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    append(bytes.constData(), bytes.size());
}

void CCellTable::reserve(qsizetype cells, qsizetype bytes)
{
    m_ends.reserve(static_cast<size_t>(cells));
    m_pool.reserve(bytes);
}

DbConnection DbOpen(const QString& fileName, int legacyCodePage)
{
    sqlite3* handle = nullptr;
    const QByteArray name = fileName.toUtf8();
    // A connection is used by one thread at a time (handed over whole, never
    // shared), so the engine's per-call lock on it is not needed: without it a
    // search of a million rows takes a third less time.
    const int rc = sqlite3_open_v2(name.constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 usually returns a handle even on failure, and it must still be closed.
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    setJournal(handle, fileName);
    auto db = std::make_unique<CDbConnection>(handle, legacyCodePage);
    // Registers the one-argument SQL function named by kTextFunction, with the connection as user
    // data; the connection owns and closes the handle, so the pointer is valid whenever the
    // function runs.
    sqlite3_create_function_v2(
        handle, kTextFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, db.get(),
        [](sqlite3_context* context, int, sqlite3_value** args) {
            // NULL stays NULL and valid UTF-8 is returned unchanged; other text is decoded through
            // the connection's code page.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
            const int size = sqlite3_value_bytes(args[0]);
            if (!text) {
                sqlite3_result_null(context);
            } else if (CTextCodec::isValidUtf8(text, size)) {
                sqlite3_result_value(context, args[0]);
            } else {
                const auto* db = static_cast<CDbConnection*>(sqlite3_user_data(context));
                const QByteArray utf8 = CTextCodec::decode(db->legacyCodePage(), text, size).toUtf8();
                // SQLITE_TRANSIENT copies the result, as utf8 is freed when the lambda returns.
                sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()),
                                    SQLITE_TRANSIENT);
            }
        },
        nullptr, nullptr, nullptr);
    return db;
}

int DbExec(const QString& statement, CDbConnection* db, const DbParams& params)
{
    if (!db)
        return SQLITE_MISUSE;
    CStatement stmt(db->handle(), statement);
    if (stmt.prepareResult() != SQLITE_OK)
        return stmt.prepareResult();
    if (const int rc = stmt.bind(params); rc != SQLITE_OK)
        return rc;
    int rc;
    // Any rows the statement returns are stepped through and dropped; only the final code matters.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int DbForEachRow(CDbConnection* db, const QString& statement, const DbParams& params,
                 const DbRowVisitor& visit, QStringList* columnNames, quint64 wanted)
{
    if (!db)
        return SQLITE_MISUSE;
    CStatement stmt(db->handle(), statement);
    if (stmt.prepareResult() != SQLITE_OK)
        return stmt.prepareResult();
    if (const int rc = stmt.bind(params); rc != SQLITE_OK)
        return rc;
    const int columns = sqlite3_column_count(stmt.get());
    if (columnNames) {
        columnNames->clear();
        for (int c = 0; c < columns; ++c)
            columnNames->append(QString::fromUtf8(sqlite3_column_name(stmt.get(), c)));
    }
    // Views per column, rewritten each row; they point into the statement's row or into scratch,
    // so the visitor must copy anything it keeps.
    std::vector<QByteArrayView> row(static_cast<size_t>(columns));
    std::vector<QByteArray> scratch(static_cast<size_t>(columns));
    std::vector<int> read;
    // wanted is a bitmask of the columns to convert: 0b101 reads columns 0 and 2 and leaves 1 an
    // empty view; columns from 64 on cannot be masked and are always read.
    for (int c = 0; c < columns; ++c)
        if (c >= 64 || (wanted >> c) & 1u)
            read.push_back(c);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        for (const int c : read)
            row[static_cast<size_t>(c)] =
                columnUtf8(stmt.get(), c, db->legacyCodePage(), scratch[static_cast<size_t>(c)]);
        // A visitor returning false stops early, which still counts as success.
        if (!visit(row))
            return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int DbGetTable(CDbConnection* db, const QString& statement, CCellTable& cells, int* rowCount,
               int* columnCount, const DbParams& params)
{
    cells.clear();
    QStringList names;
    int rows = 0;
    // Writes the names once as the first row; called for the first row and again after the loop,
    // so an empty result still gets its header.
    auto header = [&] {
        // The row of column names goes first; DbForEachRow knows it before the first row.
        if (cells.size() == 0) {
            cells.setColumnCount(static_cast<int>(names.size()));
            for (const QString& name : names)
                cells.append(name);
        }
    };
    const int rc = DbForEachRow(
        db, statement, params,
        [&](const std::vector<QByteArrayView>& row) {
            header();
            for (const QByteArrayView& v : row)
                cells.append(v.data(), v.size());
            ++rows;
            return true;
        },
        &names);
    if (rc != SQLITE_OK) {
        // On failure the table is emptied rather than left with a partial result.
        cells.clear();
        return rc;
    }
    header();
    if (rowCount)
        *rowCount = rows;
    if (columnCount)
        *columnCount = static_cast<int>(names.size());
    return SQLITE_OK;
}

bool DbIsWritable(CDbConnection* db, const QString& fileName)
{
    // The connection itself reports read-only for a file opened read-only or one SQLite could only
    // open for reading.
    if (!db || sqlite3_db_readonly(db->handle(), "main") != 0)
        return false;
    // access(), unlike the permission bits, also knows a read-only mount.
    return QFileInfo(QFileInfo(fileName).absolutePath()).isWritable();
}

qint64 DbLastInsertId(CDbConnection* db)
{
    return db ? sqlite3_last_insert_rowid(db->handle()) : 0;
}

bool DbIsPassingFailure(int rc)
{
    // Masking with 0xFF reduces an extended result code to its primary code, so
    // SQLITE_IOERR_WRITE, say, counts as SQLITE_IOERR.
    switch (rc & 0xFF) {
    // True for the lock, full-disk, I/O, memory, protocol and open failures listed; every other
    // code, 0 included, gives false.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
    case SQLITE_CANTOPEN:
        return true;
    default:
        return false;
    }
}

QString DbLastError(CDbConnection* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db->handle())) : QString();
}

bool DbIsWal(CDbConnection* db)
{
    if (!db)
        return false;
    CStatement stmt(db->handle(), QStringLiteral("PRAGMA journal_mode"));
    if (stmt.prepareResult() != SQLITE_OK || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return false;
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    // Compared without regard to case.
    return mode && sqlite3_stricmp(mode, "wal") == 0;
}

void DbCheckpoint(CDbConnection* db)
{
    if (db && DbIsWal(db))
        sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void DbClose(DbConnection& db)
{
    // Destroying the connection closes its handle.
    db.reset();
}

DbConnection DbOpenReadOnly(const QString& fileName, int legacyCodePage)
{
    // A missing path or a directory gives no connection without asking SQLite.
    if (!QFileInfo(fileName).isFile())
        return nullptr;
    sqlite3* handle = nullptr;
    const QByteArray name = fileName.toUtf8();
    const int rc =
        sqlite3_open_v2(name.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    return std::make_unique<CDbConnection>(handle, legacyCodePage);
}

bool DbInTransaction(CDbConnection* db)
{
    // Autocommit off means a transaction is open on this connection.
    return db && sqlite3_get_autocommit(db->handle()) == 0;
}

CDbWriteTransaction::CDbWriteTransaction(CDbConnection* db)
    : m_db(db)
    , m_own(!DbInTransaction(db))
{
    if (!db)
        m_rc = SQLITE_MISUSE;
    else if (m_own)
        m_rc = DbExec(QStringLiteral("BEGIN IMMEDIATE"), db);
}

CDbWriteTransaction::~CDbWriteTransaction()
{
    // Rolls back only a transaction this object began successfully and did not commit.
    if (m_own && m_rc == SQLITE_OK && !m_done)
        DbExec(QStringLiteral("ROLLBACK"), m_db);
}

int CDbWriteTransaction::commit()
{
    // Set first, so after a failed commit the destructor does not roll back a second time.
    m_done = true;
    // A joined transaction returns 0 and leaves the commit to whoever began it.
    if (!m_own)
        return SQLITE_OK;
    const int rc = DbExec(QStringLiteral("COMMIT"), m_db);
    if (rc != SQLITE_OK)
        DbExec(QStringLiteral("ROLLBACK"), m_db);
    return rc;
}

CDbQuery::CDbQuery(CDbConnection* db, const char* sql)
{
    if (!db) {
        m_rc = SQLITE_MISUSE;
        return;
    }
    // -1 lets SQLite read sql up to its terminating zero; a failed prepare leaves m_stmt null and
    // its code in m_rc.
    m_rc = sqlite3_prepare_v2(db->handle(), sql, -1, &m_stmt, nullptr);
}

CDbQuery::~CDbQuery()
{
    sqlite3_finalize(m_stmt);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the result of toUtf8() may
// be passed.
void CDbQuery::bindText(int index, QByteArrayView bytes)
{
    // Never NULL: an empty value is empty text.
    sqlite3_bind_text(m_stmt, index, bytes.data() ? bytes.data() : "", static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
}

void CDbQuery::bindInt(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void CDbQuery::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

int CDbQuery::step()
{
    // After a failed prepare every step returns that code.
    if (m_rc != SQLITE_OK)
        return m_rc;
    return sqlite3_step(m_stmt);
}

int CDbQuery::run()
{
    if (m_rc != SQLITE_OK)
        return m_rc;
    // Resets before and after so run() can be called again with new bindings; bindings survive a
    // reset.
    sqlite3_reset(m_stmt);
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    const int result = rc == SQLITE_DONE ? SQLITE_OK : rc;
    sqlite3_reset(m_stmt);
    return result;
}

void CDbQuery::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

QByteArrayView CDbQuery::bytes(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // The view points into the current row and is valid only until the next step or reset; a NULL
    // column gives an empty view.
    return text ? QByteArrayView(text, size) : QByteArrayView("", 0);
}

bool CDbQuery::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 CDbQuery::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int CDbQuery::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}
