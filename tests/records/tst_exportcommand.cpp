#include "VectorTable.h"

#include "records/ExportCommand.h"
#include "records/ListExport.h"

#include <QtTest>

// Every dialog of the export answered by the test, and what it was asked.
struct SScript
{
    QString chosenPath;
    bool replace = true;
    bool open = false;

    QStringList initialNames;
    QStringList filters;
    QStringList questions;
    QStringList errors;
    QStringList opened;

    SExportHooks hooks()
    {
        SExportHooks h;
        h.chooseFile = [this](QWidget*, const QString& initialName, const QString& filter) {
            initialNames << initialName;
            filters << filter;
            return chosenPath;
        };
        h.ask = [this](QWidget*, const QString&, const QString& text) {
            questions << text;
            return text.contains(QStringLiteral("已经存在")) ? replace : open;
        };
        h.showError = [this](QWidget*, const QString&, const QString& text) { errors << text; };
        h.openFile = [this](const QString& path) { opened << path; };
        return h;
    }
};

class TestExportCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CVectorTable m_table;
    const QString m_title = QStringLiteral("保存数据(2024-01-01到2024-03-31)");

    QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        m_table.headers = {"序号", "毛重"};
        m_table.rows = {{"1", "0012"}, {"2", "13.5"}};
    }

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

    void cancelledDialog()
    {
        SScript script;
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, script.hooks()), 0);
        QCOMPARE(script.initialNames, QStringList{m_title});
        QCOMPARE(script.filters, QStringList{"Excel 97-2003 Files (*.xls)"});
        QVERIFY(script.questions.isEmpty());
        QVERIFY(QDir(m_dir.path()).isEmpty());
    }

    void writesAndOffersToOpen_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("progressRows");
        QTest::newRow("open it") << true << 2000;
        QTest::newRow("leave it") << false << 2000;
        QTest::newRow("behind a progress dialog") << false << 0;
    }
    void writesAndOffersToOpen()
    {
        QFETCH(bool, open);
        QFETCH(int, progressRows);
        SScript script;
        script.chosenPath = m_dir.filePath(QString("out%1%2").arg(open).arg(progressRows));
        script.open = open;
        SExportHooks hooks = script.hooks();
        hooks.progressRows = progressRows;
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, hooks), 1);
        const QString path = script.chosenPath + ".xls";
        QVERIFY(contents(path).startsWith("\xD0\xCF\x11\xE0"));
        QCOMPARE(script.questions, QStringList{QStringLiteral("导出报表保存于") +
                                               QDir::toNativeSeparators(path) + "是否打开?"});
        QCOMPARE(script.opened, open ? QStringList{path} : QStringList{});
        QVERIFY(script.errors.isEmpty());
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
        const QString path = m_dir.filePath(QString("existing%1.xls").arg(replace));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents");
        }
        SScript script;
        script.chosenPath = path;
        script.replace = replace;
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, script.hooks()), replace ? 1 : 0);
        QVERIFY(!script.questions.isEmpty());
        QCOMPARE(script.questions.first(),
                 QDir::toNativeSeparators(path) + QStringLiteral(" 已经存在，要替换它吗？"));
        QCOMPARE(contents(path) == "old contents", !replace);
        QCOMPARE(script.questions.size(), replace ? 2 : 1);
    }

    void writeErrorIsShown()
    {
        // A folder of that name: the operator agrees to replace it, the write fails.
        QVERIFY(QDir(m_dir.path()).mkdir("folder.xls"));
        SScript script;
        script.chosenPath = m_dir.filePath("folder");
        QCOMPARE(ExportListToExcel(nullptr, m_table, m_title, script.hooks()), 0);
        QCOMPARE(script.questions.size(), 1); // the replace question, not the open one
        QCOMPARE(script.errors.size(), 1);
        QVERIFY(script.errors.first().contains(QDir::toNativeSeparators(m_dir.filePath("folder.xls"))));
        QVERIFY(QFileInfo(m_dir.filePath("folder.xls")).isDir());
        // The message names the operator's file, and no temporary file is left behind.
        QVERIFY2(!script.errors.first().contains(".part"), qPrintable(script.errors.first()));
        QCOMPARE(QDir(m_dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A stopped export leaves no file under the chosen name and an existing one
    // as it was; a finished one replaces it whole, keeping its permissions.
    void stoppedExportLeavesNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("over an existing file") << true;
    }
    void stoppedExportLeavesNothing()
    {
        QFETCH(bool, existing);
        const QString folder = m_dir.filePath(QString("stopped%1").arg(existing));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath("report.xls");
        if (existing) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents");
            f.close();
            QVERIFY(
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        }
        CVectorTable table;
        table.headers = {"a", "b"};
        table.generator = [](int row, int column) { return QString::number(row * 10 + column); };
        table.generatedRows = 3000;
        const auto files = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };

        QString error = "unset";
        QVERIFY(!WriteWorkbook(table, m_title, path, &error, [](int done, int) { return done < 1024; }));
        QVERIFY(error.isEmpty());
        QCOMPARE(files(), existing ? QStringList{"report.xls"} : QStringList{});
        if (existing)
            QCOMPARE(contents(path), QByteArray("old contents"));

        QVERIFY(WriteWorkbook(table, m_title, path, &error));
        QCOMPARE(files(), QStringList{"report.xls"});
        QVERIFY(contents(path).startsWith("\xD0\xCF\x11\xE0"));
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

    void tooManyRowsRefused()
    {
        CVectorTable table;
        table.headers = {"a"};
        table.generator = [](int row, int) { return QString::number(row); };
        table.generatedRows = 65535;
        SScript script;
        script.chosenPath = m_dir.filePath("huge.xls");
        QCOMPARE(ExportListToExcel(nullptr, table, m_title, script.hooks()), 0);
        QVERIFY(script.initialNames.isEmpty()); // refused before a file is chosen
        QCOMPARE(script.errors.size(), 1);
        QVERIFY(!QFile::exists(script.chosenPath));
    }
};

QTEST_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
