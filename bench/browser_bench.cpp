// SPDX-License-Identifier: GPL-3.0-or-later
// The records browser over a big database and the main window's list of today.
//   bench_browser [ROWS] [TODAY_ROWS]      (default 1,000,000 and 10,000)
// 1. Writes a Tarelog.db of ROWS readings, stamped evenly from 1 January of this
//    year to now (the browser's opening range), in one transaction.
// 2. Runs the browser's search through the store with the rows dropped, the same
//    rows by both plans the engine can take, and the statement the store ran through
//    the sqlite3 command-line shell, output to /dev/null, as the floor of the cost.
// 3. Opens the records browser on it (its search runs on a worker and fills the
//    list in batches) and waits for every row, noting the first rows on screen and
//    the longest stall of the window's thread; sorts by a text column and by the
//    number column; deletes 10,000 readings, watching the window the same way.
//    Exports a list of 65,534 rows to .xls through the export command, watched too.
// 4. Opens the main window over a second database holding TODAY_ROWS readings of
//    today and fills its list again.
// Both lists show 13 columns: the number, nine slots and three operator parameters.
// Runs offscreen in a temporary directory with settings of its own.

#include "BenchUtil.h"

#include "app/TarelogDlg.h"
#include "controls/MFCListCtrlEx.h"
#include "records/ExportCommand.h"
#include "records/ListTableSource.h"
#include "records/ShowAllDataDlg.h"
#include "settings/SettingsStore.h"
#include "store/Readings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

extern char** environ;

using namespace bench;

