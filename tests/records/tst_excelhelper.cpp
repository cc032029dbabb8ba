// SPDX-License-Identifier: GPL-3.0-or-later
#include "VectorTable.h"

#include "records/ColumnWidth.h"
#include "records/CsvExport.h"
#include "records/ExcelHelper.h"
#include "records/ListExport.h"

#include <QtTest>

// Runs without widgets. Every file it writes goes into m_dir, which is removed with the test
// object.
class TestExcelHelper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void columnLetters_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        // Columns are 1-based: 1 is A, 27 is AA (26 + 1), and 53 is BA (2 × 26 + 1).
        QTest::newRow("first") << 1 << "A";
        QTest::newRow("last single") << 26 << "Z";
        QTest::newRow("first double") << 27 << "AA";
        QTest::newRow("AZ") << 52 << "AZ";
        QTest::newRow("BA") << 53 << "BA";
        // 702 = 26 + 26 × 26 is the last two-letter column. 703 and 0 are out of range and give an
        // empty string.
        QTest::newRow("last double") << 702 << "ZZ";
        QTest::newRow("beyond") << 703 << "";
        QTest::newRow("zero") << 0 << "";
    }
    void columnLetters()
    {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(ExcelHelper::ColumnLetters(column), letters);
    }

    void sheetName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // 31 characters fit. One more drops the last character, here the closing parenthesis.
        QTest::newRow("31 kept") << "Save date(2024-01-01-2024-3-31)"
                                 << "Save date(2024-01-01-2024-3-31)";
        QTest::newRow("32 cut") << "Save date(2024-01-01-2024-03-31)"
                                << "Save date(2024-01-01-2024-03-31";
        // 27 characters, so the title is kept whole; non-Latin text needs no change.
        QTest::newRow("Chinese title") << "保存数据(2024-01-01到2024-03-31)"
                                       << "保存数据(2024-01-01到2024-03-31)";
        QTest::newRow("forbidden") << "a[b]c:d*e?f/g\\h"
                                   << "a_b_c_d_e_f_g_h";
        // An apostrophe is replaced only in the first and last position; the inner one stays.
        QTest::newRow("apostrophes at the ends") << "'x'y'"
                                                 << "_x'y_";
        // An empty title falls back to "Sheet1".
        QTest::newRow("empty") << ""
                               << "Sheet1";
        // 30 letters plus a surrogate pair make 32 UTF-16 units. Cutting at 31 would split the
        // pair, so the whole pair goes and 30 letters remain.
        QTest::newRow("pair at the cut") << QString(30, u'a') + "😀" << QString(30, u'a');
    }
    void sheetName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(ExcelHelper::SheetNameFor(title), name);
        ExcelHelper writer;
        // The same name must reach the workbook, and the workbook must find the sheet by it.
        writer.NewSingleSheetWorkbook(title);
        QCOMPARE(writer.workbook().sheetName(), name);
        QVERIFY(writer.SelectSheet(name));
    }

    void headerFormatsNeedAColumn()
    {
        ExcelHelper writer;
        writer.NewWorkbook();
        // A column count of 0 adds no format at all.
        writer.WrapHeaderRow(0);
        writer.FillHeaderRow(0);
        writer.ColorHeaderFont(0);
        QVERIFY(writer.workbook().formats().empty());
        writer.WrapHeaderRow(3);
        writer.FillHeaderRow(3);
        writer.ColorHeaderFont(3);
        // Three columns format zero-based row 1, cells 0 to 2, with all three flags; column 3 and
        // row 2 stay plain.
        QCOMPARE(writer.workbook().formatAt(1, 2), quint8(XlsWrap | XlsFill | XlsWhiteFont));
        QCOMPARE(writer.workbook().formatAt(1, 3), quint8(0));
        QCOMPARE(writer.workbook().formatAt(2, 0), quint8(0));
    }

    void gridBorders_data()
    {
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastColumn");
        QTest::addColumn<bool>("drawn");
        // lastRow 1 leaves no row below the title and lastColumn 0 leaves no column, so both draw
        // nothing and return false.
        QTest::newRow("title row only") << 1 << 3 << false;
        QTest::newRow("no column") << 5 << 0 << false;
        QTest::newRow("header only") << 2 << 1 << true;
        QTest::newRow("13 columns") << 6 << 13 << true;
    }
    void gridBorders()
    {
        QFETCH(int, lastRow);
        QFETCH(int, lastColumn);
        QFETCH(bool, drawn);
        ExcelHelper writer;
        writer.NewWorkbook();
        QCOMPARE(writer.DrawGridBorders(lastRow, lastColumn), drawn);
        // Formats exist exactly when borders were drawn.
        QCOMPARE(writer.workbook().formats().empty(), !drawn);
        if (drawn) {
            // Bordered cells are zero-based rows 1 to lastRow − 1 and columns 0 to lastColumn − 1.
            // The title row and the cells just past either end stay plain.
            QCOMPARE(writer.workbook().formatAt(lastRow - 1, lastColumn - 1), quint8(XlsBorder));
            QCOMPARE(writer.workbook().formatAt(1, 0), quint8(XlsBorder));
            QCOMPARE(writer.workbook().formatAt(lastRow, 0), quint8(0));
            QCOMPARE(writer.workbook().formatAt(1, lastColumn), quint8(0));
            QCOMPARE(writer.workbook().formatAt(0, 0), quint8(0));
        }
    }

    void cellTexts()
    {
        ExcelHelper writer;
        writer.NewWorkbook();
        // SetCell takes a 1-based row and column and stores the cell at (row − 1, column − 1).
        // "00123" stays text with its zeros.
        writer.SetCell("00123", 3, 1);
        // A lone high surrogate becomes U+FFFD, and the letters around it stay.
        writer.SetCell(QString(u'a') + QChar(0xD800) + u'b', 3, 2);
        // Longer texts are cut to kMaxTextLength.
        writer.SetCell(QString(40000, u'x'), 3, 3);
        writer.SetCell("gone", 4, 1);
        // Setting an empty text clears the cell, leaving no text reference.
        writer.SetCell("", 4, 1);
        const CXlsWorkbook& book = writer.workbook();
        QCOMPARE(book.cellText(2, 0).toString(), QString("00123"));
        QCOMPARE(book.cellText(2, 1).toString(), QString(u'a') + QChar::ReplacementCharacter + u'b');
        QCOMPARE(book.cellText(2, 2).size(), CXlsWorkbook::kMaxTextLength);
        QCOMPARE(book.cellRef(3, 0), CXlsWorkbook::kNoText);
    }

    void textWidths()
    {
        // Each CJK character counts as two digits.
        QCOMPARE(TextWidthInDigits(u"中文"), 2 * TextWidthInDigits(u"00"));
        QCOMPARE(TextWidthInDigits(u"𠀀"), 2.0); // a pair is one wide character
        // With several lines the widest one counts: "000" gives 3.
        QCOMPARE(TextWidthInDigits(u"0\n000\n00"), 3.0);
        QVERIFY(TextWidthInDigits(u"WWWW") > TextWidthInDigits(u"iiii"));
        QCOMPARE(ColumnWidthFor(0), 2340); // empty texts: the default width
        // Narrow texts (the row numbers) narrow the column below the default, with room to spare.
        QVERIFY(ColumnWidthFor(TextWidthInDigits(u"65534")) < 2340);
        // Five digits still get more than 256 × 5, leaving room beyond the text.
        QVERIFY(ColumnWidthFor(TextWidthInDigits(u"65534")) > 256 * 5);
        // A huge text width is capped at 255 × 256.
        QCOMPARE(ColumnWidthFor(100000), 255 * 256);
        // Below the cap, wider text gives a wider column.
        QVERIFY(ColumnWidthFor(40) > ColumnWidthFor(20));
    }

    void fillSheet()
    {
        CVectorTable table;
        // A 45-letter header and a two-ideograph header; the second data row has an empty cell.
        table.headers = {QString(45, u'h'), "毛重"};
        table.rows = {{"1", "0012"}, {"2", ""}, {"3", "中文"}};
        ExcelHelper writer;
        writer.NewSingleSheetWorkbook("t");
        QList<int> seen;
        // The callback lets the fill continue only while the total is the three rows; its last
        // report is 3 of 3.
        const int rows = FillSheetFromList(table, writer, [&](const SExportProgress& p) {
            seen << p.done;
            return p.total == 3;
        });
        // Returns the number of data rows written.
        QCOMPARE(rows, 3);
        QCOMPARE(seen.last(), 3);
        const CXlsWorkbook& book = writer.workbook();
        // The header is zero-based row 1 and its text is cut to 39 characters; data rows start at
        // row 2.
        QCOMPARE(book.cellText(1, 0).toString(), QString(39, u'h'));
        QCOMPARE(book.cellText(1, 1).toString(), QString("毛重"));
        QCOMPARE(book.cellText(2, 1).toString(), QString("0012"));
        QCOMPARE(book.cellText(4, 1).toString(), QString("中文"));
        // The header row gets height 400.
        QCOMPARE(book.rowHeights().at(1), 400);
        // Header cells get wrap, fill and white font plus the grid border.
        QCOMPARE(book.formatAt(1, 1), quint8(XlsWrap | XlsFill | XlsWhiteFont | XlsBorder));
        QCOMPARE(book.formatAt(3, 1), quint8(XlsBorder)); // the empty cell keeps its border
        // Row 5 is past the last data row (rows 2 to 4), so it is plain.
        QCOMPARE(book.formatAt(5, 1), quint8(0));
        QVERIFY(book.columnWidth(0) > book.columnWidth(1)); // 39 letters against 2 ideographs
    }

    void fillSheetStops()
    {
        CVectorTable table;
        table.headers = {"a"};
        table.generatedRows = 5000;
        table.generator = [](int row, int) { return QString::number(row); };
        ExcelHelper writer;
        writer.NewWorkbook();
        int calls = 0;
        // The callback returns false on its third call, so the fill stops and returns −1.
        QCOMPARE(FillSheetFromList(table, writer,
                                   [&](const SExportProgress& p) { return ++calls < 3 && p.done < 5000; }),
                 -1);
        QCOMPARE(calls, 3);
        // Formats are applied only after all rows, so a stopped fill leaves none.
        QVERIFY(writer.workbook().formats().empty());

        QString error;
        // A stop from the callback is not an error: false comes back with an empty error and no
        // file.
        QVERIFY(!WriteWorkbook(table, "t", path("stopped.xls"), &error,
                               [](const SExportProgress&) { return false; }));
        QVERIFY(error.isEmpty());
        QVERIFY(!QFile::exists(path("stopped.xls")));
    }

    void rowLimit()
    {
        CVectorTable table;
        table.headers = {"a"};
        table.generator = [](int row, int) { return QString::number(row); };
        // One row over the .xls data limit.
        table.generatedRows = ExcelHelper::kMaxDataRows + 1;
        QString error;
        QVERIFY(!WriteWorkbook(table, "t", path("toolong.xls"), &error));
        // The refusal names the limit, 65534, formatted by the current locale.
        QVERIFY(error.contains(QLocale().toString(65534)));
        QVERIFY(!QFile::exists(path("toolong.xls")));
        // Exactly kMaxDataRows rows need no refusal.
        QVERIFY(ExportRowLimitMessage(ExcelHelper::kMaxDataRows).isEmpty());
    }

    void saveFailures()
    {
        CVectorTable table;
        table.headers = {"a"};
        table.rows = {{"1"}};
        QString error;
        // A folder that does not exist fails the save and gives a reason.
        QVERIFY(!WriteWorkbook(table, "t", path("missing/dir/out.xls"), &error));
        QVERIFY(!error.isEmpty());

        QVERIFY(QDir(m_dir.path()).mkdir("folder.xls"));
        error.clear();
        // A folder at the target path fails the save and is left as a folder.
        QVERIFY(!WriteWorkbook(table, "t", path("folder.xls"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(path("folder.xls")).isDir());

        // A cell the format cannot hold fails the save and leaves the old file.
        QVERIFY(WriteWorkbook(table, "t", path("kept.xls"), &error));
        // Keeps the first save's bytes to compare after the failed save.
        const QByteArray before = [&] {
            QFile f(path("kept.xls"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ExcelHelper writer;
        writer.NewWorkbook();
        // kMaxRows + 1 puts the cell one row past the format's last row, and the error names that
        // row number, 65537.
        writer.SetCell("x", CXlsWorkbook::kMaxRows + 1, 1);
        // A valid cell added afterwards does not make the save succeed.
        writer.SetCell("y", 1, 1);
        QVERIFY(!writer.SaveWorkbookAs(path("kept.xls")));
        QVERIFY(writer.lastError().contains("65537"));
        // A failed save records no path.
        QVERIFY(writer.workbookPath().isEmpty());
        QFile after(path("kept.xls"));
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    void saveAndClose()
    {
        ExcelHelper writer;
        // With no workbook made yet, saving fails.
        QVERIFY(!writer.SaveWorkbookAs(path("none.xls")));
        writer.NewWorkbook();
        writer.SetCell("x", 1, 1);
        QVERIFY(writer.SaveWorkbookAs(path("saved.xls")));
        QCOMPARE(writer.workbookPath(), path("saved.xls"));
        QFile saved(path("saved.xls"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file starts with the fixed eight bytes the .xls writer puts first.
        QCOMPARE(saved.read(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        writer.CloseWorkbook();
        // Closing clears the path, and saving fails until a new workbook is made.
        QVERIFY(writer.workbookPath().isEmpty());
        QVERIFY(!writer.SaveWorkbookAs(path("closed.xls")));
        writer.NewWorkbook();
        // A new workbook starts empty.
        QVERIFY(writer.workbook().cellText(0, 0).isEmpty());
    }
    // ---- the formats beside .xls -------------------------------------------

    void plainDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        // Accepted: an optional sign, digits with no leading zero unless the integer part is 0,
        // and an optional fraction with digits on both sides of the point. There is no range
        // limit, so the 19-digit integer passes.
        for (const char* text :
             {"12.50", "-1.5", "0.25", "+3", "0", "0.0", "-0", "100", "9999999999999999999"})
            QTest::newRow(text) << text << true;
        // Rejected: leading zeros, a missing side of the point, exponents, group separators,
        // spaces, units, repeated or lone signs, empty text, hex and non-ASCII digits.
        for (const char* text : {"00123", "007.5", "00", "-01", "12.", ".5", "1e5", "12,5", "1 000", " 12.50",
                                 "12.50kg", "+-1", "-", "+", "", "1.2.3", "=1+2", "0x10", "١٢"})
            QTest::newRow(text) << text << false;
    }
    void plainDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainDecimal(text), plain);
    }

    void csvField_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("plain") << "abc" << false << QByteArray("abc");
        QTest::newRow("empty") << "" << false << QByteArray("");
        // A comma, double quote, line feed or carriage return puts the field in quotes, with each
        // inner quote doubled.
        QTest::newRow("comma") << "a,b" << false << QByteArray("\"a,b\"");
        QTest::newRow("quotes doubled") << "say \"hi\"" << false << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("line feed") << "a\nb" << false << QByteArray("\"a\nb\"");
        QTest::newRow("carriage return") << "a\rb" << false << QByteArray("\"a\rb\"");
        QTest::newRow("CJK") << "钢材" << false << QByteArray("\xE9\x92\xA2\xE6\x9D\x90");
        // Text keeps its surrounding spaces. With number set the spaces are trimmed and a plain
        // decimal is written as it is.
        QTest::newRow("spaces kept in text") << " 12.50 " << false << QByteArray(" 12.50 ");
        QTest::newRow("spaces dropped in a number") << " 12.50 " << true << QByteArray("12.50");
        // A leading =, +, -, @, tab or carriage return gets an apostrophe in front; quoting is
        // still applied afterwards when needed.
        QTest::newRow("formula") << "=1+2" << false << QByteArray("'=1+2");
        QTest::newRow("plus") << "+x" << false << QByteArray("'+x");
        QTest::newRow("minus") << "-x" << false << QByteArray("'-x");
        QTest::newRow("at") << "@SUM(A1)" << false << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << "\tx" << false << QByteArray("'\tx");
        QTest::newRow("carriage return first") << "\rx" << false << QByteArray("\"'\rx\"");
        QTest::newRow("formula with comma") << "=SUM(A1,A2)" << false << QByteArray("\"'=SUM(A1,A2)\"");
        // A plain decimal gets no apostrophe even with its minus sign and with number unset.
        QTest::newRow("negative number") << "-1.5" << false << QByteArray("-1.5");
        QTest::newRow("signed number") << "+12" << true << QByteArray("+12");
        // Trimming leaves "+  12.50", which is not a plain decimal, so it is handled as text with
        // a leading "+".
        QTest::newRow("sign then spaces") << "+  12.50" << true << QByteArray("'+  12.50");
        QTest::newRow("minus padded number") << "  -1.5 " << true << QByteArray("-1.5");
        // With number set the value is trimmed to "=1" first, then prefixed.
        QTest::newRow("formula after spaces in a number") << "  =1" << true << QByteArray("'=1");
        // Without number the leading space stays first, so nothing is added.
        QTest::newRow("not first") << " =1" << false << QByteArray(" =1");
    }
    void csvField()
    {
        QFETCH(QString, value);
        QFETCH(bool, number);
        QFETCH(QByteArray, field);
        // Starting from "x" checks that the field is appended rather than replacing the buffer.
        QByteArray out("x");
        AppendCsvField(out, value, number);
        QCOMPARE(out, "x" + field);
    }

    void formatForSuffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format"); // -1: none
        QTest::newRow("xls") << "out.xls" << int(EExportFormat::Xls);
        // The suffix match ignores case.
        QTest::newRow("XLS") << "OUT.XLS" << int(EExportFormat::Xls);
        // Only the last suffix counts: a folder named dir.xls does not matter, and "data.xls.old"
        // matches none.
        QTest::newRow("xlsx") << "dir.xls/out.xlsx" << int(EExportFormat::Xlsx);
        QTest::newRow("csv") << "out.Csv" << int(EExportFormat::Csv);
        QTest::newRow("txt") << "out.txt" << -1;
        QTest::newRow("no suffix") << "out" << -1;
        QTest::newRow("xls in the middle") << "data.xls.old" << -1;
        // Only xls, xlsx and csv are known; xlsm and txt give none.
        QTest::newRow("xlsm") << "out.xlsm" << -1;
    }
    void formatForSuffix()
    {
        QFETCH(QString, path);
        QFETCH(int, format);
        const std::optional<EExportFormat> found = ExportFormatForSuffix(path);
        QCOMPARE(found ? int(*found) : -1, format);
    }

    void rowLimits_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message"); // a part of it; empty when the rows fit
        const int xls = int(EExportFormat::Xls), xlsx = int(EExportFormat::Xlsx),
                  csv = int(EExportFormat::Csv);
        // .xls takes 65534 data rows, .xlsx 1048574, and CSV any int count.
        QTest::newRow(".xls full") << xls << 65534 << "";
        // Counts as the interface language writes them ("1,048,574" in English).
        const QString most = QLocale().toString(1048574);
        // One row over the .xls limit points to .xlsx; past the .xlsx limit as well, it points to
        // CSV.
        QTest::newRow(".xls one more") << xls << 65535 << "(*.xlsx) holds up to " + most + " rows";
        QTest::newRow(".xls beyond .xlsx") << xls << 1048575 << "Export it as CSV";
        QTest::newRow(".xlsx full") << xlsx << 1048574 << "";
        QTest::newRow(".xlsx one more") << xlsx << 1048575 << "at most " + most + " rows";
        QTest::newRow(".csv") << csv << std::numeric_limits<int>::max() << "";
    }
    void rowLimits()
    {
        QFETCH(int, format);
        QFETCH(int, rows);
        QFETCH(QString, message);
        const QString refusal = ExportRowLimitMessage(rows, EExportFormat(format));
        QCOMPARE(refusal.isEmpty(), message.isEmpty());
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        // ExportMaxRows agrees with the message: the rows fit exactly when no refusal is returned.
        QCOMPARE(ExportMaxRows(EExportFormat(format)) >= rows, message.isEmpty());
    }

    // Refused before a cell is read, so before anything is written.
    void xlsxRowLimit()
    {
        CVectorTable table;
        table.headers = {"a"};
        int reads = 0;
        // Counts every cell that is read.
        table.generator = [&](int row, int) {
            ++reads;
            return QString::number(row);
        };
        // One row over the .xlsx limit.
        table.generatedRows = ExportMaxRows(EExportFormat::Xlsx) + 1;
        QString error;
        QVERIFY(!WriteExport(EExportFormat::Xlsx, table, "t", path("toolong.xlsx"), &error));
        QVERIFY(error.contains(QLocale().toString(1048574)));
        // No cell was read before the refusal.
        QCOMPARE(reads, 0);
        QVERIFY(!QFile::exists(path("toolong.xlsx")));
    }

    // Stopped or failed, no format leaves anything at the path: not a new
    // file, and an old one as it was.
    void stopsAndFailures_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow(".xls") << int(EExportFormat::Xls);
        QTest::newRow(".xlsx") << int(EExportFormat::Xlsx);
        QTest::newRow(".csv") << int(EExportFormat::Csv);
    }
    void stopsAndFailures()
    {
        QFETCH(int, format);
        const EExportFormat f = EExportFormat(format);
        CVectorTable table;
        table.headers = {"a", "b"};
        table.generatedRows = 3000;
        // Each cell gets a distinct value, and 3000 rows give the callback several reports.
        table.generator = [](int row, int column) { return QString::number(row * 2 + column); };

        int calls = 0;
        // The callback lets the export continue on the first two calls and stops it on the third.
        auto stopAtThird = [&](const SExportProgress& p) { return ++calls < 3 && p.done <= p.total; };
        // Setting "x" beforehand shows that a stop clears the error.
        QString error = "x";
        const QString fresh = path("stopped" + ExportSuffix(f));
        QVERIFY(!WriteExport(f, table, "t", fresh, &error, stopAtThird));
        QVERIFY(error.isEmpty());
        QCOMPARE(calls, 3);
        QVERIFY(!QFile::exists(fresh));

        const QString old = path("old" + ExportSuffix(f));
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old contents");
        }
        // Stops once 2000 rows are done, writing to a path that already holds an older file.
        QVERIFY(
            !WriteExport(f, table, "t", old, &error, [](const SExportProgress& p) { return p.done < 2000; }));
        QFile kept(old);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old contents"));
        // No file with "stopped" in its name remains, whether from the first attempt or any
        // temporary file it made.
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).filter("stopped").isEmpty());

        // A folder that is not there: a reason, no file.
        error.clear();
        QVERIFY(!WriteExport(f, table, "t", path("missing/dir/out" + ExportSuffix(f)), &error));
        QVERIFY(!error.isEmpty());
    }

    // The progress reaches the end, in order, and the file is complete: the rows
    // first, then the workbook's closing as a step of its own (a CSV file has
    // none), ending only once the file is written.
    void progressToTheEnd_data() { stopsAndFailures_data(); }
    void progressToTheEnd()
    {
        QFETCH(int, format);
        const EExportFormat f = EExportFormat(format);
        CVectorTable table;
        table.headers = {"a"};
        table.generatedRows = 5000;
        table.generator = [](int row, int) { return QString::number(row); };
        QList<int> rows;
        QList<int> closing;
        QString error;
        const QString file = path("whole" + ExportSuffix(f));
        QVERIFY(WriteExport(f, table, "t", file, &error, [&](const SExportProgress& p) {
            // Row reports come first. A row report after closing has begun makes the callback stop
            // the export, which fails the check.
            if (p.phase == SExportProgress::Rows) {
                if (!closing.isEmpty())
                    return false; // rows after the closing began: out of order
                rows << p.done;
                // Returning true only while the total is 5000 makes a wrong total stop the export.
                return p.total == 5000;
            }
            closing << p.done;
            // Closing reports must carry kClosingSteps as their total.
            return p.total == SExportProgress::kClosingSteps;
        }));
        QVERIFY(error.isEmpty());
        QCOMPARE(rows.last(), 5000);
        QVERIFY(std::is_sorted(rows.begin(), rows.end()));
        if (f == EExportFormat::Csv) {
            QVERIFY(closing.isEmpty());
        } else {
            // Closing reports at least its start (0) and its end (kClosingSteps).
            QVERIFY(closing.size() >= 2);
            QCOMPARE(closing.first(), 0);
            QCOMPARE(closing.last(), int(SExportProgress::kClosingSteps));
            QVERIFY(std::is_sorted(closing.begin(), closing.end()));
            // Full only at the end: the one step at its end is the last one.
            QCOMPARE(closing.count(SExportProgress::kClosingSteps), 1);
        }
        // A size above 5000 bytes checks that the rows reached the file.
        QVERIFY(QFileInfo(file).size() > 5000);
    }
};

QTEST_GUILESS_MAIN(TestExcelHelper)
#include "tst_excelhelper.moc"
