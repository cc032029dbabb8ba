#include "VectorTable.h"

#include "records/ColumnWidth.h"
#include "records/ExcelHelper.h"
#include "records/ListExport.h"

#include <QtTest>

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
        QTest::newRow("first") << 1 << "A";
        QTest::newRow("last single") << 26 << "Z";
        QTest::newRow("first double") << 27 << "AA";
        QTest::newRow("AZ") << 52 << "AZ";
        QTest::newRow("BA") << 53 << "BA";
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
        QTest::newRow("31 kept") << "Save date(2024-01-01-2024-3-31)"
                                 << "Save date(2024-01-01-2024-3-31)";
        QTest::newRow("32 cut") << "Save date(2024-01-01-2024-03-31)"
                                << "Save date(2024-01-01-2024-03-31";
        QTest::newRow("Chinese title") << "保存数据(2024-01-01到2024-03-31)"
                                       << "保存数据(2024-01-01到2024-03-31)";
        QTest::newRow("forbidden") << "a[b]c:d*e?f/g\\h"
                                   << "a_b_c_d_e_f_g_h";
        QTest::newRow("apostrophes at the ends") << "'x'y'"
                                                 << "_x'y_";
        QTest::newRow("empty") << ""
                               << "Sheet1";
        QTest::newRow("pair at the cut") << QString(30, u'a') + "😀" << QString(30, u'a');
    }
    void sheetName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(ExcelHelper::SheetNameFor(title), name);
        ExcelHelper writer;
        writer.NewSingleSheetWorkbook(title);
        QCOMPARE(writer.workbook().sheetName(), name);
        QVERIFY(writer.SelectSheet(name));
    }

    void headerFormatsNeedAColumn()
    {
        ExcelHelper writer;
        writer.NewWorkbook();
        writer.WrapHeaderRow(0);
        writer.FillHeaderRow(0);
        writer.ColorHeaderFont(0);
        QVERIFY(writer.workbook().formats().empty());
        writer.WrapHeaderRow(3);
        writer.FillHeaderRow(3);
        writer.ColorHeaderFont(3);
        QCOMPARE(writer.workbook().formatAt(1, 2), quint8(XlsWrap | XlsFill | XlsWhiteFont));
        QCOMPARE(writer.workbook().formatAt(1, 3), quint8(0));
        QCOMPARE(writer.workbook().formatAt(2, 0), quint8(0));
    }

    void gridBorders_data()
    {
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastColumn");
        QTest::addColumn<bool>("drawn");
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
        QCOMPARE(writer.workbook().formats().empty(), !drawn);
        if (drawn) {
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
        writer.SetCell("00123", 3, 1);
        writer.SetCell(QString(u'a') + QChar(0xD800) + u'b', 3, 2);
        writer.SetCell(QString(40000, u'x'), 3, 3);
        writer.SetCell("gone", 4, 1);
        writer.SetCell("", 4, 1);
        const CXlsWorkbook& book = writer.workbook();
        QCOMPARE(book.cellText(2, 0).toString(), QString("00123"));
        QCOMPARE(book.cellText(2, 1).toString(), QString(u'a') + QChar::ReplacementCharacter + u'b');
        QCOMPARE(book.cellText(2, 2).size(), CXlsWorkbook::kMaxTextLength);
        QCOMPARE(book.cellRef(3, 0), CXlsWorkbook::kNoText);
    }

    void textWidths()
    {
        QCOMPARE(TextWidthInDigits(u"中文"), 2 * TextWidthInDigits(u"00"));
        QCOMPARE(TextWidthInDigits(u"𠀀"), 2.0); // a pair is one wide character
        QCOMPARE(TextWidthInDigits(u"0\n000\n00"), 3.0);
        QVERIFY(TextWidthInDigits(u"WWWW") > TextWidthInDigits(u"iiii"));
        QCOMPARE(ColumnWidthFor(0), 2340);
        QCOMPARE(ColumnWidthFor(100000), 255 * 256);
        QVERIFY(ColumnWidthFor(40) > ColumnWidthFor(20));
    }

    void fillSheet()
    {
        CVectorTable table;
        table.headers = {QString(45, u'h'), "毛重"};
        table.rows = {{"1", "0012"}, {"2", ""}, {"3", "中文"}};
        ExcelHelper writer;
        writer.NewSingleSheetWorkbook("t");
        QList<int> seen;
        const int rows = FillSheetFromList(table, writer, [&](int done, int total) {
            seen << done;
            return total == 3;
        });
        QCOMPARE(rows, 3);
        QCOMPARE(seen.last(), 3);
        const CXlsWorkbook& book = writer.workbook();
        QCOMPARE(book.cellText(1, 0).toString(), QString(39, u'h'));
        QCOMPARE(book.cellText(1, 1).toString(), QString("毛重"));
        QCOMPARE(book.cellText(2, 1).toString(), QString("0012"));
        QCOMPARE(book.cellText(4, 1).toString(), QString("中文"));
        QCOMPARE(book.rowHeights().at(1), 400);
        QCOMPARE(book.formatAt(1, 1), quint8(XlsWrap | XlsFill | XlsWhiteFont | XlsBorder));
        QCOMPARE(book.formatAt(3, 1), quint8(XlsBorder)); // the empty cell keeps its border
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
        QCOMPARE(FillSheetFromList(table, writer, [&](int done, int) { return ++calls < 3 && done < 5000; }),
                 -1);
        QCOMPARE(calls, 3);
        QVERIFY(writer.workbook().formats().empty());

        QString error;
        QVERIFY(!WriteWorkbook(table, "t", path("stopped.xls"), &error, [](int, int) { return false; }));
        QVERIFY(error.isEmpty());
        QVERIFY(!QFile::exists(path("stopped.xls")));
    }

    void rowLimit()
    {
        CVectorTable table;
        table.headers = {"a"};
        table.generator = [](int row, int) { return QString::number(row); };
        table.generatedRows = ExcelHelper::kMaxDataRows + 1;
        QString error;
        QVERIFY(!WriteWorkbook(table, "t", path("toolong.xls"), &error));
        QVERIFY(error.contains("65534"));
        QVERIFY(!QFile::exists(path("toolong.xls")));
        QVERIFY(ExportRowLimitMessage(ExcelHelper::kMaxDataRows).isEmpty());
    }

    void saveFailures()
    {
        CVectorTable table;
        table.headers = {"a"};
        table.rows = {{"1"}};
        QString error;
        QVERIFY(!WriteWorkbook(table, "t", path("missing/dir/out.xls"), &error));
        QVERIFY(!error.isEmpty());

        QVERIFY(QDir(m_dir.path()).mkdir("folder.xls"));
        error.clear();
        QVERIFY(!WriteWorkbook(table, "t", path("folder.xls"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(path("folder.xls")).isDir());

        // A cell the format cannot hold fails the save and leaves the old file.
        QVERIFY(WriteWorkbook(table, "t", path("kept.xls"), &error));
        const QByteArray before = [&] {
            QFile f(path("kept.xls"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ExcelHelper writer;
        writer.NewWorkbook();
        writer.SetCell("x", CXlsWorkbook::kMaxRows + 1, 1);
        writer.SetCell("y", 1, 1);
        QVERIFY(!writer.SaveWorkbookAs(path("kept.xls")));
        QVERIFY(writer.lastError().contains("65537"));
        QVERIFY(writer.workbookPath().isEmpty());
        QFile after(path("kept.xls"));
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    void saveAndClose()
    {
        ExcelHelper writer;
        QVERIFY(!writer.SaveWorkbookAs(path("none.xls")));
        writer.NewWorkbook();
        writer.SetCell("x", 1, 1);
        QVERIFY(writer.SaveWorkbookAs(path("saved.xls")));
        QCOMPARE(writer.workbookPath(), path("saved.xls"));
        QFile saved(path("saved.xls"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.read(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        writer.CloseWorkbook();
        QVERIFY(writer.workbookPath().isEmpty());
        QVERIFY(!writer.SaveWorkbookAs(path("closed.xls")));
        writer.NewWorkbook();
        QVERIFY(writer.workbook().cellText(0, 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestExcelHelper)
#include "tst_excelhelper.moc"
