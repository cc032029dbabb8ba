// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/RequestCommand.h"

#include <QtTest>

// The request command as the operator writes it, and the bytes that go to the scale.
class TestRequestCommand : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs what the operator types with the bytes sent; a failed decode must give no
    // bytes and a non-empty error.
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // empty with an error
        QTest::addColumn<bool>("ok");
        QTest::newRow("none") << "" << QByteArray() << true;
        // Raw strings keep the backslashes as typed, so the decoder, not the compiler, turns \r\n
        // into CR and LF.
        QTest::newRow("SI CR LF") << R"(SI\r\n)" << QByteArray("SI\r\n") << true;
        // The expected bytes are split into two literals so the C++ hex escape ends at 1B instead
        // of taking in the P.
        QTest::newRow("ESC P by hex") << R"(\x1BP)"
                                      << QByteArray("\x1B"
                                                    "P")
                                      << true;
        QTest::newRow("ESC P by \\e") << R"(\eP)"
                                      << QByteArray("\x1B"
                                                    "P")
                                      << true;
        QTest::newRow("one hex digit") << R"(\x7)" << QByteArray("\x07") << true;
        // \x reads at most two hex digits, so \x1b2 gives ESC followed by the character 2.
        QTest::newRow("two hex digits at most") << R"(\x1b2)"
                                                << QByteArray("\x1B"
                                                              "2")
                                                << true;
        QTest::newRow("tab and backslash") << R"(a\t\\b)" << QByteArray("a\t\\b") << true;
        // The explicit length 2 is needed because a QByteArray built from a C string alone stops
        // at the NUL.
        QTest::newRow("NUL") << R"(\0W)" << QByteArray("\0W", 2) << true;
        // Real control characters already in the text pass through unchanged.
        QTest::newRow("CR LF typed as such") << "P\r\n" << QByteArray("P\r\n") << true;
        // Ü is U+00DC, which UTF-8 writes as C3 9C.
        QTest::newRow("beyond ASCII as UTF-8") << QString::fromUtf8("Ü") << QByteArray("\xC3\x9C") << true;
        QTest::newRow("lone backslash at the end") << R"(SI\)" << QByteArray() << false;
        QTest::newRow("unknown escape") << R"(\q)" << QByteArray() << false;
        // \x followed by a non-hex character is an error, not a literal x.
        QTest::newRow("\\x without digits") << R"(\xZ1)" << QByteArray() << false;
    }
    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        const SRequestCommand command = DecodeRequestCommand(text);
        QCOMPARE(command.ok(), ok);
        QCOMPARE(command.bytes, bytes);
        // In every row, success and an empty error message must agree.
        QCOMPARE(command.error.isEmpty(), ok);
    }

    // Every byte written back as text decodes to itself: a command read from a
    // scale's manual as bytes can always be stored.
    void encodeRoundTrip()
    {
        // All 256 byte values, NUL and those above 0x7F included, go through the encoder together.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
        const QString text = EncodeRequestCommand(all);
        for (const QChar c : text)
            QVERIFY(c.unicode() >= 0x20 && c.unicode() < 0x7F); // printable, one line
        QCOMPARE(DecodeRequestCommand(text).bytes, all);
        // CR and LF come back as the short escapes \r and \n, not as hex.
        QCOMPARE(EncodeRequestCommand("SI\r\n"), QString(R"(SI\r\n)"));
    }

    void presetsDecode()
    {
        QStringList texts;
        // Every preset must decode without error and to at least one byte.
        for (const SRequestPreset& preset : RequestPresets()) {
            const SRequestCommand command = DecodeRequestCommand(QString::fromLatin1(preset.text));
            QVERIFY2(command.ok() && !command.bytes.isEmpty(), preset.text);
            texts << QString::fromLatin1(command.bytes.toHex(' '));
        }
        // Hex of each preset's bytes, in RequestPresets() order; adding, removing or reordering a
        // preset changes this list.
        QCOMPARE(texts, QStringList({"53 49 0d 0a", "53 0d 0a", "50 0d 0a", "57 0d 0a", "1b 50"}));
    }
};

QTEST_GUILESS_MAIN(TestRequestCommand)
#include "tst_requestcommand.moc"
