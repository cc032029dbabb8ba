// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/PgConnection.h"

#include <QCoreApplication>

#include <libpq-fe.h>

#include <cerrno>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for the server asks whether to stop.
constexpr int kPollMs = 50;

// RAII for a result.
class CPgResult
{
public:
    // Wraps libpq for the program's PostgreSQL work. PgConnect opens a connection without
    // blocking, and PgExec and PgForEachRow send one parameterized statement and read its results
    // through the shared run loop. Every wait on the socket is made of 50 ms polls with the
    // caller's stop check between them, so stop can end a connection attempt or a statement while
    // it waits. A stop, an early end of streamed rows and a lost connection are all handled by
    // closing the connection, so a caller must check isOpen and connect again. Failures are sorted
    // into passing and refused by SQLSTATE class, and CPgResult frees each result when its scope
    // ends.
    explicit CPgResult(PGresult* result)
        : m_result(result)
    {
    }
    ~CPgResult() { PQclear(m_result); }
    CPgResult(const CPgResult&) = delete;
    CPgResult& operator=(const CPgResult&) = delete;

    PGresult* get() const { return m_result; }

private:
    PGresult* m_result;
};

QString oneLine(const char* text)
{
    return PgMessageText(text);
}

} // namespace

// Splits the message at line breaks, collapses the whitespace inside each line, and joins the
// lines with a space. A full stop is added only when the text so far ends without punctuation:
// "could not connect: Connection refused\n\tIs the server running?\n" becomes "could not connect:
// Connection refused. Is the server running?".
QString PgMessageText(const char* message)
{
    QString text;
    for (const QString& part : QString::fromUtf8(message).split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = part.simplified();
        // A line of only spaces or tabs survives the split but is dropped here.
        if (line.isEmpty())
            continue;
        if (!text.isEmpty()) {
            static const QString ends = QStringLiteral(".!?:;,");
            if (!ends.contains(text.back()))
                text += u'.';
            text += u' ';
        }
        text += line;
    }
    return text;
}

namespace {

// A failure the server named: whether waiting can mend it goes by the class of its SQLSTATE.
EPgFailure classify(const QByteArray& sqlState)
{
    static const char* const passing[] = {
        "08", // connection exception
        "40", // transaction rollback: serialization failure, deadlock
        "53", // insufficient resources: disk full, too many connections
        "55", // object not in prerequisite state: a lock not available
        "57", // operator intervention: shutdown, cancel, cannot connect now
        "58", // system error: I/O
        "XX", // internal error
    };
    // A failure without a SQLSTATE comes from libpq rather than the server and is treated as
    // passing.
    if (sqlState.size() < 2)
        return EPgFailure::Passing;
    // Only the two-character class counts: "40P01" is passing and "42P01" is refused.
    for (const char* c : passing)
        if (sqlState.startsWith(c))
            return EPgFailure::Passing;
    return EPgFailure::Refused;
}

void setError(SPgError* error, EPgFailure kind, const QString& message, const QByteArray& sqlState = {})
{
    if (!error)
        return;
    error->kind = kind;
    error->message = message;
    error->sqlState = sqlState;
}

enum class EWait
{
    Ready,
    Stopped,
    TimedOut,
    Failed
};

// The stop check runs before each poll, and an interrupted poll is retried. The deadline is
// checked only after a poll returns without a ready socket, so a wait can overrun it by up to one
// poll. Ready also covers error and hang-up events, which the next libpq call then reports.
EWait waitFor(int fd, short events, const PgStopCheck& stop,
              Clock::time_point deadline = Clock::time_point::max())
{
    // PQsocket gives -1 when the connection has no socket.
    if (fd < 0)
        return EWait::Failed;
    for (;;) {
        if (stop && stop())
            return EWait::Stopped;
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, kPollMs);
        if (rc > 0)
            return EWait::Ready;
        if (rc < 0 && errno != EINTR)
            return EWait::Failed;
        if (Clock::now() >= deadline)
            return EWait::TimedOut;
    }
}

// Installed on each new connection so that server notices are dropped instead of being printed by
// libpq's default notice processor.
void noNotices(void*, const char*) {}

