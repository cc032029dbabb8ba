// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExportCommandLine.h"
#include "app/ProductCommand.h"
#include "app/ReportCommand.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/Products.h"
#include "store/Readings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// tarelog product and tarelog report on a real Tarelog.db in a working
// directory of their own; the PDF is read back with pdftotext.
class TestLotCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the test functions run so far; init raises it to give each one a numbered subfolder
    // of m_dir of its own.
    int m_case = 0;

    // Runs a command with QTextStreams over two QStrings and copies what they gathered into out
    // and err. err may be null when the caller does not look at it.
    static int run(int (*command)(const QStringList&, QTextStream&, QTextStream&), const QStringList& args,
                   QString* out, QString* err = nullptr)
    {
        QString o, e;
        QTextStream os(&o), es(&e);
        const int rc = command(args, os, es);
        // QTextStream buffers its writes, so both streams are flushed before the strings are
        // copied; without this the copies could miss the command's last output.
        os.flush();
        es.flush();
        *out = o;
        if (err)
            *err = e;
        return rc;
    }
    static int product(const QStringList& args, QString* out, QString* err = nullptr)
    {
        // Only the function passed differs from the report helper: RunProductCommand takes no
        // context.
        return run(&RunProductCommand, args, out, err);
    }
    static int report(const QStringList& args, QString* out, QString* err = nullptr, int lotParameter = 1)
    {
        SReportContext context;
        context.lotParameter = lotParameter;
        context.station = "Line 3";
        QString o, e;
        QTextStream os(&o), es(&e);
        const int rc = RunReportCommand(args, context, os, es);
        os.flush();
        es.flush();
        *out = o;
        if (err)
            *err = e;
        return rc;
    }

    // A lot "A" of Coffee (500 g: T1 485, T2 470): 38 good packs, one below T1,
    // one below T2; a lot "B" of two good packs; a reading of another product
    // and one without a product.
    static void fillLots()
    {
        // The relative name opens Tarelog.db in the current folder, which init has just made fresh
        // for this test.
        DbConnection db = DbOpen("Tarelog.db");
        QCOMPARE(CreateReadingsTable(db.get()), 0);
        // Each call stores one reading. lineValue[0] holds the printed weight, such as " 480.5g",
        // and userVar[1] holds the lot.
        const auto add = [&](const QString& product, const QString& net, const QString& zone,
                             const QString& lot, const QString& time) {
            SReading r;
            r.addTime = time;
            r.lineValue[0] = " " + net + "g";
            r.userVar[1] = lot;
            r.product = product;
            // A reading without a product also gets no net, so its product, net and zone cells
            // stay empty in the export.
            r.net = product.isEmpty() ? QString() : net;
            r.zone = zone;
            QCOMPARE(InsertReading(db.get(), r), 0);
        };
        // Even i gives 506.0 and odd i gives 502.0, 19 of each, so these 38 good packs have a mean
        // of exactly 504.
        for (int i = 0; i < 38; ++i)
            add("Coffee", i % 2 ? "502.0" : "506.0", "OK", "A", "2024-05-06 08:00:00");
        add("Coffee", "480.5", "T1", "A", "2024-05-06 09:15:00");
        add("Coffee", "466.0", "T2", "A", "2024-05-07 10:00:00");
        add("Coffee", "501.0", "OK", "B", "2024-05-08 10:00:00");
        add("Coffee", "503.0", "OK", "B", "2024-05-08 10:01:00");
        // The Tea reading and the one without a product both carry lot "A" and fall on the first
        // day. The reports for Coffee must leave them out, which keeps every n in reportJson_data
        // counting Coffee readings only.
        add("Tea", "100.0", "OK", "A", "2024-05-06 08:00:00");
        add("", "250.0", "", "A", "2024-05-06 08:00:00");
    }

