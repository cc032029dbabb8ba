// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RecordsWorker.h"

#include "controls/ListModel.h"
#include "store/Readings.h"
#include "store/Seals.h"
#include "store/ServerReadings.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
// A batch waits no longer than this for more rows.
constexpr auto kBatchWait = std::chrono::milliseconds(100);
constexpr int kInterrupted = 9; // SQLITE_INTERRUPT

} // namespace

CRecordsWorker::CRecordsWorker(QObject* parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("records"));
    // m_context has no parent, so it can be moved to m_thread. Each job is a lambda queued to
    // m_context, so jobs run on m_thread one at a time, in the order they were posted. The object
    // is deleted when the thread finishes.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

CRecordsWorker::~CRecordsWorker()
{
    // Cancelling first makes a running search return at its next row, so waiting for the thread
    // does not sit through a long search.
    cancelSearch();
    m_thread.quit();
    m_thread.wait();
}

void CRecordsWorker::setServer(const QString& conninfo)
{
    // The assignment runs on the worker's thread, where m_server and m_pg are used. Dropping m_pg
    // makes the next job that needs the server connect with the new string; jobs queued earlier
    // still use the old one.
    QMetaObject::invokeMethod(
        m_context,
        [this, conninfo] {
            m_server = conninfo;
            m_pg.reset();
        },
        Qt::QueuedConnection);
}

CPgConnection* CRecordsWorker::server(SPgError* error, const PgStopCheck& stop)
{
    // An open connection is reused. A missing or lost one is replaced by a new PgConnect, whose
    // result callers test for null.
    if (m_pg && m_pg->isOpen())
        return m_pg.get();
    m_pg = PgConnect(m_server, error, stop);
    return m_pg.get();
}

int CRecordsWorker::search(const QString& from, const QString& to, const QString& keyword,
                           const SRecordColumns& columns, const SRecordSource& source)
{
    // Search numbers start at 1, so 0 in m_current matches no search. m_current is set before the
    // job is posted, so the running search's next per-row check already sees the change. The
    // arguments are captured by copy, so they stay valid until the job runs.
    const int number = ++m_lastNumber;
    m_current.store(number); // a search still running stops at once
    QMetaObject::invokeMethod(
        m_context, [=, this] { runSearch(number, from, to, keyword, columns, source); },
        Qt::QueuedConnection);
    return number;
}

void CRecordsWorker::cancelSearch()
{
    m_current.store(0);
}

void CRecordsWorker::closing()
{
    m_closing.store(true);
    // m_closing is read by the server's stop checks and by the integrity check, so waits on the
    // server end as well as searches.
    m_current.store(0);
}

void CRecordsWorker::deleteReadings(const QList<qint64>& ids, bool onServer, const SDeleteTrace& trace)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, ids, onServer, trace] {
            if (!onServer) {
                QString error;
                const int rc = DeleteReadings(m_db, ids, trace, &error);
                // In the file the count is either every ID or 0.
                emit readingsDeleted(rc, rc == 0 ? static_cast<int>(ids.size()) : 0, error);
                return;
            }
            // The server's permissions decide; a refusal comes back in its own words.
            SPgError error;
            qint64 deleted = 0;
            // Only closing stops a delete on the server; a new search does not.
            const PgStopCheck stop = [this] { return m_closing.load(); };
            CPgConnection* conn = server(&error, stop);
            const bool ok = conn && DeleteServerReadings(conn, ids, &deleted, &error, stop);
            // On the server, the count is what the server reports as deleted, and any failure
            // becomes rc 1 with the server's message.
            emit readingsDeleted(ok ? 0 : 1, static_cast<int>(deleted), ok ? QString() : error.message);
        },
        Qt::QueuedConnection);
}

void CRecordsWorker::listStations()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            SPgError error;
            QStringList stations;
            const PgStopCheck stop = [this] { return m_closing.load(); };
            CPgConnection* conn = server(&error, stop);
            const bool ok = conn && SelectServerStations(conn, &stations, &error, stop);
            emit stationsListed(stations, ok ? QString() : error.message);
        },
        Qt::QueuedConnection);
}

void CRecordsWorker::correctReading(qint64 id, const QString& column, const QString& value,
                                    const QString& reason)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, id, column, value, reason] {
            QString error;
            const int rc = CorrectReading(m_db, id, column, value, reason, CurrentUser(), &error);
            emit readingCorrected(rc, id, column, error);
        },
        Qt::QueuedConnection);
}

void CRecordsWorker::checkIntegrity()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] { emit integrityChecked(CheckIntegrity(m_db, [this] { return m_closing.load(); })); },
        Qt::QueuedConnection);
}

void CRecordsWorker::listParameterValues()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Each a pass over the whole file: here, never on the window's thread.
            QList<QStringList> values;
            // A failed select still adds an empty list, so values[k - 1] always belongs to
            // parameter k.
            for (int k = 1; k <= kUserParamCount; ++k) {
                CCellTable cells;
                int rows = 0;
                QStringList list;
                if (SelectParameterValues(m_db, k, cells, &rows) == 0)
                    for (int r = 0; r < rows; ++r)
                        if (const QString v = cells.cell(r, 0); !v.isEmpty())
                            list << v;
                values << list;
            }
            emit parameterValuesListed(values);
        },
        Qt::QueuedConnection);
}

