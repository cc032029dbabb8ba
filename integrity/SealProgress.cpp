// SPDX-License-Identifier: GPL-3.0-or-later
#include "integrity/SealProgress.h"

#include "store/Database.h"
#include "store/Seals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

int SealOlderReadingsShown(QWidget* parent, const QString& fileName, int legacyCodePage, qint64* sealed)
{
    DbConnection db = DbOpen(fileName, legacyCodePage);
    if (!db)
        return 14; // SQLITE_CANTOPEN
    // A few thousand readings are sealed in the blink of an eye: no thread, no dialog.
    constexpr qint64 kShownFrom = 20000;
    // Below 20000 readings the sealing runs here, on the calling thread, with no progress
    // callback.
    if (CountReadings(db.get()) < kShownFrom)
        return SealOlderReadings(db.get(), {}, sealed);
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    int rc = 0;
    // The worker alone writes rc and *sealed and uses db while this thread only waits in the event
    // loop; done and total are atomics because the ticker reads them during the run.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        rc = SealOlderReadings(
            db.get(),
            [&](qint64 d, qint64 t) {
                done.store(d, std::memory_order_relaxed);
                total.store(t, std::memory_order_relaxed);
            },
            sealed);
    }));
    QEventLoop loop;
    // Connected before the thread starts, so finished cannot be missed; it is queued back to this
    // thread and ends loop.exec.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // No cancel: the file is sealed whole or not at all, and only once.
    QProgressDialog dialog(QCoreApplication::translate(
                               "SealProgress", "Sealing the readings stored before this version of Tarelog…"),
                           QString(), 0, 100, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(300);
    // setValue(0) starts the clock that the 300 ms minimum duration is counted from.
    dialog.setValue(0);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &dialog, [&] {
        const qint64 all = total.load(std::memory_order_relaxed);
        // Capped at 99 so the dialog never reaches its maximum before the thread ends; with 150000
        // of 600000 done it shows 25.
        if (all > 0)
            dialog.setValue(
                static_cast<int>(std::min<qint64>(99, done.load(std::memory_order_relaxed) * 100 / all)));
    });
    ticker.start(100);
    worker->start();
    loop.exec();
    // wait makes sure the thread has fully returned before rc is read.
    worker->wait();
    ticker.stop();
    return rc;
}
