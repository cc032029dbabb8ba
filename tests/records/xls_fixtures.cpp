// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the workbooks that check_xls.py reads back with an independent reader.
// Each workbook goes through the same WriteWorkbook the program uses; the
// manifest holds the source table of each, so the reader checks the rules
// (heading cut, sheet name, layout) on its own.

#include "FixtureTable.h"
#include "records/ListExport.h"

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

// Concatenates piece the given number of times; zero or fewer gives an empty string.
QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Gives length characters counting up from U+4E00 plus first, wrapping after 0x5000 code points.
// So cjk(0, 20) is U+4E00 to U+4E13, each a single UTF-16 unit.
QString cjk(int first, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(0x4E00 + (first + i) % 0x5000);
    return text;
}

// Cells for the reader to compare: leading zeros, empty cells, a two-line cell, apostrophes,
// accented and wide CJK text, and headings of very different widths.
CTable basicTable()
{
    CTable t;
    t.headers = {QStringLiteral("序号"),
                 QStringLiteral("毛重"),
                 QStringLiteral("Short"),
                 QStringLiteral("A heading of exactly forty-five characters..."),
                 QStringLiteral("宽宽宽宽宽宽宽宽宽宽宽宽宽宽宽宽宽宽宽宽"),
                 QStringLiteral("Narrow")};
    t.rows = {
        {"1", "0012", "x", "", cjk(0, 20), "00000000000000000000"},
        {"2", "00123", "", "multi\nline text that is long on its second line", "中文", "-1.50"},
        {"3", "", "café", "'quoted'", "", ""},
    };
    return t;
}

// Enough text in enough shapes that the shared strings cross many record
// boundaries: compressed and UTF-16 strings, surrogate pairs at every
// alignment, and strings longer than a whole record.
CTable sstTable()
{
    CTable t;
    t.headers = {QStringLiteral("No."), QStringLiteral("中文"), QStringLiteral("Emoji"),
                 QStringLiteral("Latin-1")};
    // Lengths vary with r: 1 to 50 CJK characters; 1 to 11 emoji after 0 to 2 CJK characters, so
    // surrogate pairs start at shifting offsets; and 0 to 12 trailing x's.
    for (int r = 0; r < 3000; ++r) {
        t.rows.push_back({QString::number(r + 1), cjk(r * 3, r * 7 % 50 + 1),
                          cjk(r, r % 3) + repeated(QStringLiteral("😀"), r % 11 + 1) + QStringLiteral("é"),
                          QStringLiteral("café ñ ß %1").arg(r) + repeated(QStringLiteral("x"), r % 13)});
    }
    // One row far longer than a record: 20000 CJK units, 9000 emoji (18000 UTF-16 units) and 20000
    // ASCII characters.
    t.rows.push_back({QStringLiteral("long"), cjk(7, 20000), repeated(QStringLiteral("😀"), 9000),
                      repeated(QStringLiteral("abcdefghij"), 2000)});
    // 40 more rows that grow steadily: 700 to 2143 party emoji, and 1000 to 5407 ü.
    for (int k = 0; k < 40; ++k)
        t.rows.push_back({QString::number(k), cjk(k, k % 2), repeated(QStringLiteral("🎉"), 700 + k * 37),
                          repeated(QStringLiteral("ü"), 1000 + k * 113)});
    return t;
}

// Records the table as given, not as written, so the reader works out the expected headings and
// sheet names itself.
QJsonObject describe(const QString& file, const QString& title, const CTable& table)
{
    QJsonArray rows;
    for (const QStringList& row : table.rows)
        rows.append(QJsonArray::fromStringList(row));
    return {{"file", file},
            {"title", title},
            {"headers", QJsonArray::fromStringList(table.headers)},
            {"rows", rows}};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // Takes exactly one argument, the output folder, which must already exist because nothing here
    // creates it.
    if (app.arguments().size() != 2) {
        err << "usage: records_xls_fixtures OUTDIR\n";
        return 2;
    }
    const QDir dir(app.arguments().at(1));

    struct SFixture
    {
        QString file;
        QString title;
        CTable table;
    };
    // Titles exercise sheet naming: 31 and 32 characters straddle Excel's 31-character sheet-name
    // limit. Others carry characters Excel forbids in sheet names, surrounding apostrophes, or no
    // title at all.
    std::vector<SFixture> fixtures = {
        {"basic.xls", QStringLiteral("保存数据(2024-01-01到2024-03-31)"), basicTable()},
        {"empty.xls", QStringLiteral("Empty list"), WideFixtureTable(3, 0)},
        {"wide13.xls", QStringLiteral("Thirteen"), WideFixtureTable(13, 4)},
        {"name31.xls", QStringLiteral("Save date(2024-01-01-2024-3-31)"), WideFixtureTable(2, 1)},
        {"name32.xls", QStringLiteral("Save date(2024-01-01-2024-03-31)"), WideFixtureTable(2, 1)},
        {"forbidden.xls", QStringLiteral("a[b]c:d*e?f/g\\h"), WideFixtureTable(2, 1)},
        {"quoted.xls", QStringLiteral("'quoted'"), WideFixtureTable(2, 1)},
        {"untitled.xls", QString(), WideFixtureTable(2, 1)},
        {"sst.xls", QStringLiteral("SST"), sstTable()},
        {"maxrows.xls", QStringLiteral("Full sheet"), WideFixtureTable(2, 65534)},
    };

    QJsonArray manifest;
    for (const SFixture& f : fixtures) {
        QString error;
        // Stops at the first workbook that fails, with exit 1, before manifest.json is written.
        if (!WriteWorkbook(f.table, f.title, dir.filePath(f.file), &error)) {
            err << f.file << ": " << error << "\n";
            return 1;
        }
        manifest.append(describe(f.file, f.title, f.table));
    }
    QFile out(dir.filePath("manifest.json"));
    // A failed open or a failed write both give exit 1.
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(manifest).toJson()) < 0) {
        err << "cannot write manifest.json\n";
        return 1;
    }
    return 0;
}