// Sends the statement and hands every result to onResult, waiting for the server
// with stop in mind. In single-row mode each row comes as a result of its own.
bool run(CPgConnection* conn, const QByteArray& sql, const PgParams& params, bool singleRow,
         const std::function<bool(PGresult*)>& onResult, SPgError* error, const PgStopCheck& stop)
{
    if (error)
        *error = SPgError();
    if (!conn || !conn->isOpen()) {
        setError(error, EPgFailure::Passing, QCoreApplication::translate("PgConnection", "not connected"));
        return false;
    }
    PGconn* c = conn->handle();
    // The pointers stay valid because params outlives this call. Null types, lengths and formats
    // send every value as text and let the server infer its type, and the final 0 asks for text
    // results.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const QByteArray& p : params)
        values.push_back(p.constData());
    if (!PQsendQueryParams(c, sql.constData(), static_cast<int>(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 0)) {
        setError(error, EPgFailure::Passing, oneLine(PQerrorMessage(c)));
        if (PQstatus(c) != CONNECTION_OK)
            conn->close();
        return false;
    }
    // libpq accepts single-row mode only right after the send, before the first PQgetResult.
    if (singleRow)
        PQsetSingleRowMode(c);
    // After the first error, ok and wanted stay false, but the loop still drains results up to the
    // null one. The connection then ends idle, and only the first error is reported.
    bool ok = true;
    bool wanted = true;
    for (;;) {
        // PQgetResult would block while libpq is busy, so input is read only once the socket is
        // ready.
        while (PQisBusy(c)) {
            const EWait w = waitFor(PQsocket(c), POLLIN, stop);
            if (w == EWait::Stopped) {
                // Closing is the one way out that never waits on the server; it
                // rolls back whatever the statement did.
                conn->close();
                setError(error, EPgFailure::Stopped, QStringLiteral("stopped"));
                return false;
            }
            if (w == EWait::Failed || !PQconsumeInput(c)) {
                const QString message = oneLine(PQerrorMessage(c));
                conn->close();
                setError(error, EPgFailure::Passing, message);
                return false;
            }
        }
        PGresult* r = PQgetResult(c);
        if (!r)
            break;
        CPgResult result(r);
        switch (PQresultStatus(r)) {
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
        case PGRES_SINGLE_TUPLE:
            // Closing throws away the rows still to come instead of reading them all. The call
            // still counts as a success, but the caller must reconnect before its next statement.
            if (wanted && ok && !onResult(r)) {
                // The caller has what it needs; the rest of a long result is not read.
                conn->close();
                return true;
            }
            break;
        default: {
            if (ok) {
                const QByteArray state(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                // A server error seen after the connection dropped is classed as passing, whatever
                // its SQLSTATE.
                const bool lost = PQstatus(c) != CONNECTION_OK;
                setError(error, lost ? EPgFailure::Passing : classify(state),
                         oneLine(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                                     ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                                     : PQresultErrorMessage(r)),
                         state);
            }
            ok = false;
            wanted = false;
            break;
        }
        }
    }
    // The results may have ended because the connection dropped. That is a passing failure unless
    // an error was already recorded.
    if (PQstatus(c) != CONNECTION_OK) {
        if (ok)
            setError(error, EPgFailure::Passing, oneLine(PQerrorMessage(c)));
        conn->close();
        return false;
    }
    return ok;
}

} // namespace

// Takes ownership of handle, which may be null; PQfinish runs on close or on destruction.
CPgConnection::CPgConnection(pg_conn* handle)
    : m_handle(handle)
{
}

CPgConnection::~CPgConnection()
{
    close();
}

bool CPgConnection::isOpen() const
{
    return m_handle && PQstatus(m_handle) == CONNECTION_OK;
}

void CPgConnection::close()
{
    // The handle is cleared, so calling close again does nothing.
    if (m_handle)
        PQfinish(m_handle);
    m_handle = nullptr;
}

QString CPgConnection::serverVersion() const
{
    if (!m_handle)
        return {};
    const char* version = PQparameterStatus(m_handle, "server_version");
    // Keeps only the first word, so "16.2 (build details)" gives "16.2".
    return version ? QString::fromUtf8(version).section(QLatin1Char(' '), 0, 0) : QString();
}

QString CPgConnection::serverEncoding() const
{
    const char* encoding = m_handle ? PQparameterStatus(m_handle, "server_encoding") : nullptr;
    return encoding ? QString::fromUtf8(encoding) : QString();
}

int CPgConnection::socket() const
{
    return m_handle ? PQsocket(m_handle) : -1;
}

bool CPgConnection::checkAlive()
{
    if (!isOpen())
        return false;
    // PQconsumeInput reads without blocking. A dropped peer shows up as a failure or a bad status,
    // and the connection is then closed.
    if (!PQconsumeInput(m_handle) || PQstatus(m_handle) != CONNECTION_OK) {
        close();
        return false;
    }
    // Notifications read here are freed so they do not pile up in libpq.
    while (PGnotify* n = PQnotifies(m_handle))
        PQfreemem(n);
    return true;
}

QString PgConnInfoProblem(const QString& conninfo)
{
    char* message = nullptr;
    const QByteArray info = conninfo.toUtf8();
    PQconninfoOption* options = PQconninfoParse(info.constData(), &message);
    if (!options) {
        // libpq's message may quote a piece of the string, a password perhaps.
        PQfreemem(message);
        return QCoreApplication::translate(
            "PgConnection", "not a connection string or a postgresql:// URL that libpq can read");
    }
    bool password = false;
    // The option array ends at a null keyword, and only a non-empty password value counts.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            password = true;
    PQconninfoFree(options);
    if (password)
        return QCoreApplication::translate(
            "PgConnection",
            "it holds a password; give the password through ~/.pgpass, PGPASSWORD or a service file "
            "instead");
    return {};
}

PgConnection PgConnect(const QString& conninfo, SPgError* error, const PgStopCheck& stop,
                       std::chrono::milliseconds timeout)
{
    if (error)
        *error = SPgError();
    // A string libpq cannot parse, or one holding a password, is refused before any network step.
    if (const QString problem = PgConnInfoProblem(conninfo); !problem.isEmpty()) {
        setError(error, EPgFailure::Refused, problem);
        return nullptr;
    }
    const QByteArray info = conninfo.toUtf8();
    // Defaults first, the caller's string over them, then what the program relies on:
    // text as UTF-8. The keep-alives find a peer that vanished without a word
    // within about a minute instead of the system's two hours.
    const char* const keywords[] = {"keepalives_idle",           "keepalives_interval",
                                    "keepalives_count",          "tcp_user_timeout",
                                    "fallback_application_name", "dbname",
                                    "client_encoding",           nullptr};
    // The final argument 1 makes libpq expand the dbname entry as a full connection string or URL.
    // Entries after it, client_encoding here, override what that string sets, and
    // fallback_application_name applies only when the string names no application.
    const char* const values[] = {"30", "10", "3", "30000", "tarelog", info.constData(), "UTF8", nullptr};
    // Because the connection object holds the handle, every early return frees it.
    auto conn = std::make_unique<CPgConnection>(PQconnectStartParams(keywords, values, 1));
    PGconn* c = conn->handle();
    if (!c) {
        setError(error, EPgFailure::Passing, QStringLiteral("out of memory"));
        return nullptr;
    }
    auto fail = [&](EPgFailure kind, const QString& message) {
        setError(error, kind, message);
        return nullptr;
    };
    // libpq can report failure at once, before any polling.
    if (PQstatus(c) == CONNECTION_BAD)
        return fail(EPgFailure::Passing, oneLine(PQerrorMessage(c)));
    const Clock::time_point deadline = Clock::now() + timeout;
    // The polling sequence starts as if libpq had asked to write.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    for (;;) {
        if (state == PGRES_POLLING_OK)
            break;
        if (state == PGRES_POLLING_FAILED) {
            // A missing or rejected password will not mend itself; most else (a
            // server that is down or starting) will.
            const bool password = PQconnectionNeedsPassword(c) || PQconnectionUsedPassword(c);
            return fail(password ? EPgFailure::Refused : EPgFailure::Passing, oneLine(PQerrorMessage(c)));
        }
        const EWait w =
            waitFor(PQsocket(c), state == PGRES_POLLING_READING ? POLLIN : POLLOUT, stop, deadline);
        if (w == EWait::Stopped)
            return fail(EPgFailure::Stopped, QStringLiteral("stopped"));
        // The timeout is shown in seconds: 10000 ms reads as "10 s".
        if (w == EWait::TimedOut)
            return fail(EPgFailure::Passing,
                        QCoreApplication::translate("PgConnection", "no answer from the server within %1 s")
                            .arg(timeout.count() / 1000.0));
        if (w == EWait::Failed)
            return fail(EPgFailure::Passing, oneLine(PQerrorMessage(c)));
        state = PQconnectPoll(c);
    }
    PQsetNoticeProcessor(c, &noNotices, nullptr);
    return conn;
}

