#pragma once

#include "records/RecordColumns.h"
#include "store/Database.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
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

// The records browser's work that can take long (searching a year of readings,
// deleting thousands) on a thread of its own, so the window
// stays responsive. Jobs run one after another, in the order given. The
// connection belongs to the caller and must outlive the jobs (see wait()).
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

    // Starts a search (stopping the one running); returns its number.
    int search(const QString& from, const QString& to, const QString& keyword, const SRecordColumns& columns);
    void cancelSearch();
    // Deletes the readings with these IDs in one transaction.
    void deleteReadings(const QList<qint64>& ids);
    // Blocks until every job given so far has ended (a search being stopped ends at once).
    void wait();

    // Rows in one batch: the first, and the most.
    static constexpr int kFirstBatchRows = 100;
    static constexpr int kLargestBatchRows = 16384;
    // Without the write-ahead log, a search reads this many rows per statement.
    static constexpr int kSliceRows = 20000;

signals:
    void rowsFound(int search, const RecordBatch& batch);
    // rc: the engine's result (0 also when stopped); rows: rows handed over;
    // error: the engine's message when rc is not 0 (taken on the worker, which
    // alone uses the connection meanwhile).
    void searchFinished(int search, int rc, int rows, const QString& error);
    void readingsDeleted(int rc, int count, const QString& error);

private:
    void runSearch(int number, const QString& from, const QString& to, const QString& keyword,
                   const SRecordColumns& columns);

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread
    CDbConnection* m_db = nullptr;
    std::atomic<int> m_current{0}; // the search that may run; others stop
    int m_lastNumber = 0;
};
