// SPDX-License-Identifier: GPL-3.0-or-later
// bench_export: an export of ROWS rows of 12 columns (65,534 by default, the
// largest one .xls sheet holds) to FORMAT (xls, xlsx or csv), timed from the
// first cell to the file on disk, with the memory it needs beyond the list.
//
// The list is held in memory first, compactly, as the records browser and the
// command line hold a search's rows; the export then reads it cell by cell.
//
// usage: bench_export [ROWS] [xls|xlsx|csv] [OUTFILE]

#include "records/ListExport.h"
#include "records/TableSource.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// Readings as the records browser lists them: row number, weights, price,
// amount (Number slots), then texts and operator parameters.
QString generatedCell(int row, int column)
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

class CReadingsTable : public ITableSource
{
public:
    explicit CReadingsTable(int rows)
        : m_rows(rows)
    {
        m_cells.setColumnCount(kColumns);
        m_cells.reserve(qsizetype(rows) * kColumns, qsizetype(rows) * 120);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kColumns; ++c)
                m_cells.append(generatedCell(r, c));
        }
    }

    int columnCount() const override { return kColumns; }
    QString headerText(int column) const override
    {
        static const char* const names[] = {"序号", "毛重", "皮重",   "净重",   "单价", "金额",
                                            "车号", "货物", "Line 7", "Line 8", "司机", "备注"};
        return QString::fromUtf8(names[column]);
    }
    int rowCount() const override { return m_rows; }
    QString cellText(int row, int column) const override
    {
        return m_cells.at(qsizetype(row) * kColumns + column);
    }
    bool isNumberColumn(int column) const override { return column >= 1 && column <= 5; }

private:
    static constexpr int kColumns = 12;
    int m_rows;
    CCellTable m_cells;
};

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM"), or -1.
double statusMiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// From here on VmHWM counts the peak from the current resident size.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args.at(1).toInt() : ExportMaxRows(EExportFormat::Xls);
    const QString suffix = QLatin1Char('.') + (args.size() > 2 ? args.at(2) : QStringLiteral("xls"));
    const std::optional<EExportFormat> format = ExportFormatForSuffix(suffix);
    if (rows < 0 || !format) {
        out << "usage: bench_export [ROWS] [xls|xlsx|csv] [OUTFILE]\n";
        return 2;
    }
    QTemporaryDir dir;
    const QString path = args.size() > 3 ? args.at(3) : dir.filePath(QStringLiteral("export") + suffix);

    QElapsedTimer timer;
    timer.start();
    const CReadingsTable table(rows);
    const double buildSeconds = timer.nsecsElapsed() / 1e9;
    const double listRss = statusMiB("VmRSS:");

    // What reading the list costs by itself, for comparison with the export.
    timer.restart();
    qsizetype units = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table.columnCount(); ++c)
            units += table.cellText(r, c).size();
    }
    const double readSeconds = timer.nsecsElapsed() / 1e9;

    const bool peakReset = resetPeak();
    const double cpuBefore = cpuSeconds();
    timer.restart();
    QString error;
    const bool written =
        WriteExport(*format, table, QStringLiteral("保存数据(2024-01-01到2024-03-31)"), path, &error);
    const double totalSeconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    if (!written) {
        out << "export failed: " << error << "\n";
        return 1;
    }
    const double peak = statusMiB("VmHWM:");
    const QString name = suffix.mid(1);

    out << "format " << name << ", rows " << rows << " x columns " << table.columnCount() << " (" << units
        << " characters)\n"
        << "building the list in memory " << QString::number(buildSeconds, 'f', 3) << " s, VmRSS then "
        << QString::number(listRss, 'f', 1) << " MiB\n"
        << "reading the list alone " << QString::number(readSeconds, 'f', 3) << " s\n"
        << "export, first cell to the file on disk " << QString::number(totalSeconds, 'f', 3) << " s wall, "
        << QString::number(cpu, 'f', 3) << " s CPU\n"
        << "file size " << QFileInfo(path).size() << " bytes\n"
        << "peak resident during the export " << QString::number(peak, 'f', 1) << " MiB"
        << (peakReset ? "" : " (peak since the start: clear_refs not writable)") << ", "
        << QString::number(peak - listRss, 'f', 1) << " MiB over the list\n"
        << "BENCH export_total_s " << totalSeconds << "\n"
        << "BENCH export_cpu_s " << cpu << "\n"
        << "BENCH export_rows " << rows << "\n"
        << "BENCH export_list_rss_mb " << listRss << "\n"
        << "BENCH export_peak_rss_mb " << peak << "\n"
        << "BENCH export_growth_mb " << peak - listRss << "\n";
    return 0;
}