bool PgExec(CPgConnection* conn, const QByteArray& sql, const PgParams& params, SPgError* error,
            const PgStopCheck& stop, CCellTable* rows, qint64* affected)
{
    // Rows are cleared first, so a failed statement leaves none.
    if (rows)
        rows->clear();
    return run(
        conn, sql, params, false,
        [&](PGresult* r) {
            // PQcmdTuples is empty for commands that report no count, which gives 0.
            if (affected)
                *affected = QByteArray(PQcmdTuples(r)).toLongLong();
            if (!rows || PQresultStatus(r) != PGRES_TUPLES_OK)
                return true;
            const int columns = PQnfields(r);
            const int count = PQntuples(r);
            rows->clear();
            rows->setColumnCount(columns);
            for (int c = 0; c < columns; ++c)
                rows->append(QString::fromUtf8(PQfname(r, c)));
            for (int t = 0; t < count; ++t)
                for (int c = 0; c < columns; ++c)
                    rows->append(PQgetvalue(r, t, c), PQgetlength(r, t, c));
            return true;
        },
        error, stop);
}

bool PgForEachRow(CPgConnection* conn, const QByteArray& sql, const PgParams& params, const DbRowVisitor& row,
                  SPgError* error, const PgStopCheck& stop)
{
    // The views point into the current PGresult, which is freed as soon as row returns, so row
    // must copy whatever it keeps.
    std::vector<QByteArrayView> cells;
    return run(
        conn, sql, params, true,
        [&](PGresult* r) {
            if (PQresultStatus(r) != PGRES_SINGLE_TUPLE)
                return true; // the closing empty result
            const int columns = PQnfields(r);
            cells.resize(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c)
                cells[static_cast<size_t>(c)] = QByteArrayView(PQgetvalue(r, 0, c), PQgetlength(r, 0, c));
            return row(cells);
        },
        error, stop);
}
