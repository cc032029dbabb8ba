// SPDX-License-Identifier: GPL-3.0-or-later
// The main window over damaged files: a database that is no database, cut short,
// a folder or someone else's table; a settings file of binary garbage, of wrong
// types and of numbers at the ends of int. The window must come up, say what the
// failure rules say (and nothing more), take a weighing and open its settings.
// The sanitized build turns any slot index out of range into a failure here.
#include "../app/ModalAnswerer.h"

#include "app/TarelogDlg.h"
#include "capture/ReadingJournal.h"
#include "settings/SettingsStore.h"
#include "store/Readings.h"

#include <QtTest>

namespace {

// Twelve lines: more than there are slots, so that every skip count finds a line.
QByteArray twelveLines()
{
    QByteArray burst("\x02");
    for (int i = 0; i < 12; ++i)
        burst += "L" + QByteArray::number(i) + ": " + QByteArray::number(i * 1.5) + "kg\r\n";
    return burst;
}

QByteArray garbage(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 20240506;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// A real readings file of several pages.
QByteArray realDatabase(const QString& path)
{
    {
        DbConnection db = DbOpen(path);
        if (CreateReadingsTable(db.get()) != 0)
            return {};
        SReading r;
        r.addTime = formatTimestamp(QDateTime::currentDateTime());
        for (int i = 0; i < 300; ++i) {
            r.lineValue[0] = QString::number(i).repeated(10);
            InsertReading(db.get(), r);
        }
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDamagedFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;

    std::unique_ptr<CTarelogDlg> makeWindow(CSettingsStore& store)
    {
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        auto dlg = std::make_unique<CTarelogDlg>(store, options);
        dlg->show();
        return dlg;
    }

    // One weighing; returns once it is stored, refused or kept for later.
    static void weigh(CTarelogDlg& dlg)
    {
        const QByteArray burst = twelveLines();
        const int settled = dlg.settledReadings();
        dlg.scaleDecoder().feed(reinterpret_cast<const unsigned char*>(burst.constData()), int(burst.size()),
                                nullptr);
        dlg.CommitReading();
        QTRY_VERIFY(dlg.settledReadings() == settled + 1 || dlg.committer().waiting() > 0);
    }

private slots:
    void init()
    {
        const QString dir = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
    }

    void damagedDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // at start; empty: none
        QTest::addColumn<bool>("stores");
        QTest::addColumn<bool>("refused"); // the database refuses the reading: said once

        const QString noDatabase = QString::fromUtf8("不能创建数据库");
        const QString noTable = QString::fromUtf8("不能创建表");
        QTest::newRow("random bytes") << "random" << noTable << false << false;
        QTest::newRow("cut inside the first page") << "cut1k" << noTable << false << false;
        QTest::newRow("cut after two pages") << "cut2pages" << noTable << false << false;
        QTest::newRow("a folder") << "folder" << noDatabase << false << false;
        QTest::newRow("another program's SaveData") << "othertable" << QString() << false << true;
        QTest::newRow("empty file") << "empty" << QString() << true << false;
    }

    void damagedDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, stores);
        QFETCH(bool, refused);

        const QString file = QStringLiteral("Tarelog.db");
        QFile db(file);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QLatin1String("othertable")) {
            DbConnection other = DbOpen(file);
            QCOMPARE(DbExec(QStringLiteral("create table SaveData(x)"), other.get()), 0);
        } else {
            QByteArray bytes;
            if (kind == QLatin1String("random")) {
                bytes = garbage(65536);
            } else if (kind.startsWith(QLatin1String("cut"))) {
                const QByteArray whole = realDatabase(QStringLiteral("whole.db"));
                QVERIFY(whole.size() > 4 * 4096);
                bytes = whole.left(kind == QLatin1String("cut1k") ? 1000 : 2 * 4096);
            }
            QVERIFY(db.open(QIODevice::WriteOnly));
            db.write(bytes);
            db.close();
        }

        CSettingsStore store(QDir::current().filePath("Tarelog.ini"));
        CModalAnswerer answerer;
        auto dlg = makeWindow(store);
        QCOMPARE(answerer.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(dlg->db() != nullptr, message.isEmpty());

        weigh(*dlg);
        QCOMPARE(dlg->rowCount(), stores ? 1 : 0);
        if (stores) {
            QCOMPARE(answerer.texts.size(), message.isEmpty() ? 0 : 1);
            return;
        }
        // Not stored, but not lost: kept in the journal beside the file for the
        // next start, and a refusal for good is said once.
        QTRY_COMPARE(dlg->committer().waiting(), 1);
        QCOMPARE(dlg->committer().unkept(), 0);
        QCOMPARE(CReadingJournal::readFile(QStringLiteral("Tarelog.pending")).size(), size_t(1));
        if (refused) {
            QTRY_COMPARE(answerer.texts.size(), 1);
            QVERIFY(answerer.texts.first().startsWith(QStringLiteral("The database refuses the reading")));
            QCOMPARE(dlg->readingsRefused(), 1);
        } else {
            QCOMPARE(answerer.texts.size(), message.isEmpty() ? 0 : 1);
        }
    }

    void damagedSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");

        QTest::newRow("binary garbage") << "[SET]\nAdvertUrl=\n" + garbage(4096);
        QTest::newRow("wrong types") << QByteArray(
            "[SET]\nAdvertUrl=\nSkinLines=abc\nRDataLines=-5\nLine3Type=99\n"
            "ScaleComBaud=42\nScaleComPort=-7\nLanguage=abc\n"
            "Line1Name=@Invalid()\nUserName1=@ByteArray(\\0\\0)\n");
        QTest::newRow("ends of int") << QByteArray(
            "[SET]\nAdvertUrl=\nSkinLines=-2147483648\nRDataLines=-2147483648\nLine0Type=2147483647\n"
            "ScaleComBaud=2147483647\nScaleComPort=-2147483648\nUserName0=P\n");
        QTest::newRow("too many lines") << QByteArray(
            "[SET]\nAdvertUrl=\nSkinLines=2147483647\nRDataLines=2147483647\nLine8Type=-1\nUserName2=Q\n");
        QTest::newRow("numbers beyond int")
            << QByteArray("[SET]\nAdvertUrl=\nSkinLines=99999999999\nRDataLines=1e3\nLine2Type=0x1\n");
    }

    void damagedSettings()
    {
        QFETCH(QByteArray, ini);
        const QString path = QDir::current().filePath("Tarelog.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();

        CSettingsStore store(path);
        QVERIFY(
            store.GetProfileString(QStringLiteral("SET"), QStringLiteral("AdvertUrl"), "unset").isEmpty());
        CModalAnswerer answerer;
        auto dlg = makeWindow(store);
        QVERIFY(answerer.texts.isEmpty());
        weigh(*dlg);
        QCOMPARE(dlg->rowCount(), 1);
        // The settings dialog shows whatever the file held; the answerer cancels it.
        dlg->OnSettings();
        QVERIFY(answerer.texts.isEmpty());
    }
};

QTEST_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
