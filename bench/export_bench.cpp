// bench_export: the largest export one .xls sheet holds, 65,534 rows of 12
// columns, timed from the first cell to the file on disk.
//
// usage: bench_export [ROWS] [OUT.xls]

#include "records/ExcelHelper.h"
#include "records/ListExport.h"
#include "records/TableSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// Readings as the records browser lists them: row number, time, weights,
// operator parameters; texts are made on request like a list model does.
class CReadingsTable : public ITableSource
{
public:
    explicit CReadingsTable(int rows)
        : m_rows(rows)
    {
    }

    int columnCount() const override { return 12; }
    QString headerText(int column) const override
    {
        static const char* const names[] = {"序号", "毛重", "皮重",   "净重",   "单价", "金额",
                                            "车号", "货物", "Line 7", "Line 8", "司机", "备注"};
        return QString::fromUtf8(names[column]);
    }
    int rowCount() const override { return m_rows; }
    QString cellText(int row, int column) const override
    {
        switch (column) {
        case 0:
            return QString::number(row + 1);
        case 1:
            return QString::number(10000 + (row * 37) % 90000) + QStringLiteral(" kg");
        case 2:
            return QString::number(2000 + row % 5000) + QStringLiteral(" kg");
        case 3:
            return QString::number(8000 + (row * 37) % 85000) + QStringLiteral(" kg");
        case 4:
            return QStringLiteral("%1.%2").arg(row % 90 + 10).arg(row % 100, 2, 10, QLatin1Char('0'));
        case 5:
            return QString::number(row * 13.7, 'f', 2);
        case 6:
            return QStringLiteral("京A%1").arg(10000 + row % 89999);
        case 7:
            return row % 3 ? QStringLiteral("钢材") : QStringLiteral("Gravel 0-31.5");
        case 8:
            return QStringLiteral("2024-03-%1 %2:%3:%4")
                .arg(row % 28 + 1, 2, 10, QLatin1Char('0'))
                .arg(row % 24, 2, 10, QLatin1Char('0'))
                .arg(row % 60, 2, 10, QLatin1Char('0'))
                .arg((row * 7) % 60, 2, 10, QLatin1Char('0'));
        case 9:
            return QStringLiteral("00%1").arg(row % 1000);
        case 10:
            return row % 2 ? QStringLiteral("张三") : QStringLiteral("李四");
        default:
            return row % 10 ? QString() : QStringLiteral("复检");
        }
    }

private:
    int m_rows;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args.at(1).toInt() : ExcelHelper::kMaxDataRows;
    QTemporaryDir dir;
    const QString path = args.size() > 2 ? args.at(2) : dir.filePath(QStringLiteral("export.xls"));
    const CReadingsTable table(rows);

    // What reading the list costs by itself, for comparison with the export.
    QElapsedTimer timer;
    timer.start();
    qsizetype units = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table.columnCount(); ++c)
            units += table.cellText(r, c).size();
    }
    const double readSeconds = timer.nsecsElapsed() / 1e9;

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    timer.restart();
    ExcelHelper writer;
    writer.NewSingleSheetWorkbook(QStringLiteral("保存数据(2024-01-01到2024-03-31)"));
    writer.SetCell(QStringLiteral("保存数据(2024-01-01到2024-03-31)"), 1, 2);
    writer.MergeTitleRange();
    const int written = FillSheetFromList(table, writer);
    const double fillSeconds = timer.nsecsElapsed() / 1e9;
    const bool saved = writer.SaveWorkbookAs(path);
    const double totalSeconds = timer.nsecsElapsed() / 1e9;
    writer.CloseWorkbook();
    if (!saved) {
        out << "save failed: " << writer.lastError() << "\n";
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "rows " << written << " x columns " << table.columnCount() << " (" << units << " characters)\n"
        << "reading the list alone " << QString::number(readSeconds, 'f', 3) << " s\n"
        << "fill (cells, formats, widths) " << QString::number(fillSeconds, 'f', 3) << " s\n"
        << "save (records, compound file) " << QString::number(totalSeconds - fillSeconds, 'f', 3) << " s\n"
        << "total " << QString::number(totalSeconds, 'f', 3) << " s\n"
        << "CPU time of the whole run (user + system) "
        << QString::number(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
                           'f', 3)
        << " s\n"
        << "file size " << QFileInfo(path).size() << " bytes\n"
        << "peak resident " << usage.ru_maxrss / 1024 << " MiB\n"
        << "BENCH export_total_s " << totalSeconds << "\n"
        << "BENCH export_cpu_s "
        << (usage.ru_utime.tv_sec - before.ru_utime.tv_sec) +
               (usage.ru_stime.tv_sec - before.ru_stime.tv_sec) +
               ((usage.ru_utime.tv_usec - before.ru_utime.tv_usec) +
                (usage.ru_stime.tv_usec - before.ru_stime.tv_usec)) /
                   1e6
        << "\n"
        << "BENCH export_rows " << written << "\n";
    return 0;
}
