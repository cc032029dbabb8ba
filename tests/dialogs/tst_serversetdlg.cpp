// SPDX-License-Identifier: GPL-3.0-or-later
// The server panel lays itself out from its content: a test's result that
// wraps to several lines grows the window instead of cutting the help text,
// and libpq's message lines read as sentences.
#include "settings/ServerSetDlg.h"
#include "store/PgConnection.h"

#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

class TestServerSetDlg : public QObject
{
    Q_OBJECT

private slots:
    void messageLinesReadAsSentences_data()
    {
        // The message is libpq's raw text, and text is the single line expected from
        // PgMessageText.
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("text");
        // Continuation lines begin with a tab and are joined into one line. A line that does not
        // end with a stop gets ". " before the next one, and the trailing newline is dropped.
        QTest::newRow("refused")
            << QByteArray("connection to server at \"127.0.0.1\", port 1 failed: Connection "
                          "refused\n\tIs the server running on that host and accepting "
                          "TCP/IP connections?\n")
            << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused. Is "
               "the server running on that host and accepting TCP/IP connections?";
        // A line that already ends with "." gets no second stop. The double space after "FATAL:"
        // becomes a single one.
        QTest::newRow("ends with a stop") << QByteArray("FATAL:  role \"x\" does not exist.\nDETAIL: none\n")
                                          << "FATAL: role \"x\" does not exist. DETAIL: none";
        QTest::newRow("one line") << QByteArray("server closed the connection unexpectedly\n")
                                  << "server closed the connection unexpectedly";
        // A message of nothing but newlines gives an empty text.
        QTest::newRow("empty") << QByteArray("\n\n") << "";
    }
    void messageLinesReadAsSentences()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, text);
        QCOMPARE(PgMessageText(message.constData()), text);
    }

    // A connection refused on this machine: the result is two of libpq's lines,
    // several lines in the window; every wrapped text keeps the room it needs.
    void wrappedResultGrowsTheWindow_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("en") << "en";
        QTest::newRow("zh_CN") << "zh_CN";
        QTest::newRow("zh_TW") << "zh_TW";
    }
    void wrappedResultGrowsTheWindow()
    {
        QFETCH(QString, suffix);
        QTranslator translator;
        // The translation comes from the resources. The scope guard removes it even when a QVERIFY
        // returns early, so a failed row does not leave its language installed for the next one.
        QVERIFY(translator.load(":/i18n/tarelog_" + suffix));
        QCoreApplication::installTranslator(&translator);
        auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        // Port 1 on this machine is expected to refuse the connection. connect_timeout keeps the
        // attempt well inside the 15-second wait below.
        CServerSetDlg dlg(
            {QStringLiteral("host=127.0.0.1 port=1 dbname=tarelog connect_timeout=5"), QString()});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const int before = dlg.height();
        QSignalSpy finished(&dlg, &CServerSetDlg::testFinished);
        dlg.findChild<QPushButton*>("testButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        // The first argument of testFinished is false because the connection failed.
        QCOMPARE(finished.first().at(0).toBool(), false);
        auto* result = dlg.findChild<QLabel*>("testResult");
        QVERIFY2(result->text().contains("refused. Is the server"), qPrintable(result->text()));
        // The window grows only after the new text's layout runs in the event loop, so the height
        // is polled.
        QTRY_VERIFY(dlg.height() > before);
        for (const QLabel* label : dlg.findChildren<QLabel*>()) {
            // Only visible labels that wrap are checked, since heightForWidth says how tall a
            // wrapping label must be at its current width.
            if (!label->isVisible() || !label->wordWrap())
                continue;
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QString("%1: %2 < %3")
                                    .arg(label->text().left(30))
                                    .arg(label->height())
                                    .arg(label->heightForWidth(label->width()))));
            // The label's bottom edge lies inside the window, so a grown label is not cut off by
            // the window's edge.
            QVERIFY(label->geometry().bottom() < dlg.height());
        }
    }
};

QTEST_MAIN(TestServerSetDlg)
#include "tst_serversetdlg.moc"
