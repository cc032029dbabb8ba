// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/RequestCommand.h"
#include "settings/Language.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Bumped by init() so each case gets a file name of its own.
    int m_run = 0;
    // A new file for every case: QSettings caches what it read per file name.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Tarelog%1.ini").arg(m_run)); }

private slots:
    // QtTest calls init() before every test function and before every data row of one.
    void init() { ++m_run; }

    // The request command as a line of the file spells it, written by hand or by
    // the program: each form the documentation shows arrives as written, ready
    // for the command's decoder (the INI reader alone drops \e).
    void requestCommandAsWritten_data()
    {
        // line is the raw text written to the file, command what LoadRequestSetting must return,
        // and bytes what DecodeRequestCommand makes of it.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("bytes");
        // "\eP" decodes to ESC (0x1B) then 'P', the same bytes as the "\x1BP" row.
        QTest::newRow("\\e by hand") << QByteArray(R"(ScaleRequest=\eP)") << R"(\eP)" << QByteArray("\x1BP");
        QTest::newRow("\\x1B by hand")
            << QByteArray(R"(ScaleRequest=\x1BP)") << R"(\x1BP)" << QByteArray("\x1BP");
        QTest::newRow("\\r\\n by hand")
            << QByteArray(R"(ScaleRequest=SI\r\n)") << R"(SI\r\n)" << QByteArray("SI\r\n");
        // The quotes and the spaces around '=' and after the value are dropped, leaving \eP.
        QTest::newRow("in quotes, spaced")
            << QByteArray(R"(ScaleRequest = "\eP" )") << R"(\eP)" << QByteArray("\x1BP");
        // The doubled backslash stands for one backslash in the file, so the text reads back as
        // \eP.
        QTest::newRow("as the program writes it")
            << QByteArray(R"(ScaleRequest=\\eP)") << R"(\eP)" << QByteArray("\x1BP");
        // The comma stays in the text instead of splitting the value into a list.
        QTest::newRow("a comma") << QByteArray(R"(ScaleRequest=P,Q\r)") << R"(P,Q\r)" << QByteArray("P,Q\r");
        QTest::newRow("plain") << QByteArray("ScaleRequest=W") << "W" << QByteArray("W");
    }
    void requestCommandAsWritten()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, command);
        QFETCH(QByteArray, bytes);
        {
            QFile file(iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // [Other] holds a second ScaleRequest, so a reader not held to [SET] would return X.
            file.write("[SET]\nLanguage=1033\n" + line +
                       "\nScaleRequestInterval=5\n[Other]\nScaleRequest=X\n");
        }
        CSettingsStore store(iniPath());
        const SRequestSetting request = LoadRequestSetting(store);
        QCOMPARE(request.command, command);
        QCOMPARE(request.intervalSeconds, 5);
        QCOMPARE(DecodeRequestCommand(request.command).bytes, bytes);
    }
    // What the program stores it reads back the same, whatever the command holds.
    void requestCommandRoundTrips_data()
    {
        QTest::addColumn<QString>("command");
        // The commands hold quotes, spaces at both ends, commas, semicolons, '=', two backslashes
        // and nothing at all, each of which the file format could alter.
        for (const char* c : {R"(\eP)", R"(SI\r\n)", R"(say "hi"\r)", R"( P, Q; R = S )", R"(\\)", ""})
            QTest::newRow(c) << QString(c);
    }
    void requestCommandRoundTrips()
    {
        QFETCH(QString, command);
        {
            CSettingsStore store(iniPath());
            SaveRequestSetting(store, {command, 3});
        }
        CSettingsStore store(iniPath());
        // The whole SRequestSetting is compared, the interval 3 as well as the command.
        QCOMPARE(LoadRequestSetting(store), (SRequestSetting{command, 3}));
    }

    void emptyStoreGivesDefaults()
    {
        // iniPath() names a file no case has written, so every value comes from the defaults.
        CSettingsStore store(iniPath());
        const SStoredSetup s = LoadSetup(store);
        QCOMPARE(s.portIndex, 0);
        QCOMPARE(s.baudIndex, 3);
        QCOMPARE(s.layout.skipLines, 0);
        QCOMPARE(s.layout.dataLines, 5);
        // The first two slots default to type 0 and the rest to 1.
        const std::array<int, kSlotCount> types{0, 0, 1, 1, 1, 1, 1, 1, 1};
        QCOMPARE(s.layout.lineType, types);
        for (int k = 0; k < kSlotCount; ++k) {
            QVERIFY(s.layout.lineName[k].isEmpty());
            QVERIFY(s.layout.lineNameAuto[k].isEmpty());
        }
        for (const QString& u : s.layout.userName)
            QVERIFY(u.isEmpty());
        // With nothing stored the default comes back, here -1: the value the language rows treat
        // as nothing stored.
        QCOMPARE(store.GetProfileInt(Keys::kSection, Keys::kLanguage, Defaults::kLanguage), -1);
    }

    void everyKeyRoundTrips()
    {
        SLineLayout l;
        l.skipLines = 2;
        l.dataLines = 7;
        for (int k = 0; k < kSlotCount; ++k) {
            // Types alternate 0 and 1, and the names carry '=', ';', quotes, commas, brackets and
            // Chinese text, all of which must come back intact.
            l.lineType[k] = k % 2;
            l.lineName[k] = QString::fromUtf8("名称 %1 = ;\"x\"").arg(k);
            l.lineNameAuto[k] = QStringLiteral("Auto%1, [SET]").arg(k);
        }
        // The empty middle entry must keep its place among the user names.
        l.userName = {QStringLiteral("Batch"), QString(), QString::fromUtf8("操作员")};
        {
            CSettingsStore store(iniPath());
            SaveLayout(store, l);
            SaveAutoNames(store, l.lineNameAuto);
            SPortSettings line;
            QVERIFY(ParseFraming("7O2", line) && ParseFlowControl("rtscts", line));
            // Port index 3 and baud index 4, with the framing and flow just parsed.
            SavePortChoice(store, 3, 4, line);
            QVERIFY(store.WriteProfileInt(Keys::kSection, Keys::kLanguage, 3076));
        }
        CSettingsStore again(iniPath());
        const SStoredSetup s = LoadSetup(again);
        QCOMPARE(s.portIndex, 3);
        QCOMPARE(s.baudIndex, 4);
        // Framing and flow are checked both through LoadSetup and as the raw text of their keys.
        QCOMPARE(FramingText(s.line), QString("7O2"));
        QCOMPARE(s.line.flow, EFlowControl::RtsCts);
        QCOMPARE(again.GetProfileString(Keys::kSection, Keys::kScaleFraming), QString("7O2"));
        QCOMPARE(again.GetProfileString(Keys::kSection, Keys::kScaleFlow), QString("rtscts"));
        QCOMPARE(s.layout.skipLines, 2);
        QCOMPARE(s.layout.dataLines, 7);
        QCOMPARE(s.layout.lineType, l.lineType);
        QCOMPARE(s.layout.lineName, l.lineName);
        QCOMPARE(s.layout.lineNameAuto, l.lineNameAuto);
        QCOMPARE(s.layout.userName, l.userName);
        QCOMPARE(again.GetProfileInt(Keys::kSection, Keys::kLanguage, -1), 3076);
        // The file shows the section as [SET].
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("[SET]"));
    }

    void outOfRangeLoadsUnchanged_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("dataLines");
        QTest::addColumn<int>("baud");
        QTest::newRow("out of range")
            << QByteArray("[SET]\nSkinLines=12\nRDataLines=10\nScaleComBaud=9\n") << 12 << 10 << 9;
        QTest::newRow("negative") << QByteArray("[SET]\nSkinLines=-1\nRDataLines=0\nScaleComBaud=-1\n") << -1
                                  << 0 << -1;
        // Text that is not a number gives the defaults 0, 5 and 3, as an empty store does.
        QTest::newRow("not a number gives the default")
            << QByteArray("[SET]\nSkinLines=abc\nRDataLines=\nScaleComBaud=x\n") << 0 << 5 << 3;
    }
    void outOfRangeLoadsUnchanged()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, skip);
        QFETCH(int, dataLines);
        QFETCH(int, baud);
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        CSettingsStore store(iniPath());
        const SStoredSetup s = LoadSetup(store);
        QCOMPARE(s.layout.skipLines, skip);
        QCOMPARE(s.layout.dataLines, dataLines);
        QCOMPARE(s.baudIndex, baud);
        // Whatever counts were stored, shownSlots stays between 0 and kSlotCount.
        QVERIFY(s.layout.shownSlots() >= 0 && s.layout.shownSlots() <= kSlotCount);
    }

    void framingKeys_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("framing");
        QTest::addColumn<QString>("flow");
        // A file without the framing keys loads as 8N1 without flow control.
        QTest::newRow("a file from before: 8N1, no flow control")
            << QByteArray("[SET]\nScaleComPort=2\nScaleComBaud=4\n") << "8N1"
            << "none";
        QTest::newRow("7E1 with XON/XOFF")
            << QByteArray("[SET]\nScaleFraming=7E1\nScaleFlow=xonxoff\n") << "7E1"
            << "xonxoff";
        // Values are trimmed and read regardless of case; FramingText gives the framing in
        // capitals.
        QTest::newRow("written by hand, small letters")
            << QByteArray("[SET]\nScaleFraming= 8n2 \nScaleFlow=RTSCTS\n") << "8N2"
            << "rtscts";
        // 6N1 and an unknown flow name fall back to 8N1 and none instead of failing the load.
        QTest::newRow("values we cannot read give the defaults")
            << QByteArray("[SET]\nScaleFraming=6N1\nScaleFlow=maybe\n") << "8N1"
            << "none";
    }
    void framingKeys()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, framing);
        QFETCH(QString, flow);
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        CSettingsStore store(iniPath());
        const SStoredSetup s = LoadSetup(store);
        QCOMPARE(FramingText(s.line), framing);
        QCOMPARE(FlowControlText(s.line.flow), flow);
    }

    void language_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("codePage");
        // Stored -1 and 0 both follow the locale: zh_CN and zh_SG give 2052 with 936, zh_TW and
        // zh_HK 3076 with 950, any other 1033 with 1252.
        QTest::newRow("none stored, mainland") << -1 << "zh_CN" << 2052 << 936;
        QTest::newRow("none stored, English") << -1 << "en_US" << 1033 << 1252;
        QTest::newRow("automatic, German") << 0 << "de_DE" << 1033 << 1252;
        QTest::newRow("automatic, Taiwan") << 0 << "zh_TW" << 3076 << 950;
        QTest::newRow("automatic, Hong Kong") << 0 << "zh_HK" << 3076 << 950;
        QTest::newRow("automatic, Singapore") << 0 << "zh_SG" << 2052 << 936;
        // Any other stored language wins over the locale.
        QTest::newRow("stored English on a Chinese system") << 1033 << "zh_CN" << 1033 << 1252;
        QTest::newRow("stored Traditional") << 3076 << "en_US" << 3076 << 950;
    }
    void language()
    {
        QFETCH(int, stored);
        QFETCH(QString, locale);
        QFETCH(int, language);
        QFETCH(int, codePage);
        const ELanguage lang = ResolveLanguage(stored, QLocale(locale));
        // The ELanguage values equal the numbers kept in the file.
        QCOMPARE(int(lang), language);
        QCOMPARE(CodePageForLanguage(lang), codePage);
    }

    void scaleCodePage()
    {
        // An override of 0 means automatic: with an English interface the locale decides, 936 for
        // zh_CN and 1252 for de_DE.
        QCOMPARE(ScaleCodePage(0, LangEnglish, QLocale("zh_CN")), 936);
        QCOMPARE(ScaleCodePage(0, LangEnglish, QLocale("de_DE")), 1252);
        // A known override such as 65001, 950 or 1252 is used whatever the language and locale.
        QCOMPARE(ScaleCodePage(65001, LangEnglish, QLocale("zh_CN")), 65001);
        QCOMPARE(ScaleCodePage(950, LangEnglish, QLocale("en_US")), 950);
        QCOMPARE(ScaleCodePage(437, LangEnglish, QLocale("en_US")), 1252); // unknown override ignored
        // Automatic follows a Chinese interface language over the system locale.
        QCOMPARE(ScaleCodePage(0, LangSimplifiedChinese, QLocale("en_US")), 936);
        QCOMPARE(ScaleCodePage(0, LangTraditionalChinese, QLocale("C")), 950);
        QCOMPARE(ScaleCodePage(0, LangTraditionalChinese, QLocale("zh_CN")), 950);
        QCOMPARE(ScaleCodePage(1252, LangSimplifiedChinese, QLocale("zh_CN")), 1252);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
