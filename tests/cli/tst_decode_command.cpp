// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DecodeCommand.h"

#include <QtTest>

class TestDecodeCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        // Returns an empty path if the file cannot be written.
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return f.fileName();
    }

    int run(const QStringList& args, QString& out, QString& err)
    {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        const int rc = RunDecodeCommand(args, o, e);
        // Flushing before the return puts all of the text into out and err.
        o.flush();
        e.flush();
        return rc;
    }

private slots:
    void burstsPrintOneLineEach()
    {
        // With --skip 1 the first line of each burst is left out, "\x02  SHOP 01" here and "HEAD"
        // in the second file.
        const QString a = write("a.txt", "\x02  SHOP 01\r\nDate: 05/06/2024\r\nG: 12.50kg\r\n");
        // The second burst is shorter: slots it does not reach keep the first burst's values.
        const QString b = write("b.txt", "HEAD\r\nNet \"Wt\":\\ 1.5\r\n");
        QString out, err;
        // The output must be the same whether the files are read whole or in chunks of 1 or 3
        // bytes.
        for (const QString& chunk : {QString(), QString("1"), QString("3")}) {
            QStringList args{"--skip", "1", "--types", "011111111"};
            if (!chunk.isEmpty())
                args << "--chunk" << chunk;
            QCOMPARE(run(args << a << b, out, err), 0);
            QCOMPARE(err, QString());
            // Names and values are split at the first colon and the value keeps its leading space;
            // quotes and backslashes are escaped as JSON.
            QCOMPARE(out, QString::fromUtf8(
                              "{\"names\":[\"Date\",\"G\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"],"
                              "\"values\":[\" 05/06/2024\",\" 12.50\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]}\n"
                              "{\"names\":[\"Net \\\"Wt\\\"\",\"G\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"],"
                              "\"values\":[\"\\\\ 1.5\",\" 12.50\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]}\n"));
        }
    }

    void codePageAndEscapes()
    {
        // The name bytes are read under code page 936; the value holds a control byte, a tab and a
        // carriage return before the line end.
        const QString f = write("gb.txt", QByteArray("\xc3\xab\xd6\xd8:\x01\tx\r\r\n"));
        QString out, err;
        QCOMPARE(run({"--codepage", "936", f}, out, err), 0);
        QVERIFY2(out.startsWith(QString::fromUtf8("{\"names\":[\"毛重\"")), qPrintable(out));
        QVERIFY2(out.contains("\"values\":[\"\\u0001\\tx\\r\""), qPrintable(out));
    }

    void badArgumentsExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << QStringList{} << "no printout file";
        QTest::newRow("missing file") << QStringList{"/no/such/file"} << "cannot read /no/such/file";
        QTest::newRow("short types") << QStringList{"--types", "0111", "x"} << "nine digits";
        // Only the four code pages named in the message are accepted, so 437 is refused.
        QTest::newRow("bad code page") << QStringList{"--codepage", "437", "x"} << "936, 950, 1252 or 65001";
        // A chunk size of zero is refused.
        QTest::newRow("zero chunk") << QStringList{"--chunk", "0", "x"} << "--chunk";
        QTest::newRow("skip without value") << QStringList{"--skip"} << "needs a value";
        QTest::newRow("unknown option") << QStringList{"--fast", "x"} << "unknown option --fast";
    }
    void badArgumentsExitWithTwo()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QString out, err;
        // Every bad argument gives exit code 2, the reason on err and nothing on out.
        QCOMPARE(run(args, out, err), 2);
        QVERIFY2(err.contains(message), qPrintable(err));
        QCOMPARE(out, QString());
    }
};

QTEST_GUILESS_MAIN(TestDecodeCommand)
#include "tst_decode_command.moc"