void CRecordsWorker::wait()
{
    // The empty job is queued behind every job already posted, and the blocking connection returns
    // only once it has run. Called from the worker's own thread, it would deadlock.
    QMetaObject::invokeMethod(
        m_context, [] {}, Qt::BlockingQueuedConnection);
}

void CRecordsWorker::runSearch(int number, const QString& from, const QString& to, const QString& keyword,
                               const SRecordColumns& columns, const SRecordSource& source)
{
    // A search that was replaced before it started still emits searchFinished, with rc 0 and 0
    // rows, so every number handed out gets its finishing signal.
    if (m_current.load() != number) {
        emit searchFinished(number, 0, 0, QString());
        return;
    }
    auto batch = std::make_shared<SRecordBatch>();
    // The limit is multiplied by four after each flush, up to kLargestBatchRows: 100, 400, 1600,
    // 6400, then 16384 rows.
    int limit = kFirstBatchRows;
    int rows = 0;
    qint64 lastId = 0;
    Clock::time_point started = Clock::now();
    // Sends the batch and starts a new one, reserving space for the current limit (128 bytes of
    // runs per row) and restarting the timer. An empty batch is never sent.
    auto flush = [&] {
        if (batch->ids.empty())
            return;
        emit rowsFound(number, batch);
        batch = std::make_shared<SRecordBatch>();
        batch->runs.reserve(static_cast<qsizetype>(limit) * 128);
        batch->rowEnds.reserve(static_cast<size_t>(limit));
        batch->ids.reserve(static_cast<size_t>(limit));
        started = Clock::now();
    };
    const auto sink = [&](const std::vector<QByteArrayView>& cells, qint64 id) {
        // This is checked on every row, so a replaced search stops within one row; returning false
        // makes the engine end the query.
        if (m_current.load(std::memory_order_relaxed) != number)
            return false;
        CListModel::encodeRow(batch->runs, cells.data(), static_cast<int>(cells.size()));
        batch->rowEnds.push_back(static_cast<quint32>(batch->runs.size()));
        batch->ids.push_back(id);
        // The highest ID seen is kept, not the last one, because row order need not follow IDs.
        lastId = std::max(lastId, id);
        ++rows;
        if (batch->rowCount() >= limit || Clock::now() - started >= kBatchWait) {
            flush();
            limit = std::min(limit * 4, kLargestBatchRows);
        }
        return true;
    };
    if (source.server) {
        // A keyword that matches nothing keeps the server busy without a row:
        // the wait for it asks whether to go on.
        const PgStopCheck stop = [this, number] {
            return m_closing.load() || m_current.load(std::memory_order_relaxed) != number;
        };
        SPgError error;
        CPgConnection* conn = server(&error, stop);
        const bool ok =
            conn && SearchServerRecords(conn, columns, from, to, keyword, source.station, sink, &error, stop);
        // When the search was replaced, the rows still in the batch are dropped unsent and no
        // error is given. rows still counts every row taken.
        if (m_current.load() != number) {
            emit searchFinished(number, 0, rows, QString());
            return;
        }
        flush();
        emit searchFinished(number, ok ? 0 : 1, rows, ok ? QString() : error.message);
        return;
    }
    // Without the write-ahead log a reader holds off the insert of a weighing until
    // its statement ends: read in slices short enough for the busy timeout.
    const int slice = DbIsWal(m_db) ? 0 : kSliceRows;
    // A keyword that matches nothing reads the whole range before a row comes:
    // the engine itself asks whether to go on.
    if (m_db)
        m_db->setStopCheck([this, number] { return m_current.load(std::memory_order_relaxed) != number; });
    // The stop check is set only around this search and cleared afterwards, so later jobs on the
    // connection are not stopped by an old number.
    const int rc = SearchRecords(m_db, columns, from, to, keyword, sink, slice,
                                 source.notes ? &*source.notes : nullptr, source.withDeleted);
    if (m_db)
        m_db->setStopCheck({});
    if (m_current.load() != number) {
        // A stopped search's interrupt code becomes 0; any other code still comes through.
        emit searchFinished(number, rc == kInterrupted ? 0 : rc, rows, QString());
        return;
    }
    flush();
    // Seal and marks are sent only after a search that completed, after its last batch. With no
    // rows, lastId is 0 and the seal is empty without a query.
    if (rc == 0) {
        // What an export of these rows names as their last seal, and what the list marks.
        emit sealFound(number, lastId, lastId > 0 ? SelectReadingSeal(m_db, lastId) : QString());
        QList<SAuditEntry> marks;
        if (SelectReadingMarks(m_db, &marks) == 0)
            emit marksFound(number, marks);
    }
    emit searchFinished(number, rc, rows, rc == 0 ? QString() : DbLastError(m_db));
}
