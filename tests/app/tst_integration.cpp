// SPDX-License-Identifier: GPL-3.0-or-later
// The ways out to other systems as the operator meets them: the status line's
// fields for MQTT and a webhook in the main window, a way whose secret file is
// open to others refused with the reason, and the secret files themselves.
#include "app/OutboxStatus.h"
#include "app/StatusLine.h"
#include "app/TarelogDlg.h"
#include "settings/IntegrationSettings.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/Readings.h"
#include "tests/outbox/HookServer.h"

#include <QFile>
#include <QTranslator>
#include <QtTest>

namespace {

void weigh(const QString& value)
{
    DbConnection db = DbOpen(QStringLiteral("Tarelog.db"));
    QCOMPARE(CreateReadingsTable(db.get()), 0);
    SReading r;
    r.addTime = formatTimestamp(QDateTime::currentDateTime());
    r.lineValue[0] = value;
    QCOMPARE(InsertReading(db.get(), r), 0);
}

QString secretFile(const QString& name, const QByteArray& content, QFile::Permissions permissions)
{
    QFile f(QDir::current().filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return {};
    f.close();
    f.setPermissions(permissions);
    return f.fileName();
}

} // namespace

class TestIntegration : public QObject
{
    Q_OBJECT

    QTranslator m_english;
    QTemporaryDir m_dir;
    int m_case = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_english.load(QStringLiteral(":/i18n/tarelog_en")));
        QCoreApplication::installTranslator(&m_english);
    }

    void init()
    {
        const QString dir = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
    }

    // A password or token file must be the user's own and closed to others; the
    // reason for a refusal never holds the secret.
    void secretFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("secret");
        const int owner = int(QFile::ReadOwner | QFile::WriteOwner);
        QTest::newRow("owner only") << QByteArray("s3cret\n") << owner << true << "s3cret";
        QTest::newRow("first line, trimmed")
            << QByteArray("  tok en \nsecond\n") << owner << true << "tok en";
        QTest::newRow("others may read")
            << QByteArray("s3cret\n") << int(owner | QFile::ReadOther) << false << QString();
        QTest::newRow("the group may read")
            << QByteArray("s3cret\n") << int(owner | QFile::ReadGroup) << false << QString();
        QTest::newRow("empty") << QByteArray() << owner << false << QString();
    }
    void secretFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, permissions);
        QFETCH(bool, accepted);
        QFETCH(QString, secret);
        const QString path = secretFile(QStringLiteral("secret"), content, QFile::Permissions(permissions));
        QVERIFY(!path.isEmpty());
        QString read;
        QString error;
        QCOMPARE(ReadSecretFile(path, &read, &error), accepted);
        if (accepted) {
            QCOMPARE(read, secret);
        } else {
            QVERIFY(!error.isEmpty());
            QVERIFY2(!error.contains(QStringLiteral("s3cret")), qPrintable(error));
        }
        QVERIFY(!ReadSecretFile(QDir::current().filePath(QStringLiteral("missing")), &read, &error));
    }

    // The status line's forms, longest first, down to the way's name and state.
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QDateTime>("since");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<QStringList>("texts");
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime since(now.date(), QTime(10, 42));
        QTest::newRow("connected") << int(COutbox::SWayState::Connected) << QDateTime() << qint64(0)
                                   << QStringList{"MQTT: connected"};
        QTest::newRow("offline, waiting")
            << int(COutbox::SWayState::Offline) << since << qint64(12)
            << QStringList{"MQTT: offline since 10:42, 12 waiting", "MQTT: offline, 12 waiting",
                           "MQTT: offline since 10:42", "MQTT: offline"};
        QTest::newRow("offline since another day")
            << int(COutbox::SWayState::Offline) << since.addDays(-1) << qint64(1)
            << QStringList{"MQTT: offline since " + since.addDays(-1).toString("yyyy-MM-dd") +
                               " 10:42, 1 waiting",
                           "MQTT: offline, 1 waiting",
                           "MQTT: offline since " + since.addDays(-1).toString("yyyy-MM-dd") + " 10:42",
                           "MQTT: offline"};
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(QDateTime, since);
        QFETCH(qint64, waiting);
        QFETCH(QStringList, texts);
        COutbox::SWayState state;
        state.name = QStringLiteral("MQTT");
        state.status = COutbox::SWayState::EStatus(status);
        state.offlineSince = since;
        state.waiting = waiting;
        const QDateTime now(since.isValid() ? QDateTime::currentDateTime().date() : QDate::currentDate(),
                            QTime(12, 0));
        QCOMPARE(OutboxStatusShortTexts(state, now), texts);
        QCOMPARE(OutboxStatusText(state, now).startsWith(texts.first().section(',', 0, 0)), true);
    }

    // The main window with a broker that is not there and a webhook that answers:
    // a field for each way; the reading goes to the webhook, and the broker's
    // field counts it as waiting.
    void mainWindowShowsItsWays()
    {
        weigh(QStringLiteral("before")); // stored before the ways were set: not sent
        CHookServer receiver(0);
        CSettingsStore store(QDir::current().filePath(QStringLiteral("Tarelog.ini")));
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        SIntegrationSettings integration;
        integration.mqtt = QStringLiteral("mqtt://127.0.0.1:%1").arg(freePort());
        integration.webhook = receiver.url().toString();
        options.integration = integration;
        CTarelogDlg dlg(store, options);
        dlg.resize(900, 500);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTRY_COMPARE_WITH_TIMEOUT(dlg.statusLine()->wayTexts().size(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            dlg.statusLine()->wayTexts().value(0).startsWith(QStringLiteral("MQTT: offline")), 10000);
        weigh(QStringLiteral(" 12.50"));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.delivered(), QList<qint64>{2}, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.statusLine()->wayTexts().value(0).endsWith(QStringLiteral("1 waiting")),
                                 15000);
        // The receiver has it before the way hears its answer.
        QTRY_COMPARE(dlg.statusLine()->wayTexts().value(1), QStringLiteral("Webhook: connected"));
    }

    // A token file others can read: the webhook does not start, its field says
    // so in red and the tip gives the reason; nothing is sent.
    void refusedSecretNamedInTheStatusLine()
    {
        CHookServer receiver(0);
        CSettingsStore store(QDir::current().filePath(QStringLiteral("Tarelog.ini")));
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        SIntegrationSettings integration;
        integration.webhook = receiver.url().toString();
        integration.webhookTokenFile = secretFile(QStringLiteral("token"), "t0ken\n",
                                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        options.integration = integration;
        CTarelogDlg dlg(store, options);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTRY_COMPARE(dlg.statusLine()->wayTexts(), QStringList{"Webhook: not started"});
        QVERIFY2(dlg.integrationProblems().startsWith(QStringLiteral("Webhook: ")),
                 qPrintable(dlg.integrationProblems()));
        QVERIFY(!dlg.integrationProblems().contains(QStringLiteral("t0ken")));
        weigh(QStringLiteral(" 12.50"));
        QTest::qWait(4000); // longer than the outbox's look at the file
        QVERIFY(receiver.requests.isEmpty());
    }
};

QTEST_MAIN(TestIntegration)
#include "tst_integration.moc"
