// SPDX-License-Identifier: GPL-3.0-or-later
#include "VectorTable.h"

#include "records/ExportCommand.h"
#include "records/ListExport.h"

#include <QCryptographicHash>
#include <QtTest>

// Every dialog of the export answered by the test, and what it was asked.
struct SScript
{
    // An empty path is how the hook reports a cancelled dialog, as cancelledDialog relies on.
    // Otherwise it is the name as typed, before the export adds any suffix.
    QString chosenPath;
    QString chosenFilter; // empty: the one the dialog preselects
    // Answers the replace question only.
    bool replace = true;
    // Answers every other question, which in these tests is the offer to open the finished file.
    bool open = false;
    bool opens = true; // the system has a program for the file

    // Each hook appends here on every call, in order, so a test can check both what was asked and
    // how many times.
    QStringList initialNames;
    QStringList filters;
    QStringList preselected;
    QStringList questions;
    QStringList errors;
    QStringList opened;

    // The lambdas capture this, so the SScript must outlive every export call that uses these
    // hooks. Each test keeps it on its stack for the whole call.
    SExportHooks hooks()
    {
        SExportHooks h;
        h.chooseFile = [this](QWidget*, const QString& initialName, const QString& filter,
                              QString* selectedFilter) {
            initialNames << initialName;
            filters << filter;
            // The preselection is recorded before it may be overwritten, so cancelledDialog can
            // see which filter the export offered first.
            preselected << *selectedFilter;
            if (!chosenFilter.isEmpty())
                *selectedFilter = chosenFilter;
            return chosenPath;
        };
        h.ask = [this](QWidget*, const QString&, const QString& text) {
            questions << text;
            // Questions are told apart by their text: one containing the replace wording gets
            // replace, and any other gets open. existingFile compares that wording exactly, so it
            // reaches the hook untranslated.
            return text.contains(QStringLiteral("已经存在")) ? replace : open;
        };
        h.showError = [this](QWidget*, const QString&, const QString& text) { errors << text; };
        h.openFile = [this](const QString& path) {
            opened << path;
            // False makes the export report that no program could open the file, as
            // noProgramToOpenIsSaid checks.
            return opens;
        };
        return h;
    }
};

class TestExportCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A two-row table, filled once in initTestCase and shared by the tests that need no special
    // content.
    CVectorTable m_table;
    QTranslator m_english;
    // Also the initial file name offered to the dialog (see cancelledDialog); its parentheses go
    // through unchanged.
    const QString m_title = QStringLiteral("保存数据(2024-01-01到2024-03-31)");

    // Returns empty when the file cannot be opened, so a missing file simply fails the startsWith
    // and equality checks.
    QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // The English texts with their plural forms, numbers as English writes them.
        QVERIFY(m_english.load(":/i18n/tarelog_en"));
        QCoreApplication::installTranslator(&m_english);
        // Fixes the locale so QLocale().toString groups digits the same way on every machine. The
        // expected texts are built with it, e.g. 32767 becomes "32,767".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_table.headers = {"序号", "毛重"};
        m_table.rows = {{"1", "0012"}, {"2", "13.5"}};
    }

    // The rows pin the single-format rule: .xls is appended unless the name already holds a
    // lower-case ".xls" anywhere. So "report.XLS" becomes "report.XLS.xls", while "data.xls.old"
    // and "book.xlsx" stay as they are.
    void exportPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("path");
        QTest::newRow("bare") << "report"
                              << "report.xls";
        QTest::newRow("with extension") << "report.xls"
                                        << "report.xls";
        QTest::newRow("upper case") << "report.XLS"
                                    << "report.XLS.xls";
        QTest::newRow("in the middle") << "data.xls.old"
                                       << "data.xls.old";
        QTest::newRow("xlsx") << "book.xlsx"
                              << "book.xlsx";
    }
    void exportPath()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        QCOMPARE(ExportPathFor(chosen), path);
    }

    // A suffix the operator typed decides the format over the chosen filter; only a name without
    // one takes the filter's suffix.
    void exportTarget_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<EExportFormat>("filter");
        QTest::addColumn<QString>("path");
        QTest::addColumn<EExportFormat>("format");
        const EExportFormat xls = EExportFormat::Xls, xlsx = EExportFormat::Xlsx, csv = EExportFormat::Csv;
        QTest::newRow("bare, .xlsx filter") << "report" << xlsx << "report.xlsx" << xlsx;
        QTest::newRow("bare, .xls filter") << "report" << xls << "report.xls" << xls;
        QTest::newRow("bare, .csv filter") << "report" << csv << "report.csv" << csv;
        QTest::newRow("typed .xls wins") << "report.xls" << xlsx << "report.xls" << xls;
        QTest::newRow("typed .xlsx wins") << "report.xlsx" << xls << "report.xlsx" << xlsx;
        QTest::newRow("typed .CSV wins") << "report.CSV" << xls << "report.CSV" << csv;
        // Upper-case .XLS is not taken as a typed suffix, so the single-format rule applies and
        // the result is .xls whatever the filter.
        QTest::newRow("typed .XLS keeps the old rule") << "report.XLS" << csv << "report.XLS.xls" << xls;
        QTest::newRow(".xls in the middle, .xls filter") << "data.xls.old" << xls << "data.xls.old" << xls;
        // A .xls inside the name is not its suffix here, so the .csv filter appends .csv.
        QTest::newRow(".xls in the middle, .csv filter")
            << "data.xls.old" << csv << "data.xls.old.csv" << csv;
        // Only the file name's own suffix counts; the dotted folder above it does not make this a
        // CSV.
        QTest::newRow("dotted folder") << "/tmp/a.csv/report" << xlsx << "/tmp/a.csv/report.xlsx" << xlsx;
    }
    void exportTarget()
    {
        QFETCH(QString, chosen);
        QFETCH(EExportFormat, filter);
        QFETCH(QString, path);
        QFETCH(EExportFormat, format);
        const SExportTarget target = ExportTargetFor(chosen, filter);
        QCOMPARE(target.path, path);
        QCOMPARE(target.format, format);
    }

    // Filter order matters: the first, .xlsx, is the one the dialog preselects and the format an
    // empty filter maps to.
    void filterFormats()
    {
        const QStringList filters = ExportFilters().split(";;");
        QCOMPARE(filters,
                 QStringList({"Excel workbook (*.xlsx)", "Excel 97-2003 workbook (*.xls)", "CSV (*.csv)"}));
        QCOMPARE(ExportFormatForFilter(filters[0]), EExportFormat::Xlsx);
        QCOMPARE(ExportFormatForFilter(filters[1]), EExportFormat::Xls);
        QCOMPARE(ExportFormatForFilter(filters[2]), EExportFormat::Csv);
        // The pattern names the format whatever the language of the name.
        QCOMPARE(ExportFormatForFilter(QStringLiteral("Excel 97-2003 活页簿 (*.xls)")), EExportFormat::Xls);
        QCOMPARE(ExportFormatForFilter(QString()), EExportFormat::Xlsx);
    }

    // QtTest runs slots in declaration order, so this runs before any test writes into the shared
    // m_dir; the empty-folder check depends on that.
    void cancelledDialog()
    {
        SScript script;
        // An empty chosen path means a cancelled dialog: the export returns 0 and asks nothing
        // further.
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, script.hooks()), 0);
        QCOMPARE(script.initialNames, QStringList{m_title});
        QCOMPARE(script.filters, QStringList{ExportFilters()});
        QCOMPARE(script.preselected, QStringList{"Excel workbook (*.xlsx)"});
        QVERIFY(script.questions.isEmpty());
        QVERIFY(QDir(m_dir.path()).isEmpty());
    }

    void writesAndOffersToOpen_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("progressRows");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("magic");
        // Expected opening bytes per format: the OLE compound-file signature for .xls, a ZIP local
        // header for .xlsx, and the UTF-8 byte order mark for .csv.
        const QByteArray ole("\xD0\xCF\x11\xE0"), zip("PK\x03\x04"), bom("\xEF\xBB\xBF");
        const QString xls = "Excel 97-2003 workbook (*.xls)";
        // progressRows 2000 is well above the table's two rows; the rows named for a progress
        // dialog set it to 0.
        QTest::newRow("open it") << xls << true << 2000 << ".xls" << ole;
        QTest::newRow("leave it") << xls << false << 2000 << ".xls" << ole;
        QTest::newRow("behind a progress dialog") << xls << false << 0 << ".xls" << ole;
        // An empty filter leaves the dialog's preselection, .xlsx, in place.
        QTest::newRow(".xlsx, preselected") << QString() << false << 2000 << ".xlsx" << zip;
        QTest::newRow(".xlsx behind a progress dialog") << QString() << true << 0 << ".xlsx" << zip;
        QTest::newRow(".csv") << "CSV (*.csv)" << false << 0 << ".csv" << bom;
    }
    void writesAndOffersToOpen()
    {
        QFETCH(QString, filter);
        QFETCH(bool, open);
        QFETCH(int, progressRows);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, magic);
        SScript script;
        // A name with no suffix, so the export appends the chosen format's suffix; the row values
        // and that suffix keep the paths apart.
        script.chosenPath = m_dir.filePath(QString("out%1%2").arg(open).arg(progressRows));
        script.chosenFilter = filter;
        script.open = open;
        SExportHooks hooks = script.hooks();
        hooks.progressRows = progressRows;
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, hooks), 1);
        const QString path = script.chosenPath + suffix;
        QVERIFY(contents(path).startsWith(magic));
        // Exactly one question, the open offer, because the target did not exist yet; the path in
        // it uses native separators.
        QCOMPARE(script.questions, QStringList{QStringLiteral("导出报表保存于") +
                                               QDir::toNativeSeparators(path) + "是否打开?"});
        // openFile is called only when the operator accepted the offer.
        QCOMPARE(script.opened, open ? QStringList{path} : QStringList{});
        QVERIFY(script.errors.isEmpty());
    }

    // Texts longer than a cell holds are cut in the workbooks, and the finishing
    // question says how many; a CSV file keeps them whole and says nothing.
    void cutCellsAreCounted_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("cut");
        QTest::newRow(".xls") << "Excel 97-2003 workbook (*.xls)"
                              << ".xls" << 3;
        QTest::newRow(".xlsx") << "Excel workbook (*.xlsx)"
                               << ".xlsx" << 3;
        QTest::newRow(".csv") << "CSV (*.csv)"
                              << ".csv" << 0;
    }
    void cutCellsAreCounted()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QFETCH(int, cut);
        CVectorTable table;
        table.headers = {"Id", "Text", "N"};
        // Cut count 3: the 40000 x's in row 1 and both cells of row 3 exceed 32767 characters. Row
        // 2 has exactly 32767 and stays whole.
        table.rows = {{"1", QString(40000, u'x'), "1"},
                      {"2", QString(32767, u'y'), "2"}, // as much as a cell holds: whole
                      {"3", QString(32768, u'z'), QString(33000, u'9')},
                      {"4", "short", "4"}};
        SScript script;
        // The name already carries the suffix, so the export writes to chosenPath itself, which
        // the endsWith check below relies on.
        script.chosenPath = m_dir.filePath("cut" + suffix);
        script.chosenFilter = filter;
        QCOMPARE(ExportListToExcel(nullptr, table, m_title, script.hooks()), 1);
        QCOMPARE(script.questions.size(), 1);
        const QString question = script.questions.first();
        QVERIFY2(question.endsWith(QStringLiteral("导出报表保存于") +
                                   QDir::toNativeSeparators(script.chosenPath) + "是否打开?"),
                 qPrintable(question));
        // With nothing cut, the question is only the open offer, with no count sentence before it.
        if (cut == 0) {
            QVERIFY(question.startsWith(QStringLiteral("导出报表保存于")));
        } else {
            // The count sentence comes from the English translator with its plural form. The limit
            // is formatted by the locale set in initTestCase.
            QVERIFY2(question.startsWith(QString("%1 cells were longer than a cell holds and were cut to %2 "
                                                 "characters.\n\n")
                                             .arg(cut)
                                             .arg(QLocale().toString(32767))),
                     qPrintable(question));
        }
    }

    // The operator wants the file opened and the system has no program for it: said so.
    void noProgramToOpenIsSaid()
    {
        SScript script;
        // The typed .csv suffix wins over the preselected .xlsx filter, so the saved path is
        // exactly chosenPath.
        script.chosenPath = m_dir.filePath("unopenable.csv");
        script.open = true;
        script.opens = false;
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, script.hooks()), 1);
        // openFile is still called once; its false return is what produces the single error.
        QCOMPARE(script.opened, QStringList{script.chosenPath});
        QCOMPARE(script.errors.size(), 1);
        QVERIFY(script.errors.first().contains(QDir::toNativeSeparators(script.chosenPath)));
        QVERIFY(QFileInfo(script.chosenPath).isFile()); // saved all the same
    }

    void existingFile_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("keep it") << false;
        QTest::newRow("replace it") << true;
    }
    void existingFile()
    {
        QFETCH(bool, replace);
        // The typed .xls suffix keeps the export's target equal to the file written below, so the
        // replace question is asked.
        const QString path = m_dir.filePath(QString("existing%1.xls").arg(replace));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents");
        }
        SScript script;
        script.chosenPath = path;
        script.replace = replace;
        // Declining to replace ends the export with 0 before anything is written.
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, script.hooks()), replace ? 1 : 0);
        QVERIFY(!script.questions.isEmpty());
        QCOMPARE(script.questions.first(),
                 QDir::toNativeSeparators(path) + QStringLiteral(" 已经存在，要替换它吗？"));
        // The old contents survive only when replacing was declined.
        QCOMPARE(contents(path) == "old contents", !replace);
        // Replacing leads on to the open offer as a second question; declining stops after the
        // first.
        QCOMPARE(script.questions.size(), replace ? 2 : 1);
    }

    void writeErrorIsShown_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow(".xls") << "Excel 97-2003 workbook (*.xls)"
                              << ".xls";
        QTest::newRow(".xlsx") << "Excel workbook (*.xlsx)"
                               << ".xlsx";
        QTest::newRow(".csv") << "CSV (*.csv)"
                              << ".csv";
    }
    void writeErrorIsShown()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        // A folder of that name: the operator agrees to replace it, the write fails.
        QVERIFY(QDir(m_dir.path()).mkdir("folder" + suffix));
        SScript script;
        script.chosenPath = m_dir.filePath("folder");
        script.chosenFilter = filter;
        // replace keeps its default of true, so the export goes past the question, fails on
        // writing and returns 0.
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, script.hooks()), 0);
        QCOMPARE(script.questions.size(), 1); // the replace question, not the open one
        QCOMPARE(script.errors.size(), 1);
        // The error names the final path, suffix included, in native separators.
        QVERIFY(script.errors.first().contains(QDir::toNativeSeparators(m_dir.filePath("folder" + suffix))));
        QVERIFY(QFileInfo(m_dir.filePath("folder" + suffix)).isDir());
        // The message names the operator's file, and no temporary file is left behind.
        QVERIFY2(!script.errors.first().contains(".part"), qPrintable(script.errors.first()));
        // Hidden is included so that hidden temporary files would be found too.
        QCOMPARE(QDir(m_dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A stopped export leaves no file under the chosen name and an existing one
    // as it was; a finished one replaces it whole, keeping its permissions.
    void stoppedExportLeavesNothing_data()
    {
        QTest::addColumn<EExportFormat>("format");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray ole("\xD0\xCF\x11\xE0"), zip("PK\x03\x04"), bom("\xEF\xBB\xBF");
        QTest::newRow(".xls, new file") << EExportFormat::Xls << false << ole;
        QTest::newRow(".xls, over an existing file") << EExportFormat::Xls << true << ole;
        QTest::newRow(".xlsx, new file") << EExportFormat::Xlsx << false << zip;
        QTest::newRow(".xlsx, over an existing file") << EExportFormat::Xlsx << true << zip;
        QTest::newRow(".csv, new file") << EExportFormat::Csv << false << bom;
        QTest::newRow(".csv, over an existing file") << EExportFormat::Csv << true << bom;
    }
    void stoppedExportLeavesNothing()
    {
        QFETCH(EExportFormat, format);
        QFETCH(bool, existing);
        QFETCH(QByteArray, magic);
        // A separate folder per row keeps files() limited to this row's output; int(format) and
        // existing make each folder name unique.
        const QString folder = m_dir.filePath(QString("stopped%1%2").arg(int(format)).arg(existing));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath("report" + ExportSuffix(format));
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents");
            f.close();
            // Owner read/write and group read: a mode the finished export must keep when it
            // replaces this file.
            QVERIFY(
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        }
        CVectorTable table;
        table.headers = {"a", "b"};
        table.generator = [](int row, int column) { return QString::number(row * 10 + column); };
        // 3000 generated rows run well past the 1024 at which the callback below stops the first
        // write.
        table.generatedRows = 3000;
        const auto files = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };

        // Preset so the test can see a stopped export clear it: stopping is not an error.
        QString error = "unset";
        QVERIFY(!WriteExport(format, table, m_title, path, &error,
                             [](const SExportProgress& p) { return p.done < 1024; }));
        QVERIFY(error.isEmpty());
        const QStringList name{QFileInfo(path).fileName()};
        // After the stop, only the old file (if there was one) remains: no partial, temporary or
        // checksum file.
        QCOMPARE(files(), existing ? name : QStringList{});
        if (existing)
            QCOMPARE(contents(path), QByteArray("old contents"));

        // The same call without a callback runs to the end and replaces the file.
        QVERIFY(WriteExport(format, table, m_title, path, &error));
        // A finished export has its checksum beside it, in the form sha256sum writes.
        QCOMPARE(files(), QStringList({name.first(), name.first() + ".sha256"}));
        // The checksum line is the lower-case hex digest, two spaces, the bare file name, then a
        // newline.
        QCOMPARE(contents(ChecksumPath(path)),
                 QCryptographicHash::hash(contents(path), QCryptographicHash::Sha256).toHex() + "  " +
                     name.first().toUtf8() + "\n");
        QVERIFY(contents(path).startsWith(magic));
        // The mask keeps the user, group and other flags and drops the owner flags. The mode was
        // set with owner flags above but is compared as user flags.
        const QFile::Permissions mode = QFileInfo(path).permissions() & 0x0777;
        if (existing) {
            QCOMPARE(mode, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
        } else {
            // What any new file of ours gets there (the umask decides).
            QFile probe(QDir(folder).filePath("probe"));
            QVERIFY(probe.open(QIODevice::WriteOnly));
            QCOMPARE(mode, probe.permissions() & 0x0777);
            probe.remove();
        }
    }

    // A list one row longer than an .xls sheet holds: refused for .xls, with
    // a word about .xlsx, before any question; written as .xlsx.
    void rowLimitOfTheChosenFormat_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("written");
        QTest::newRow(".xls refuses") << "Excel 97-2003 workbook (*.xls)" << 65535 << false;
        QTest::newRow(".xlsx holds it") << "Excel workbook (*.xlsx)" << 65535 << true;
        // 1048575 rows are refused for .xlsx too; a generator supplies the cells, so no rows are
        // stored.
        QTest::newRow(".xlsx refuses") << "Excel workbook (*.xlsx)" << 1048575 << false;
    }
    void rowLimitOfTheChosenFormat()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        QFETCH(bool, written);
        CVectorTable table;
        table.headers = {"a"};
        table.generator = [](int row, int) { return QString::number(row); };
        table.generatedRows = rows;
        SScript script;
        script.chosenPath = m_dir.filePath(QString("huge%1").arg(rows));
        script.chosenFilter = filter;
        // The suffix comes from the filter's pattern: "Excel 97-2003 workbook (*.xls)" sections
        // after "(*" to ".xls)", and chopping one character leaves ".xls".
        const QString path = script.chosenPath + filter.section("(*", 1).chopped(1);
        QFile::remove(path);
        QCOMPARE(ExportListToExcel(nullptr, table, m_title, script.hooks()), written ? 1 : 0);
        QCOMPARE(QFile::exists(path), written);
        if (written) {
            QVERIFY(script.errors.isEmpty());
            return;
        }
        // The refusal comes before any question is asked.
        QVERIFY(script.questions.isEmpty());
        QCOMPARE(script.errors.size(), 1);
        // The row count appears locale-formatted, e.g. "65,535".
        QVERIFY(script.errors.first().contains(QLocale().toString(rows)));
        // Only the .xls filter contains "*.xls)", so only that refusal points to .xlsx.
        QCOMPARE(script.errors.first().contains("*.xlsx"), filter.contains("*.xls)"));
    }
};

QTEST_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
