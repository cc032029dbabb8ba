// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the exports that check_exports.py reads back with independent readers
// (openpyxl, Python's csv module, xlrd): every table in all three formats
// through the one WriteExport the program uses, with a manifest of the source
// tables so the reader applies the rules (numbers, quoting, layout) on its own.
// It also stores readings in OUTDIR/search/Tarelog.db for the command line's
// export. With --full-sheet it writes only full.xlsx, as long as a sheet holds.
//
// usage: records_export_fixtures OUTDIR [--full-sheet]

#include "FixtureTable.h"
#include "records/ListExport.h"
#include "store/Readings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <vector>

namespace {

using CTable = CFixtureTable;

// Values of a Number column and of a text column side by side: the same
// texts become numbers only in the first.
CTable valuesTable()
{
    CTable t;
    t.headers = {QStringLiteral("序号"), QStringLiteral("净重"), QStringLiteral("Text"),
                 QStringLiteral("A heading of exactly forty-five characters..."), QStringLiteral("备注")};
    t.numbers = {false, true, false, true, false};
    const QStringList values = {
        "12.50",
        "-1.5",
        "0.25",
        "  12.50 ",
        "+3",
        "0",
        "-0.0",
        "-0",
        "-0.00",
        "100",
        "00123",
        "007.5",
        "0012",
        "12.",
        ".5",
        "1e5",
        "12,5",
        "12.50kg",
        "+  12.50",
        "- 1.5",
        "--1",
        "",
        "   ",
        "=1+2",
        "2024-03-01",
        "1234567890.12345",
        "1234567890.123456",
        "0.000000000000001",
        "9.2",
        "-",
        "1 000",
    };
    for (int i = 0; i < values.size(); ++i)
        t.rows.push_back({QString::number(i + 1), values[i], values[i], values[(i + 7) % values.size()],
                          i % 2 ? QStringLiteral("中文") : QString()});
    return t;
}

// Texts a CSV has to quote or keep from being run as formulas, and texts
// that the workbooks have to keep as they are.
CTable textsTable()
{
    CTable t;
    t.headers = {QStringLiteral("Id"), QStringLiteral("Label, with comma"), QStringLiteral("Say \"hi\""),
                 QStringLiteral("N"), QStringLiteral("=HEAD()")};
    t.numbers = {false, false, false, true, false};
    const QStringList texts = {
        "plain",
        "a,b",
        "say \"hi\"",
        "\"",
        "line\nbreak",
        "cr\r\nlf",
        "lone\rcr",
        "钢材, 螺纹钢",
        "京A12345",
        "=1+2",
        "+1",
        "-1.5",
        "-x",
        "@SUM(A1)",
        "\tTab",
        "\rCR",
        "=\"quoted\"",
        " =not first",
        "'quoted'",
        "😀 emoji",
        "café",
        "-",
        "+12.50",
        "=",
        "a\x01"
        "b",
        "tab\tinside",
        " padded ",
        "",
        "_x0041_ kept",
        "a_x_b",
    };
    for (int i = 0; i < texts.size(); ++i)
        t.rows.push_back({QString::number(i + 1), texts[i], texts[(i + 3) % texts.size()],
                          i % 3 ? texts[i] : QStringLiteral(" -2.25 "), texts[(i + 5) % texts.size()]});
    return t;
}

CTable longTextTable()
{
    CTable t = WideFixtureTable(2, 202);
    t.rows[0][1] = QString(40000, u'x');
    t.rows[1][1] = QString(32766, u'y') + QStringLiteral("😀") + QStringLiteral("z");
    // Some 6 MB of text: more than the .xlsx writer takes in one stretch of rows.
    for (int r = 2; r < 202; ++r)
        t.rows[r][1] = QString(30000, QChar(u'a' + r % 26)) + QString::number(r);
    return t;
}

// A table of one Number column, as long as an .xlsx sheet holds; its texts
// are made on request so the fixture holds no million strings.
class CFullSheet : public ITableSource
{
public:
    explicit CFullSheet(int rows)
        : m_rows(rows)
    {
    }
    int columnCount() const override { return 1; }
    QString headerText(int) const override { return QStringLiteral("N"); }
    int rowCount() const override { return m_rows; }
    QString cellText(int row, int) const override { return QString::number(row + 1); }
    bool isNumberColumn(int) const override { return true; }

private:
    int m_rows;
};

QJsonObject describe(const QString& name, const QString& title, const CTable& table)
{
    QJsonArray rows;
    for (const QStringList& row : table.rows)
        rows.append(QJsonArray::fromStringList(row));
    QJsonArray numbers;
    for (int c = 0; c < table.columnCount(); ++c)
        numbers.append(table.isNumberColumn(c));
    return {{"name", name},
            {"title", title},
            {"headers", QJsonArray::fromStringList(table.headers)},
            {"numbers", numbers},
            {"rows", rows}};
}

SReading reading(const QString& addTime, const QStringList& values, const QString& parameter)
{
    SReading r;
    r.addTime = addTime;
    for (int i = 0; i < values.size() && i < kSlotCount; ++i)
        r.lineValue[static_cast<size_t>(i)] = values[i];
    r.userVar[1] = parameter;
    return r;
}

// Readings over three days, some outside the range the check searches, some
// without its keyword, and values that the three formats store differently.
bool writeDatabase(const QString& path, QTextStream& err)
{
    DbConnection db = DbOpen(path);
    if (!db || CreateReadingsTable(db.get()) != 0) {
        err << "cannot create " << path << "\n";
        return false;
    }
    const QStringList grosses = {"12.50", "  7.25", "00123", "=1+2", "-1.5", "1,5", "", "3"};
    for (int i = 0; i < 60; ++i) {
        const QString day = QStringLiteral("2024-03-%1").arg(i % 3 + 1, 2, 10, QLatin1Char('0'));
        const QString time = QStringLiteral("%1 %2:%3:00")
                                 .arg(day)
                                 .arg(i % 24, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        const QStringList values = {
            day, grosses[i % grosses.size()], QString::number(i % 7) + QStringLiteral(".5"),
            i % 5 ? QStringLiteral("钢材, \"HRB400\"") : QStringLiteral("line\nbreak"),
            QStringLiteral("+%1").arg(i)};
        const QString parameter =
            i % 4 ? QStringLiteral("truck A-%1").arg(i) : QStringLiteral("other %1").arg(i);
        if (InsertReading(db.get(), reading(time, values, parameter)) != 0) {
            err << "cannot insert a reading: " << DbLastError(db.get()) << "\n";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 ||
        (args.size() == 3 && args.at(2) != QLatin1String("--full-sheet"))) {
        err << "usage: records_export_fixtures OUTDIR [--full-sheet]\n";
        return 2;
    }
    const QDir dir(args.at(1));

    // Only the one .xlsx as long as a sheet holds, checked on its own.
    if (args.size() == 3) {
        const CFullSheet full(ExportMaxRows(EExportFormat::Xlsx));
        QString error;
        if (!WriteExport(EExportFormat::Xlsx, full, QStringLiteral("Full sheet"), dir.filePath("full.xlsx"),
                         &error)) {
            err << "full.xlsx: " << error << "\n";
            return 1;
        }
        return 0;
    }

    struct SFixture
    {
        QString name;
        QString title;
        CTable table;
    };
    const std::vector<SFixture> fixtures = {
        {"values", QStringLiteral("保存数据(2024-01-01到2024-03-31)"), valuesTable()},
        {"texts", QStringLiteral("Save date(2024-01-01-2024-03-31)"), textsTable()},
        {"empty", QStringLiteral("Empty list"), WideFixtureTable(3, 0)},
        {"wide13", QStringLiteral("a[b]c:d*e?f/g\\h"), WideFixtureTable(13, 4)},
        {"untitled", QString(), WideFixtureTable(2, 1)},
        {"quoted", QStringLiteral("'quoted'"), WideFixtureTable(2, 1)},
        {"longtext", QStringLiteral("Long text"), longTextTable()},
    };

    QJsonArray manifest;
    for (const SFixture& f : fixtures) {
        // What each format reports it cut, for the check to count on its own.
        QJsonObject cut;
        for (EExportFormat format : {EExportFormat::Xls, EExportFormat::Xlsx, EExportFormat::Csv}) {
            const QString file = f.name + ExportSuffix(format);
            QString error;
            SExportReport report;
            if (!WriteExport(format, f.table, f.title, dir.filePath(file), &error, {}, &report)) {
                err << file << ": " << error << "\n";
                return 1;
            }
            cut.insert(ExportSuffix(format).mid(1), report.cutCells);
        }
        QJsonObject description = describe(f.name, f.title, f.table);
        description.insert("cut", cut);
        manifest.append(description);
    }
    QFile out(dir.filePath("manifest.json"));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(manifest).toJson()) < 0) {
        err << "cannot write manifest.json\n";
        return 1;
    }

    if (!dir.mkpath("search") || !writeDatabase(dir.filePath("search/Tarelog.db"), err))
        return 1;
    return 0;
}
