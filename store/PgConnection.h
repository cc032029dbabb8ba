// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;

// How a statement or a connection attempt on the server failed.
enum class EPgFailure
{
    None,
    Passing, // the network, a server that is down or restarting, a lock: trying later may succeed
    Refused, // the server says no for good (a permission, the schema, a password): trying again soon will not
             // help
    Stopped  // the caller asked to stop; the connection has been closed
};

struct SPgError
{
    EPgFailure kind = EPgFailure::None;
    QString message;     // the server's or libpq's text, on one line
    QByteArray sqlState; // five characters when the server gave one

    bool failed() const { return kind != EPgFailure::None; }
};

// Asked every few tens of milliseconds while a connection attempt or a statement
// waits for the server; true ends the wait and closes the connection.
using PgStopCheck = std::function<bool()>;
// Statement parameters as UTF-8 text. Every value from outside the program is
// bound ($1, $2, ...), never spliced into the statement text.
using PgParams = std::vector<QByteArray>;

// One connection to a PostgreSQL server. Closes itself.
class CPgConnection
{
public:
    explicit CPgConnection(pg_conn* handle);
    ~CPgConnection();
    CPgConnection(const CPgConnection&) = delete;
    CPgConnection& operator=(const CPgConnection&) = delete;

    pg_conn* handle() const { return m_handle; }
    // Open and not known to be lost.
    bool isOpen() const;
    void close();

    // "15.20"
    QString serverVersion() const;
    // How the server's database stores text: "UTF8", "LATIN1", "SQL_ASCII", ...
    QString serverEncoding() const;
    // The connection's socket, -1 when closed. It turns readable while the
    // connection is idle only when the server speaks unasked (it is shutting
    // down) or the connection drops: checkAlive() then tells which.
    int socket() const;
    // Reads what the server sent unasked; false (and closed) when the connection has gone.
    bool checkAlive();

private:
    pg_conn* m_handle;
};

using PgConnection = std::unique_ptr<CPgConnection>;

// Why a connection string cannot be used, or empty when it can. A password in
// it is refused: the settings file is no place for one, libpq's own means
// (~/.pgpass, PGPASSWORD, a service file) provide it. The text never repeats
// any part of the string.
QString PgConnInfoProblem(const QString& conninfo);

// A message of libpq as one line that reads as sentences: its lines ("...failed:
// Connection refused", "Is the server running on that host...?") joined with
// a full stop where a line ends without one, its tabs and runs of spaces made one.
QString PgMessageText(const char* message);

// Opens a connection (a libpq connection string or a postgresql:// URL; every
// libpq option, sslmode included, passes through). Text travels as UTF-8.
// Waits at most timeout, or until stop says so. Null on failure, with error set.
inline constexpr std::chrono::milliseconds kPgConnectTimeout{10000};
PgConnection PgConnect(const QString& conninfo, SPgError* error, const PgStopCheck& stop = {},
                       std::chrono::milliseconds timeout = kPgConnectTimeout);

// Runs one statement; its rows (texts, NULL as empty) go to rows when given,
// the number of rows it changed to affected. False with error set on failure;
// a lost connection is closed.
bool PgExec(CPgConnection* conn, const QByteArray& sql, const PgParams& params, SPgError* error,
            const PgStopCheck& stop = {}, CCellTable* rows = nullptr, qint64* affected = nullptr);

// Streams a query's rows as they arrive, one by one, for results too large to
// hold twice. row returning false stops the query (and closes the connection,
// as stop does).
bool PgForEachRow(CPgConnection* conn, const QByteArray& sql, const PgParams& params, const DbRowVisitor& row,
                  SPgError* error, const PgStopCheck& stop = {});
