// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "integrity/IntegrityCheck.h"
#include "records/RecordColumns.h"
#include "store/AuditTrail.h"
#include "store/Database.h"
#include "store/PgConnection.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// Rows of a search as the records list shows them, already in the list's own
// form (CListModel::encodeRow): per row its cells (the running number, then the
// shown columns) and its item data, the record's ID. The list takes a batch over
// in one copy, so filling it costs the window's thread next to nothing.
struct SRecordBatch
{
    QByteArray runs;
    std::vector<quint32> rowEnds; // where each row's run ends in runs
    std::vector<qint64> ids;

    int rowCount() const { return static_cast<int>(ids.size()); }
};
using RecordBatch = std::shared_ptr<const SRecordBatch>;

// Where a search looks: this station's file, or the server behind it (the
// readings of every station, or of one).
struct SRecordSource
{
    bool server = false;
    QString station; // on the server: empty for every station
    // In the file: the words of what the server did with each reading, when the
    // columns show it.
    std::optional<SServerNoteTexts> notes;
    // In the file: readings marked deleted are listed too.
    bool withDeleted = false;
};

// The records browser's work that can take long (searching a year of readings,
// deleting thousands) on a thread of its own, so the window
// stays responsive. Jobs run one after another, in the order given. The
// file's connection belongs to the caller and must outlive the jobs (see
// wait()); the server's is the worker's own, opened at the first job that needs
// it and again after it is lost.
//
// A search hands its rows over in batches, the first small so the first rows
// are on screen at once, later ones larger; a new search, cancelSearch() or the
// window closing stops the one running, and its batches still under way are
// recognised by their search number and dropped.
class CRecordsWorker : public QObject
{
    Q_OBJECT

public:
    explicit CRecordsWorker(QObject* parent = nullptr);
    ~CRecordsWorker() override;

    void setConnection(CDbConnection* db) { m_db = db; }
    // The server's connection string (a password in it is refused, see PgConnect).
    void setServer(const QString& conninfo);

    // Starts a search (stopping the one running); returns its number.
    int search(const QString& from, const QString& to, const QString& keyword, const SRecordColumns& columns,
               const SRecordSource& source = {});
    void cancelSearch();
    // The window is closing: the search and any wait for the server end now.
    void closing();
    // Deletes the readings with these IDs (the server's IDs on the server) in one
    // transaction; in the file each with its trace in the audit trail.
    void deleteReadings(const QList<qint64>& ids, bool onServer = false, const SDeleteTrace& trace = {});
    // The names of the stations the server holds readings of.
    void listStations();
    // Corrects a value of a reading in the file, with its reason.
    void correctReading(qint64 id, const QString& column, const QString& value, const QString& reason);
    // Checks the seals and the audit trail of the file.
    void checkIntegrity();
    // The values each operator parameter has had, for the correction editors' lists.
    void listParameterValues();
    // Blocks until every job given so far has ended (a search being stopped ends at once).
    void wait();

    // Rows in one batch: the first, and the most.
    static constexpr int kFirstBatchRows = 100;
    static constexpr int kLargestBatchRows = 16384;
    // Without the write-ahead log, a search reads this many rows per statement.
    static constexpr int kSliceRows = 20000;

signals:
    void rowsFound(int search, const RecordBatch& batch);
    // rc: the engine's result (0 also when stopped, non-zero for any failure on the
    // server); rows: rows handed over; error: the engine's or the server's words when
    // rc is not 0 (taken on the worker, which alone uses the connection meanwhile).
    void searchFinished(int search, int rc, int rows, const QString& error);
    void readingsDeleted(int rc, int count, const QString& error);
    void stationsListed(const QStringList& stations, const QString& error);
    // After the rows of a search in the file, before searchFinished: the seal of
    // the last reading found (the highest ID; none: 0 and empty), and the
    // corrections and delete marks of the file's readings.
    void sealFound(int search, qint64 id, const QString& seal);
    void marksFound(int search, const QList<SAuditEntry>& marks);
    void readingCorrected(int rc, qint64 id, const QString& column, const QString& error);
    void integrityChecked(const SIntegrityReport& report);
    // values[k]: the distinct non-empty values of UserVar<k + 1>.
    void parameterValuesListed(const QList<QStringList>& values);

private:
    void runSearch(int number, const QString& from, const QString& to, const QString& keyword,
                   const SRecordColumns& columns, const SRecordSource& source);
    // On the worker's thread: the server's connection, opened when missing.
    CPgConnection* server(SPgError* error, const PgStopCheck& stop = {});

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread
    CDbConnection* m_db = nullptr;
    QString m_server;              // used on the worker's thread only
    PgConnection m_pg;             // likewise
    std::atomic<int> m_current{0}; // the search that may run; others stop
    std::atomic<bool> m_closing{false};
    int m_lastNumber = 0;
};