private slots:
    // QSettings::setPath moves the user-scope INI files under m_dir, so the settings a test writes
    // vanish with the temporary folder.
    void initTestCase()
    {
        // The settings of the commands (CSettingsStore's own file) live in the test's folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
    }
    void init()
    {
        // The pre-increment makes the first folder "1".
        const QString dir = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(dir));
        // Making the new folder current sends Tarelog.db, out.csv and the PDFs of each test, and
        // each data row, into a folder of their own.
        QVERIFY(QDir::setCurrent(dir));
    }

    // Malformed requests expect exit code 2. Removing a product that is not there is well formed
    // but fails, so it expects 1.
    void productCommandRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("rc");
        QTest::newRow("no name") << QStringList{"add", "--nominal", "500"} << 2;
        QTest::newRow("no nominal") << QStringList{"add", "Coffee"} << 2;
        QTest::newRow("nominal not a number") << QStringList{"add", "Coffee", "--nominal", "lots"} << 2;
        QTest::newRow("value missing") << QStringList{"add", "Coffee", "--nominal"} << 2;
        QTest::newRow("unknown option")
            << QStringList{"add", "Coffee", "--nominal", "500", "--colour", "red"} << 2;
        QTest::newRow("slot 10") << QStringList{"add", "Coffee", "--nominal", "500", "--slot", "10"} << 2;
        // A nominal of 3 without --t1 and --t2 is refused, while productCommandAddsListsRemoves
        // accepts the same product with both given.
        QTest::newRow("below 5 g, no T1/T2") << QStringList{"add", "Pinch", "--nominal", "3"} << 2;
        QTest::newRow("T1 without T2")
            << QStringList{"add", "Coffee", "--nominal", "500", "--t1", "490"} << 2;
        QTest::newRow("TNE and T1/T2")
            << QStringList{"add", "Coffee", "--nominal", "500", "--tne", "10", "--t1", "490", "--t2", "480"}
            << 2;
        QTest::newRow("upper below Qn")
            << QStringList{"add", "Coffee", "--nominal", "500", "--upper", "400"} << 2;
        QTest::newRow("remove unknown") << QStringList{"remove", "Tea"} << 1;
        QTest::newRow("no subcommand") << QStringList{} << 2;
        QTest::newRow("list extra") << QStringList{"list", "--yaml"} << 2;
    }
    void productCommandRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, rc);
        QString out, err;
        QCOMPARE(product(args, &out, &err), rc);
        // Every refusal must print a reason on err, whatever its exit code.
        QVERIFY2(!err.isEmpty(), "a refusal says why");
        // Nothing was stored.
        QCOMPARE(product({"list", "--json"}, &out), 0);
        QCOMPARE(out.trimmed(), QString("[]"));
    }

    void productCommandAddsListsRemoves()
    {
        QString out, err;
        QCOMPARE(product({"add", "Coffee", "--nominal", "500", "--code", "C-500"}, &out), 0);
        QCOMPARE(product({"add", "Flour", "--nominal", "1", "--unit", "kg", "--tare", "0.02", "--slot", "5",
                          "--upper", "1.05"},
                         &out),
                 0);
        QCOMPARE(product({"add", "Pinch", "--nominal", "3", "--t1", "2.7", "--t2", "2.4"}, &out), 0);
        // A duplicate name counts as a failure (1), not a usage error (2).
        QCOMPARE(product({"add", "Coffee", "--nominal", "250"}, &out, &err), 1); // the name is taken
        QCOMPARE(product({"list", "--json"}, &out), 0);
        const QJsonArray all = QJsonDocument::fromJson(out.toUtf8()).array();
        QCOMPARE(all.size(), 3);
        QHash<QString, QJsonObject> byName;
        for (const QJsonValue& v : all)
            byName.insert(v.toObject().value("name").toString(), v.toObject());
        const QJsonObject coffee = byName.value("Coffee");
        QCOMPARE(coffee.value("nominal").toDouble(), 500.0);
        QCOMPARE(coffee.value("unit").toString(), QString("g"));
        // With TNE 15 for 500 g, T1 is 500 − 15 = 485 and T2 is 500 − 2·15 = 470. The test expects
        // these values derived from the nominal alone.
        QCOMPARE(coffee.value("tne").toDouble(), 15.0);
        QCOMPARE(coffee.value("t1").toDouble(), 485.0);
        QCOMPARE(coffee.value("t2").toDouble(), 470.0);
        // Without --upper, the JSON carries null rather than a number.
        QVERIFY(coffee.value("upper").isNull());
        const QJsonObject flour = byName.value("Flour");
        QCOMPARE(flour.value("slot").toInt(), 5);
        QCOMPARE(flour.value("tare").toDouble(), 0.02);
        // A nominal of 1 kg gives a TNE of 0.015 in kg. QCOMPARE compares doubles fuzzily, so
        // 0.015 matches.
        QCOMPARE(flour.value("tne").toDouble(), 0.015);
        QCOMPARE(flour.value("upper").toDouble(), 1.05);
        const QJsonObject pinch = byName.value("Pinch");
        // When T1 and T2 are given, no TNE is derived, and the list shows tne as null.
        QVERIFY(pinch.value("tne").isNull()); // the operator's own T1 and T2
        QCOMPARE(pinch.value("t1").toDouble(), 2.7);
        QCOMPARE(pinch.value("t2").toDouble(), 2.4);

        QCOMPARE(product({"remove", "Flour"}, &out), 0);
        QCOMPARE(product({"list"}, &out), 0);
        // The plain list is tab-separated: name, nominal with unit, then T1 and T2. With Flour
        // gone, Coffee is the first line.
        QVERIFY(out.startsWith("Coffee\t500 g\tT1 485\tT2 470"));
        QVERIFY(!out.contains("Flour"));
    }

    // Each row gives extra report arguments and the expected count, verdict, failed checks (in
    // order) and exact mean.
    void reportJson_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<double>("mean");
        // Lot A: 38 good (mean 504), 480.5 and 466.0: two of 40 below T1 (the one
        // below T2 too) is 5 %.
        QTest::newRow("lot A") << QStringList{"--lot", "A"} << 40 << "fail" << QStringList{"t1", "t2"}
                               << (38 * 504.0 + 480.5 + 466.0) / 40;
        QTest::newRow("lot B") << QStringList{"--lot", "B"} << 2 << "pass" << QStringList{} << 502.0;
        // One day of lot A: 38 good and one below T1 of 39 (2.56 %): too many.
        QTest::newRow("one day") << QStringList{"--from", "2024-05-06", "--to", "2024-05-06"} << 39 << "fail"
                                 << QStringList{"t1"} << (38 * 504.0 + 480.5) / 39;
        // Lot A between May 7 and 8 leaves only the 466.0 pack. Its mean below 500 fails "mean" as
        // well as T1 and T2.
        QTest::newRow("lot and range")
            << QStringList{"--lot", "A", "--from", "2024-05-07", "--to", "2024-05-08"} << 1 << "fail"
            << QStringList{"mean", "t1", "t2"} << 466.0;
        // Without lot or dates, lots A and B together give 38 + 2 + 2 = 42 Coffee readings.
        QTest::newRow("every reading") << QStringList{} << 42 << "fail" << QStringList{"t1", "t2"}
                                       << (38 * 504.0 + 480.5 + 466.0 + 501.0 + 503.0) / 42;
    }
    void reportJson()
    {
        QFETCH(QStringList, args);
        QFETCH(int, n);
        QFETCH(QString, verdict);
        QFETCH(QStringList, failed);
        QFETCH(double, mean);
        fillLots();
        QString out;
        // The report takes the nominal and limits from the stored product, so Coffee is added
        // before every report.
        QCOMPARE(product({"add", "Coffee", "--nominal", "500"}, &out), 0);
        QString err;
        // The row's arguments follow the fixed --product and --json.
        QCOMPARE(report(QStringList{"--product", "Coffee", "--json"} + args, &out, &err), 0);
        QJsonParseError parse;
        const QJsonObject o = QJsonDocument::fromJson(out.toUtf8(), &parse).object();
        QCOMPARE(parse.error, QJsonParseError::NoError);
        QCOMPARE(o.value("product").toString(), QString("Coffee"));
        QCOMPARE(o.value("nominal").toDouble(), 500.0);
        QCOMPARE(o.value("tne").toDouble(), 15.0);
        QCOMPARE(o.value("t1").toDouble(), 485.0);
        QCOMPARE(o.value("t2").toDouble(), 470.0);
        QVERIFY(o.value("upper").isNull());
        QCOMPARE(o.value("n").toInt(), n);
        QVERIFY(o.value("mean").isDouble());
        // The 1e-9 tolerance would catch a mean rounded to fewer decimals, such as 502.46 for
        // 502.4625.
        QVERIFY(qAbs(o.value("mean").toDouble() - mean) < 1e-9); // not rounded
        QCOMPARE(o.value("verdict").toString(), verdict);
        QStringList got;
        for (const QJsonValue& v : o.value("failed").toArray())
            got << v.toString();
        QCOMPARE(got, failed);
        const int belowT1 = o.value("below_t1").toInt();
        // The share is below_t1 / n. For lot A that is 2 / 40 = 0.05.
        QCOMPARE(o.value("share_below_t1").toDouble(), double(belowT1) / n);
    }

    // Rows whose product or lot does not exist expect 1; malformed arguments expect 2. "from
    // alone" shows that --from needs --to.
    void reportRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("lotParameter");
        QTest::addColumn<int>("rc");
        QTest::newRow("unknown product") << QStringList{"--product", "Tea leaves", "--json"} << 1 << 1;
        QTest::newRow("unknown lot") << QStringList{"--product", "Coffee", "--lot", "Z", "--json"} << 1 << 1;
        QTest::newRow("no product") << QStringList{"--json"} << 1 << 2;
        QTest::newRow("neither json nor pdf") << QStringList{"--product", "Coffee"} << 1 << 2;
        QTest::newRow("both") << QStringList{"--product", "Coffee", "--json", "--pdf", "x.pdf"} << 1 << 2;
        QTest::newRow("from alone") << QStringList{"--product", "Coffee", "--from", "2024-05-06", "--json"}
                                    << 1 << 2;
        QTest::newRow("not a day") << QStringList{"--product", "Coffee",     "--from", "2024-05-06",
                                                  "--to",      "2024-13-01", "--json"}
                                   << 1 << 2;
        QTest::newRow("lot without a parameter naming lots")
            << QStringList{"--product", "Coffee", "--lot", "A", "--json"} << 0 << 2;
        QTest::newRow("unknown argument") << QStringList{"--product", "Coffee", "--json", "--csv"} << 1 << 2;
    }
    void reportRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, lotParameter);
        QFETCH(int, rc);
        fillLots();
        QString out, err;
        QCOMPARE(product({"add", "Coffee", "--nominal", "500"}, &out), 0);
        QCOMPARE(report(args, &out, &err, lotParameter), rc);
        // A refused report writes nothing to out, only its reason to err.
        QVERIFY(out.isEmpty());
        QVERIFY2(!err.isEmpty(), "a refusal says why");
    }

    // The export shows each reading's product, net and zone when they are turned on, and not otherwise.
    void exportShowsFillingColumns_data()
    {
        // Each row writes the setting to 0 or 1 and checks the product, net and zone cells against
        // it.
        QTest::addColumn<bool>("shown");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void exportShowsFillingColumns()
    {
        QFETCH(bool, shown);
        fillLots();
        {
            // The store lives only in this block, which ends it before the export command reads
            // the settings.
            CSettingsStore store;
            store.WriteProfileInt(Keys::kSection, Keys::kShowFilling, shown ? 1 : 0);
            // Naming user variable 0 "Batch" gives the heading line a word the test can find it
            // by.
            store.WriteProfileString(Keys::kSection, Keys::userName(0), "Batch");
        }
        QString out, err;
        // The range covers all three days of fillLots. --language 1033 fixes the language of the
        // written headings.
        QCOMPARE(run(&RunExportCommand,
                     {"--from", "2024-05-06", "--to", "2024-05-08", "--language", "1033", "out.csv"}, &out,
                     &err),
                 0);
        QFile csv("out.csv");
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Splitting on \r?\n accepts either line ending the CSV may use.
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(QRegularExpression("\r?\n"));
        const QString heading =
            *std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("Batch"); });
        QCOMPARE(heading.contains("Product") && heading.contains("Net") && heading.contains("Zone"), shown);
        // Returns the first line that contains part, or an empty string when none does.
        const auto line = [&](const QString& part) {
            const auto it =
                std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
            return it == lines.end() ? QString() : *it;
        };
        const QString shortPack = line("480.5");
        QVERIFY2(!shortPack.isEmpty(), qPrintable(lines.join('\n')));
        // The 480.5 pack is Coffee in zone T1, so both show only when the filling columns are on.
        QCOMPARE(shortPack.contains("Coffee") && shortPack.contains("T1"), shown);
        // A reading without a product has empty cells there.
        const QString plain = line("250.0");
        QVERIFY(!plain.isEmpty());
        // The 250.0 reading has no product and no zone, so neither "Coffee" nor "OK" may appear on
        // its line.
        QVERIFY(!plain.contains("Coffee") && !plain.contains("OK"));
    }

    void reportPdfReadsBack()
    {
        // Reading the PDF back needs the pdftotext program on the PATH. Without it the test fails,
        // naming what to install.
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        QVERIFY2(!pdftotext.isEmpty(),
                 "pdftotext (poppler-utils) is needed: tools/install-deps.sh installs it");
        fillLots();
        QString out, err;
        QCOMPARE(product({"add", "Coffee", "--nominal", "500", "--code", "C-500"}, &out), 0);
        QCOMPARE(report({"--product", "Coffee", "--lot", "A", "--pdf", "lot A.pdf"}, &out, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QProcess text;
        // "-" makes pdftotext write the text to its standard output, and -layout keeps the page's
        // columns apart.
        text.start(pdftotext, {"-layout", "lot A.pdf", "-"});
        // waitForFinished waits up to 60000 ms (one minute) for the conversion.
        QVERIFY(text.waitForFinished(60000));
        QCOMPARE(text.exitCode(), 0);
        // Words a line break split are one phrase again.
        const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(page.contains("Lot report: Coffee"), qPrintable(page));
        QVERIFY2(page.contains("C-500"), qPrintable(page));
        QVERIFY2(page.contains("FAIL"), qPrintable(page));
        QVERIFY2(page.contains("a pack is below T2"), qPrintable(page));
        QVERIFY2(page.contains("Line 3"), qPrintable(page)); // the station
        // The readings below T1 are listed with their time and net; good ones are not.
        QVERIFY2(page.contains("2024-05-06 09:15:00"), qPrintable(page));
        QVERIFY2(page.contains("480.5"), qPrintable(page));
        QVERIFY2(page.contains("466.0"), qPrintable(page));
        // The good packs of 506.0 must not appear as listed readings, since only those below T1
        // are listed.
        QVERIFY2(!page.contains("506.0 g"), qPrintable(page));

        // Lot B passes.
        QCOMPARE(report({"--product", "Coffee", "--lot", "B", "--pdf", "b.pdf"}, &out, &err), 0);
        // The same QProcess is started again once the first run has finished; this run uses no
        // -layout.
        text.start(pdftotext, {"b.pdf", "-"});
        QVERIFY(text.waitForFinished(60000));
        const QString pass = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(pass.contains("PASS"), qPrintable(pass));
        QVERIFY2(!pass.contains("FAIL"), qPrintable(pass));

        // A folder that cannot be written: exit 1 and no file.
        QCOMPARE(report({"--product", "Coffee", "--lot", "B", "--pdf", "no/such/dir/c.pdf"}, &out, &err), 1);
        // The failed write still leaves a reason on err.
        QVERIFY(!err.isEmpty());
    }
};

// QTEST_MAIN supplies main(), which runs every private slot in the order declared.
QTEST_MAIN(TestLotCommands)
#include "tst_lot_commands.moc"
