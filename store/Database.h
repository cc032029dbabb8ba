// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The SQL function every connection knows that gives a stored text as UTF-8:
// unchanged when it is UTF-8, converted from the connection's legacy code page
// when it comes from a file of the code-page era.
inline constexpr char kTextFunction[] = "tarelog_text";

// One connection to the readings database. Closes itself.
class CDbConnection
{
public:
    CDbConnection(sqlite3* handle, int legacyCodePage);
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    sqlite3* handle() const { return m_handle; }
    // Text the program stores is UTF-8. A value that is not valid UTF-8 comes
    // from a file of the code-page era and is read with this code page.
    int legacyCodePage() const { return m_legacyCodePage; }
    void setLegacyCodePage(int codePage) { m_legacyCodePage = codePage; }

    // While set, a statement running on this connection asks shouldStop every
    // thousand steps of the engine and ends with SQLITE_INTERRUPT when it says so.
    void setStopCheck(std::function<bool()> shouldStop);

private:
    sqlite3* m_handle;
    int m_legacyCodePage;
    std::function<bool()> m_shouldStop;
};

using DbConnection = std::unique_ptr<CDbConnection>;

// A query's whole result as texts: first the row of column names, then every
// result row. Cell (r, c) of result row r is at index (r + 1) * columnCount + c.
// Kept as one UTF-8 pool with end offsets, so a million rows stay compact.
class CCellTable
{
public:
    void clear();
    void setColumnCount(int columns) { m_columns = columns; }
    int columnCount() const { return m_columns; }
    // Result rows, not counting the row of column names.
    int rowCount() const;
    qsizetype size() const { return static_cast<qsizetype>(m_ends.size()); }

    QString at(qsizetype index) const;
    QString cell(int row, int column) const
    {
        return at(static_cast<qsizetype>(row + 1) * m_columns + column);
    }
    QByteArrayView utf8At(qsizetype index) const;
    QStringList toStringList() const;

    void append(const char* utf8, qsizetype size);
    void append(const QString& text);
    void reserve(qsizetype cells, qsizetype bytes);

private:
    QByteArray m_pool;
    std::vector<quint64> m_ends;
    int m_columns = 0;
};

// Statement parameters: every value from outside the program is bound, never
// spliced into the statement text.
using DbParams = QStringList;

// Opens fileName (created if missing) with a busy timeout, so that a reading is
// not lost because another connection briefly holds the file. Null on failure.
// A connection may move between threads but is used by one thread at a time.
DbConnection DbOpen(const QString& fileName, int legacyCodePage = 1252);

// Runs one statement that returns no rows. Returns the engine's result code
// (0 = success); an absent connection gives SQLITE_MISUSE.
int DbExec(const QString& statement, CDbConnection* db, const DbParams& params = {});

// Runs a query and appends its column names and rows to cells (emptied first).
// rowCount and columnCount are set on success only; either may be null.
int DbGetTable(CDbConnection* db, const QString& statement, CCellTable& cells, int* rowCount = nullptr,
               int* columnCount = nullptr, const DbParams& params = {});

// Streams a query's rows, for results too large to hold twice. row receives the
// UTF-8 (already repaired for legacy text) cell values of one row; returning false stops.
// Only the columns whose bit is set in wanted (column c: bit c) are read; the
// others come as empty values.
using DbRowVisitor = std::function<bool(const std::vector<QByteArrayView>& row)>;
inline constexpr quint64 kAllColumns = ~quint64(0);
int DbForEachRow(CDbConnection* db, const QString& statement, const DbParams& params, const DbRowVisitor& row,
                 QStringList* columnNames = nullptr, quint64 wanted = kAllColumns);

// Whether new rows can be stored: the file is open for writing and its folder
// takes the journal a write needs. A read-only file still serves its readings.
bool DbIsWritable(CDbConnection* db, const QString& fileName);

// The row ID of the connection's last successful insert.
qint64 DbLastInsertId(CDbConnection* db);

// Whether a statement that failed with rc may succeed when tried again later:
// the file locked by another connection past the busy timeout, a full disk, an
// I/O error. A refusal for good (no such table, a constraint) is not.
bool DbIsPassingFailure(int rc);

// The engine's message for the connection's last failure.
QString DbLastError(CDbConnection* db);

// Whether the file runs with the write-ahead log (readers beside one writer). Without
// it a long read holds the writer off, so long searches read in slices.
bool DbIsWal(CDbConnection* db);
// Moves the write-ahead log into the file and empties it, so the file alone is
// complete; waits (up to the busy timeout) for a writer or a reader to finish.
void DbCheckpoint(CDbConnection* db);
void DbClose(DbConnection& db);

// Opens an existing file for reading only: nothing is created, set or written
// (not even the journal mode). Null when the file is missing or cannot be read.
DbConnection DbOpenReadOnly(const QString& fileName, int legacyCodePage = 1252);

// Whether the connection is inside a transaction it began (BEGIN ... COMMIT).
bool DbInTransaction(CDbConnection* db);

// A write transaction (BEGIN IMMEDIATE) of its own unless the caller runs one
// already; rolled back when it ends without commit(). Work that must be atomic
// with the caller's own (a seal with its row) joins the caller's transaction.
class CDbWriteTransaction
{
public:
    explicit CDbWriteTransaction(CDbConnection* db);
    ~CDbWriteTransaction();
    CDbWriteTransaction(const CDbWriteTransaction&) = delete;
    CDbWriteTransaction& operator=(const CDbWriteTransaction&) = delete;
    int beginResult() const { return m_rc; }
    // 0 when committed (or when the caller's transaction goes on).
    int commit();

private:
    CDbConnection* m_db;
    bool m_own;
    bool m_done = false;
    int m_rc = 0;
};

// The engine's result codes a step gives besides an error.
inline constexpr int kDbRow = 100;  // SQLITE_ROW: a row is ready
inline constexpr int kDbDone = 101; // SQLITE_DONE: the statement has ended

// One prepared statement, run as often as needed, for work that visits many
// rows and for values that must reach the file byte for byte: text is bound and
// read as the bytes the file holds (a value of the code-page era stays in its
// code page), and a NULL stays apart from an empty text. Finalizes itself.
class CDbQuery
{
public:
    CDbQuery(CDbConnection* db, const char* sql);
    CDbQuery(CDbConnection* db, const QByteArray& sql)
        : CDbQuery(db, sql.constData())
    {
    }
    ~CDbQuery();
    CDbQuery(const CDbQuery&) = delete;
    CDbQuery& operator=(const CDbQuery&) = delete;

    // 0 when the statement is ready; otherwise every step fails with this code.
    int prepareResult() const { return m_rc; }
    // Parameters count from 1.
    void bindText(int index, QByteArrayView bytes);
    void bindInt(int index, qint64 value);
    void bindNull(int index);
    // kDbRow, kDbDone or the engine's error code.
    int step();
    // Runs the statement to its end: 0 on success, else the engine's code. Resets it first.
    int run();
    // Makes the statement ready to run again; bound values stay until rebound.
    void reset();

    // The current row's column as stored: numbers in the engine's text form.
    QByteArrayView bytes(int column) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    int columnCount() const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = 0;
};