namespace {

quint32 next(quint32& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Writes rows readings stamped evenly from first to last (inclusive) into the
// database file; false with a message on failure.
bool writeReadings(const QString& fileName, int rows, const QDateTime& first, const QDateTime& last)
{
    DbConnection db = DbOpen(fileName);
    if (!db || CreateReadingsTable(db.get()) != 0) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(fileName));
        return false;
    }
    sqlite3* h = db->handle();
    sqlite3_stmt* insert = nullptr;
    const char* sql =
        "insert into SaveData(AddTime,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,Line6Data,"
        "Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,UserVar5,remark) "
        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    // A scratch file: no journal and no syncs while it is written.
    sqlite3_exec(h, "pragma journal_mode=off; pragma synchronous=off; pragma cache_size=-65536", nullptr,
                 nullptr, nullptr);
    if (sqlite3_exec(h, "begin", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(h, sql, -1, &insert, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot prepare: %s\n", sqlite3_errmsg(h));
        return false;
    }
    // The dates of the span, formatted once.
    const QDate firstDay = first.date();
    std::vector<std::string> days;
    for (QDate d = firstDay; d <= last.date(); d = d.addDays(1))
        days.push_back(formatDate(d).toStdString());
    const qint64 firstSecond = first.time().msecsSinceStartOfDay() / 1000;
    const qint64 span = std::max<qint64>(0, first.secsTo(last));

    static const char* const goods[] = {" Apple", " Pear", " Gravel 0-31.5", " 钢材", " Sand", " Coal"};
    static const char* const operators[] = {"张三", "李四", "Müller", "Ann", "Zhang", "操作员甲"};
    quint32 state = 4242;
    char cells[16][40];
    int rc = SQLITE_DONE;
    for (int i = 0; i < rows && rc == SQLITE_DONE; ++i) {
        const qint64 at = firstSecond + (rows > 1 ? span * i / (rows - 1) : 0);
        const qint64 day = std::min<qint64>(at / 86400, qint64(days.size()) - 1);
        const qint64 s = at - day * 86400;
        std::snprintf(cells[0], sizeof cells[0], "%s %02d:%02d:%02d", days[size_t(day)].c_str(),
                      int(std::min<qint64>(s / 3600, 23)), int(s / 60 % 60), int(s % 60));
        const quint32 v = next(state);
        const int gross = 1000 + int(v % 90000);
        const int tare = 200 + int(v % 997);
        std::snprintf(cells[1], sizeof cells[1], "%s", goods[v % 6]);
        std::snprintf(cells[2], sizeof cells[2], " %04u", next(state) % 10000);
        std::snprintf(cells[3], sizeof cells[3], " %d.%02d", gross / 100, gross % 100);
        std::snprintf(cells[4], sizeof cells[4], " %d.%02d", tare / 100, tare % 100);
        std::snprintf(cells[5], sizeof cells[5], " %d.%02d", (gross - tare) / 100, (gross - tare) % 100);
        std::snprintf(cells[6], sizeof cells[6], " %u.%u", v % 90 + 10, v % 10);
        std::snprintf(cells[7], sizeof cells[7], " %u.%02u", v % 5000, v % 100);
        std::snprintf(cells[8], sizeof cells[8], " %u", next(state) % 100000);
        std::snprintf(cells[9], sizeof cells[9], " %u", v % 64);
        cells[10][0] = 0; // Line9Data: a reading has nine slots
        std::snprintf(cells[11], sizeof cells[11], "Lot-%u", v % 400);
        std::snprintf(cells[12], sizeof cells[12], "%s", operators[(v >> 4) % 6]);
        std::snprintf(cells[13], sizeof cells[13], "京A%05u", next(state) % 100000);
        cells[14][0] = cells[15][0] = 0;
        for (int c = 0; c < 16; ++c)
            sqlite3_bind_text(insert, c + 1, cells[c], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 17, "", 0, SQLITE_STATIC);
        rc = sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (rc != SQLITE_DONE || sqlite3_exec(h, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot write: %s\n", sqlite3_errmsg(h));
        return false;
    }
    return true;
}

// Runs sqlite3 FILE STATEMENT with its output thrown away; wall and CPU seconds, false when
// the shell is missing or fails.
bool runShell(const QString& file, const QString& statement, double* wall, double* cpu)
{
    const QByteArray fileArg = file.toLocal8Bit();
    const QByteArray sqlArg = statement.toUtf8();
    char* args[] = {const_cast<char*>("sqlite3"), const_cast<char*>(fileArg.constData()),
                    const_cast<char*>(sqlArg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int err = posix_spawnp(&pid, "sqlite3", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *wall = std::chrono::duration<double>(Clock::now() - start).count();
    *cpu = seconds(usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Nine slots shown and three operator parameters: the widest list there is.
SLineLayout widestLayout()
{
    SLineLayout layout;
    layout.dataLines = kSlotCount;
    layout.lineName = {"Goods", "No.", "G", "T", "N", "Price", "Amount", "Ticket", "Bay"};
    layout.userName = {"Batch", "Operator", "Vehicle"};
    return layout;
}

} // namespace

int main(int argc, char* argv[])
{
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const int todayRows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // The browser reads the user's settings store: keep it in the temporary directory.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    std::printf("load average %.2f\n", loadAverage());
    std::printf("rows %d (browser), %d (today's list), 13 columns\n", rows, todayRows);
    std::printf("%-34s VmRSS %7.1f MB\n", "start", residentMiB());

    const QString bigDir = dir.filePath(QStringLiteral("big"));
    const QString todayDir = dir.filePath(QStringLiteral("today"));
    QDir().mkpath(bigDir);
    QDir().mkpath(todayDir);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const QDateTime yearStart(QDate(today.year(), 1, 1), QTime(0, 0));

    CStep step;
    if (!writeReadings(QDir(bigDir).filePath(QStringLiteral("Tarelog.db")), rows, yearStart, now))
        return 1;
    step.report("write the database (one transaction)");
    std::printf("database file %.1f MB\n",
                double(QFileInfo(QDir(bigDir).filePath(QStringLiteral("Tarelog.db"))).size()) / 1e6);

    // The store alone: the browser's search through the program's own query path, every
    // row read and checked, nothing kept. The engine's trace hands over the statement as
    // it ran, with the dates written in, for the sqlite3 shell.
    const QString from = formatDate(QDate(today.year(), 1, 1));
    QString statement;
    {
        DbConnection db = DbOpen(QDir(bigDir).filePath(QStringLiteral("Tarelog.db")));
        sqlite3_trace_v2(
            db->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* p, void*) {
                auto* sql = static_cast<QString*>(context);
                if (sql->isEmpty()) {
                    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
                    *sql = QString::fromUtf8(expanded);
                    sqlite3_free(expanded);
                }
                return 0;
            },
            &statement);
        step.restart();
        const int rc = SearchReadings(db.get(), from, formatDate(today), QString(),
                                      [&](const std::vector<QByteArrayView>&) { return true; });
        step.report("store: search, rows read, not kept", "store_search");
        sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
        if (rc != 0 || statement.isEmpty()) {
            std::fprintf(stderr, "the search failed (%d)\n", rc);
            return 1;
        }
        std::printf("statement: %s\n", qPrintable(statement));

        // The same rows by the two plans the engine can take: through the AddTime index and
        // then sorted by ID, or straight from the table in ID order (a unary + keeps the
        // engine off the index).
        QString indexed = statement;
        indexed.replace(QStringLiteral("+AddTime"), QStringLiteral("AddTime"));
        QString tableOrder = indexed;
        tableOrder.replace(QStringLiteral("where AddTime"), QStringLiteral("where +AddTime"));
        const auto readAll = [&](const QString& sql) {
            DbForEachRow(db.get(), sql, {}, [](const std::vector<QByteArrayView>&) { return true; });
        };
        step.restart();
        readAll(indexed);
        step.report("store: by the AddTime index + sort", "store_index_plan");
        step.restart();
        readAll(tableOrder);
        step.report("store: in table order", "store_table_order");
    }

    double shellWall = 0, shellCpu = 0;
    const bool shell =
        runShell(QDir(bigDir).filePath(QStringLiteral("Tarelog.db")), statement, &shellWall, &shellCpu);
    if (shell) {
        std::printf("%-34s wall %7.3f s  cpu %7.3f s\n", "sqlite3 shell, same statement", shellWall,
                    shellCpu);
        figure("sqlite3_wall_s", shellWall);
        figure("sqlite3_cpu_s", shellCpu);
    } else {
        std::printf("sqlite3 shell: not run (missing or failed)\n");
    }

    // The records browser. Its search runs on a worker and fills the list in
    // batches; the window's thread is watched for stalls the whole time.
    QDir::setCurrent(bigDir);
    const SLineLayout layout = widestLayout();
    double browserWall = 0, browserCpu = 0;
    {
        const double residentBefore = residentMiB();
        CStallWatch stalls;
        QEventLoop loop;
        stalls.start();
        step.restart();
        CShowAllDataDlg browser(layout, 1033);
        double firstRows = -1;
        QObject::connect(browser.list().model(), &QAbstractItemModel::rowsInserted, &loop, [&] {
            if (firstRows < 0) {
                browser.list().viewport()->repaint(); // on screen, not just in the model
                firstRows = step.wall();
            }
        });
        QObject::connect(&browser, &CShowAllDataDlg::searchFinished, &loop, &QEventLoop::quit);
        browser.show();
        if (browser.isBusy())
            loop.exec();
        browserWall = step.wall();
        browserCpu = step.cpu();
        const double openStall = stalls.stop();
        step.report("browser: open, all rows in the list", "browser_construct");
        std::printf("browser: first rows on screen after %.1f ms; window stalled at most %.1f ms\n",
                    firstRows * 1000.0, openStall);
        figure("browser_first_rows_ms", firstRows * 1000.0);
        figure("browser_open_stall_ms", openStall);
        step.restart();
        browser.grab();
        step.report("browser: show and paint", "browser_show");
        const double resident = residentMiB();
        std::printf("browser rows %d, VmRSS %.1f MB (%.1f MB before it opened)\n",
                    browser.list().GetItemCount(), resident, residentBefore);
        figure("browser_rows", browser.list().GetItemCount());
        figure("browser_rss_mb", resident);

        step.restart();
        browser.list().SortByColumn(1, Qt::AscendingOrder);
        browser.list().grab();
        step.report("browser: sort by Goods (text)", "browser_sort_text");
        step.restart();
        browser.list().SortByColumn(0, Qt::DescendingOrder);
        browser.list().grab();
        step.report("browser: sort by No. (integer)", "browser_sort_int");
        std::printf("check: first row %s, last row %s\n", qPrintable(browser.list().GetItemText(0, 0)),
                    qPrintable(browser.list().GetItemText(browser.list().GetItemCount() - 1, 0)));

        // Deleting 10,000 readings: the confirmation is answered at once, then the
        // delete and the search after it run while the window is watched.
        browser.list().SortByColumn(0, Qt::AscendingOrder);
        browser.list().clearSelection();
        browser.list().selectionModel()->select(
            QItemSelection(browser.list().model()->index(0, 0), browser.list().model()->index(9999, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &loop, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Ok)->click();
        });
        answer.start(5);
        stalls.start();
        step.restart();
        browser.OnDelete();
        if (browser.isBusy())
            loop.exec(); // ends with the search after the delete
        answer.stop();
        const double deleteStall = stalls.stop();
        step.report("browser: delete 10,000 and search again", "browser_delete");
        std::printf("browser: rows after the delete %d; window stalled at most %.1f ms\n",
                    browser.list().GetItemCount(), deleteStall);
        figure("browser_delete_stall_ms", deleteStall);
        step.restart();
    }
    step.report("browser: close");
    if (shell) {
        std::printf("browser all rows / sqlite3 shell: wall %.2fx, cpu %.2fx\n", browserWall / shellWall,
                    browserCpu / shellCpu);
        figure("browser_vs_sqlite3_wall", browserWall / shellWall);
        figure("browser_vs_sqlite3_cpu", browserCpu / shellCpu);
    }
    std::printf("peak VmHWM %.1f MB\n", double(statusKiB("VmHWM")) / 1024.0);

    // An export of 65,534 rows (the most an .xls sheet takes) from a list of that
    // size, through the export command, behind its progress dialog.
    {
        CMFCListCtrlEx list;
        list.InsertColumn(0, QStringLiteral("Id"), 35);
        for (int c = 1; c < 13; ++c)
            list.InsertColumn(c, QStringLiteral("Column %1").arg(c), 80);
        list.BeginBulk(65534);
        for (int r = 0; r < 65534; ++r) {
            QStringList cells{QString::number(r + 1)};
            for (int c = 1; c < 13; ++c)
                cells << QStringLiteral(" %1.%2").arg(r % 1000).arg(c);
            list.AppendRow(r + 1, cells);
        }
        list.EndBulk();
        SExportHooks hooks;
        const QString out = dir.filePath(QStringLiteral("export.xls"));
        hooks.chooseFile = [&](QWidget*, const QString&, const QString&, QString*) { return out; };
        hooks.ask = [](QWidget*, const QString&, const QString&) { return false; };
        hooks.showError = [](QWidget*, const QString&, const QString& text) {
            std::fprintf(stderr, "export: %s\n", qPrintable(text));
        };
        hooks.progressRows = 0;
        CStallWatch stalls;
        stalls.start();
        step.restart();
        const int written =
            ExportListToExcel(nullptr, CListTableSource(list, {}), QStringLiteral("bench"), hooks);
        const double exportStall = stalls.stop();
        step.report("export 65,534 rows to .xls", "browser_export");
        std::printf("export: %s; window stalled at most %.1f ms\n", written ? "written" : "FAILED",
                    exportStall);
        figure("browser_export_stall_ms", exportStall);
    }

    // The main window over today's readings.
    QDir::setCurrent(todayDir);
    if (!writeReadings(QDir(todayDir).filePath(QStringLiteral("Tarelog.db")), todayRows,
                       QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59))))
        return 1;
    CSettingsStore store(QDir(todayDir).filePath(QStringLiteral("Tarelog.ini")));
    SaveLayout(store, layout);
    CTarelogDlg::SOptions options;
    options.startAdvertProbe = false;
    step.restart();
    CTarelogDlg main(store, options);
    step.report("main window: construct (incl. fill)", "main_construct");
    main.show();
    main.grab();
    step.restart();
    main.FillTodayList();
    main.list().grab();
    step.report("main window: FillTodayList", "main_fill");
    std::printf("main window rows %d\n", main.rowCount());
    figure("main_rows", main.rowCount());
    return browserWall > 0 && main.rowCount() == todayRows ? 0 : 1;
}
