#include "ModalAnswerer.h"

#include "app/CommandIds.h"
#include "app/StatusLine.h"
#include "app/TarelogDlg.h"
#include "controls/ComboBoxMy.h"
#include "controls/MFCListCtrlEx.h"
#include "controls/RHTipWnd.h"
#include "controls/ToolBarEx.h"
#include "serial/PortMap.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/Readings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The far end of a serial line: a pseudo-terminal the window opens as its port.
class CPtyScale
{
public:
    CPtyScale()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            termios t{};
            tcgetattr(m_master, &t);
            cfmakeraw(&t);
            tcsetattr(m_master, TCSANOW, &t);
            m_path = QString::fromLocal8Bit(name);
        }
    }
    ~CPtyScale() { unplug(); }
    QString path() const { return m_path; }
    // Bytes printed that the port has not taken yet (a poll first lets the
    // pseudo-terminal hand over what is still on its way).
    int unread() const
    {
        pollfd p{m_slave, POLLIN, 0};
        ::poll(&p, 1, 0);
        int queued = -1;
        return ::ioctl(m_slave, FIONREAD, &queued) == 0 ? queued : -1;
    }
    // The cable is pulled: the device goes away.
    void unplug()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
        m_master = m_slave = -1;
    }
    void print(const QByteArray& bytes)
    {
        QCOMPARE(::write(m_master, bytes.constData(), size_t(bytes.size())), bytes.size());
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

QStringList headings(const CMFCListCtrlEx& list)
{
    QStringList h;
    for (int c = 0; c < list.GetHeaderItemCount(); ++c)
        h << list.headerText(c);
    return h;
}

QStringList row(const CMFCListCtrlEx& list, int r)
{
    QStringList cells;
    for (int c = 0; c < list.GetHeaderItemCount(); ++c)
        cells << list.GetItemText(r, c);
    return cells;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    int m_relaunches = 0;
    std::unique_ptr<CSettingsStore> m_store;

    std::unique_ptr<CTarelogDlg> makeWindow()
    {
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        options.relaunch = [this] { ++m_relaunches; };
        auto dlg = std::make_unique<CTarelogDlg>(*m_store, options);
        dlg->show();
        return dlg;
    }

    CCellTable stored()
    {
        DbConnection db = DbOpen(QDir::current().filePath("Tarelog.db"));
        CCellTable cells;
        SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr);
        return cells;
    }

private slots:
    void init()
    {
        // Every case in a fresh working directory with a fresh settings file.
        const QString dir = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
        m_store = std::make_unique<CSettingsStore>(QDir(dir).filePath("Tarelog.ini"));
        m_relaunches = 0;
        CPortMap::ForgetSessionPorts();
    }
    void cleanup() { m_store.reset(); }

    void burstsFromThePortBecomeRows()
    {
        auto dlg = makeWindow();
        CPtyScale scale;
        QString error;
        QVERIFY(dlg->ConnectTo(scale.path(), 9600, &error));
        QVERIFY(dlg->isPortOpen());
        // A pseudo-terminal gets a COM number for this run; nothing about it is stored.
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kScaleComBaud, -1), -1);
        m_store->settings().beginGroup(Keys::kPortsSection);
        QCOMPARE(m_store->settings().childKeys(), QStringList());
        m_store->settings().endGroup();

        scale.print("\x02"
                    "Item: Apple\r\nNo.: 0012\r\nG: 12.50kg\r\nT: 0.50kg\r\nN: 12.00kg\r\n");
        QTRY_COMPARE(dlg->rowCount(), 1);
        QCOMPARE(row(dlg->list(), 0), QStringList({"1", " Apple", " 0012", " 12.50", " 0.50", " 12.00"}));
        QCOMPARE(headings(dlg->list()), QStringList({"Id", "Item", "No.", "G", "T", "N"}));

        // A pause inside a printout splits it into two readings; the second starts at slot 0.
        scale.print("Item: Pear\r\nNo.: 0013\r\n");
        QTest::qWait(400);
        scale.print("G: 3.25kg\r\n");
        QTRY_COMPARE(dlg->rowCount(), 3);
        QCOMPARE(row(dlg->list(), 1).mid(0, 3), QStringList({"2", " Pear", " 0013"}));
        QCOMPARE(row(dlg->list(), 2).mid(0, 4), QStringList({"3", " 3.25kg", " 0013", " 12.50"}));
        const CCellTable cells = stored();
        QCOMPARE(cells.rowCount(), 3);
        QCOMPARE(cells.cell(2, ColLine0), QString(" 3.25kg"));
        QVERIFY(cells.cell(2, ColId).toLongLong() > cells.cell(1, ColId).toLongLong());
        // The heading of slot 0 followed the printout's latest label.
        QCOMPARE(dlg->list().headerText(1), QString("G"));
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::lineNameAuto(0)), QString("G"));
    }

    void parameterFields()
    {
        m_store->WriteProfileString(Keys::kSection, Keys::userName(0), "Batch");
        m_store->WriteProfileString(Keys::kSection, Keys::userName(2), "Operator");
        {
            // Values stored before fill the drop-down lists.
            DbConnection db = DbOpen("Tarelog.db");
            QCOMPARE(CreateReadingsTable(db.get()), 0);
            SReading r;
            r.addTime = "2001-01-01 10:00:00";
            r.userVar[1] = "Apricot";
            QCOMPARE(InsertReading(db.get(), r), 0);
            r.userVar[1] = "Apple";
            QCOMPARE(InsertReading(db.get(), r), 0);
        }
        auto dlg = makeWindow();
        CComboBoxMy* batch = dlg->paramField(0);
        QVERIFY(batch->isVisible());
        QVERIFY(!dlg->paramField(1)->isVisible());
        QVERIFY(dlg->paramLabel(1)->isVisible());
        QCOMPARE(batch->count(), 2);
        QCOMPARE(headings(dlg->list()).mid(6), QStringList({"Batch", "Operator"}));

        auto commitWith = [&](const QString& batchText, const QString& hiddenText) {
            batch->setEditText(batchText);
            dlg->paramField(1)->setEditText(hiddenText);
            dlg->paramField(2)->setEditText("Ann");
            dlg->CommitReading();
        };
        // A new text is stored, appended to the list and selected.
        commitWith("Lot-7", "hidden");
        QCOMPARE(batch->count(), 3);
        QCOMPARE(batch->itemText(2), QString("Lot-7"));
        QCOMPARE(batch->currentIndex(), 2);
        // The first part of an entry, in other case: stored as typed, then the field shows the entry.
        commitWith("apr", "");
        QCOMPARE(batch->currentText(), QString("Apricot"));
        QCOMPARE(batch->count(), 3);

        const CCellTable cells = stored();
        QCOMPARE(cells.rowCount(), 4);
        QCOMPARE(cells.cell(2, ColUserVar1), QString("Lot-7"));
        QCOMPARE(cells.cell(2, ColUserVar1 + 1), QString("hidden")); // unlabelled: stored, no column
        QCOMPARE(cells.cell(3, ColUserVar1), QString("apr"));
        QCOMPARE(dlg->rowCount(), 2);
        QCOMPARE(row(dlg->list(), 0).mid(6), QStringList({"Lot-7", "Ann"}));
    }

    void captionsFollowThePrintout()
    {
        m_store->WriteProfileInt(Keys::kSection, Keys::kDataLines, 3);
        m_store->WriteProfileString(Keys::kSection, Keys::lineName(1), "Weight");
        m_store->WriteProfileInt(Keys::kSection, Keys::kSkipLines, 0);
        auto dlg = makeWindow();
        QCOMPARE(headings(dlg->list()), QStringList({"Id", "", "Weight", ""}));
        auto burst = [&](const QByteArray& label2) {
            QByteArray lines = "A: 1\r\nB: 2\r\n" + label2 + ": 3\r\nD\r\nE\r\nF\r\nG\r\nSeventh: 8\r\n";
            dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(lines.constData()),
                                     int(lines.size()), dlg.get());
        };
        burst("Gross");
        QTRY_COMPARE(dlg->rowCount(), 1);
        QCOMPARE(headings(dlg->list()), QStringList({"Id", "A", "Weight", "Gross"}));
        burst("Net");
        QTRY_COMPARE(dlg->rowCount(), 2);
        QCOMPARE(dlg->list().headerText(3), QString("Net"));
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::lineNameAuto(2)), QString("Net"));
        // Slot 7 lies beyond the shown lines: its name is saved, its value stored, no column.
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::lineNameAuto(7)), QString("Seventh"));
        QCOMPARE(stored().cell(1, ColLine0 + 7), QString(" 8"));
        QCOMPARE(dlg->list().GetHeaderItemCount(), 4);
    }

    void withoutDatabase()
    {
        QVERIFY(QDir().mkpath("Tarelog.db")); // a folder where the file should be
        CModalAnswerer answerer;
        auto dlg = makeWindow();
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first() == QString::fromUtf8("不能创建数据库") ||
                answerer.texts.first() == QString::fromUtf8("不能创建表"));
        QVERIFY(!dlg->db());
        const QByteArray lines = "Net: 1.5kg\r\n";
        dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(lines.constData()), int(lines.size()),
                                 dlg.get());
        QTRY_COMPARE(m_store->GetProfileString(Keys::kSection, Keys::lineNameAuto(0)), QString("Net"));
        QTest::qWait(200);
        QCOMPARE(dlg->rowCount(), 0);
        QCOMPARE(dlg->list().headerText(1), QString("Net"));
        QCOMPARE(answerer.texts.size(), 1); // no further message
    }

    void reloadAndRelaunch()
    {
        auto dlg = makeWindow();
        {
            DbConnection other = DbOpen("Tarelog.db");
            SReading r;
            r.addTime = formatTimestamp(QDateTime::currentDateTime());
            r.lineValue[0] = "from elsewhere";
            QCOMPARE(InsertReading(other.get(), r), 0);
        }
        QCOMPARE(dlg->rowCount(), 0);
        CTarelogDlg::PostReloadToday(dlg.get());
        QCOMPARE(dlg->rowCount(), 1);
        QCOMPARE(dlg->list().GetItemText(0, 1), QString("from elsewhere"));

        // Enter and Escape do not end the window.
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        QTest::keyClick(dlg.get(), Qt::Key_Return);
        QVERIFY(dlg->isVisible());

        // A language command writes the choice, closes in order and starts the program again.
        CPtyScale scale;
        QVERIFY(dlg->ConnectTo(scale.path(), 19200, nullptr));
        dlg->OnLanguage(3076);
        QVERIFY(!dlg->isVisible());
        QVERIFY(!dlg->isPortOpen());
        QVERIFY(!dlg->db());
        QCOMPARE(m_relaunches, 1);
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kLanguage, -1), 3076);
    }

    // The operator's connect flow through the panel, on a pseudo-terminal mapped to COM4.
    void connectPanelFlow()
    {
        CPtyScale scale;
        m_store->settings().setValue("Ports/COM4", scale.path());
        auto dlg = makeWindow();
        CModalAnswerer answerer;
        QStringList buttonTexts;
        QList<bool> listsEnabled;
        int port = 3, baud = 4;
        answerer.onDialog = [&](QDialog* d) {
            auto* portList = d->findChild<QComboBox*>("portList");
            auto* baudList = d->findChild<QComboBox*>("baudList");
            auto* button = d->findChild<QPushButton*>("openCloseButton");
            if (!portList || !baudList || !button)
                return d->reject();
            buttonTexts << button->text();
            listsEnabled << (portList->isEnabled() && baudList->isEnabled());
            if (portList->isEnabled()) {
                portList->setCurrentIndex(port);
                baudList->setCurrentIndex(baud);
                // A 7E1 scale with software handshake.
                d->findChild<QComboBox*>("dataBitsList")->setCurrentIndex(1);
                d->findChild<QComboBox*>("parityList")->setCurrentIndex(1);
                d->findChild<QComboBox*>("flowList")->setCurrentIndex(2);
            }
            button->click();
        };
        dlg->OnConnect();
        QVERIFY(dlg->isPortOpen());
        QCOMPARE(dlg->tip().text(), QString("Open successfully"));
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kScaleComPort, -1), 3);
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kScaleComBaud, -1), 4);
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::kScaleFraming), QString("7E1"));
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::kScaleFlow), QString("xonxoff"));
        CStatusLine* status = dlg->statusLine();
        QCOMPARE(status->portText(), "COM4 (" + QFileInfo(scale.path()).canonicalFilePath().mid(5) + ")");
        QCOMPARE(status->lineText(), QString("19200 7E1 XON/XOFF"));
        QCOMPARE(status->stateText(), QString("Connected"));

        scale.print("W: 1.25kg\r\n");
        QTRY_COMPARE(dlg->rowCount(), 1);

        // While open: "Close", both lists disabled; pressing it disconnects without a tip.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->tip().isShown(), 2000);
        dlg->OnConnect();
        QCOMPARE(buttonTexts.last(), QString("Close"));
        QCOMPARE(listsEnabled.last(), false);
        QVERIFY(!dlg->isPortOpen());
        QVERIFY(!dlg->tip().isShown());
        QCOMPARE(status->stateText(), QString("Closed"));

        // A port that is not there: "Open fail", and the stored choice stays.
        port = 98; // COM99: no device gets that far
        baud = 0;
        dlg->OnConnect();
        QCOMPARE(buttonTexts.last(), QString("Open"));
        QVERIFY(!dlg->isPortOpen());
        QCOMPARE(dlg->tip().text(), QString("Open fail\nthe device is not present"));
        QCOMPARE(status->stateText(), QString("Open failed: the device is not present"));
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kScaleComPort, -1), 3);
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kScaleComBaud, -1), 4);
        QVERIFY(answerer.texts.isEmpty());

        // Looking at the panel and cancelling writes nothing at all.
        QFile ini(m_store->fileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray before = ini.readAll();
        ini.close();
        answerer.onDialog = [](QDialog* d) { d->reject(); };
        dlg->OnConnect();
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), before);
    }

    // The cable is pulled in the middle of a printout and plugged in again.
    void replugKeepsLogging()
    {
        QTemporaryDir links;
        const QString link = links.filePath("scale");
        auto scale = std::make_unique<CPtyScale>();
        QVERIFY(QFile::link(scale->path(), link));
        auto dlg = makeWindow();
        CStatusLine* status = dlg->statusLine();
        QCOMPARE(status->stateText(), QString("Closed"));
        QVERIFY(dlg->ConnectTo(link, 9600, nullptr));
        QCOMPARE(status->stateText(), QString("Connected"));
        QCOMPARE(status->lineText(), QString("9600 8N1"));
        QCOMPARE(status->readingsText(), QString("Readings today: 0"));
        QCOMPARE(status->lastReadingText(), QString("Last reading: none"));

        scale->print("G: 1.00kg\r\nT: 0.50kg\r\nN: 0.");
        QTRY_COMPARE(scale->unread(), 0); // taken off the line; unplugging now loses nothing
        scale.reset();
        QVERIFY(QFile::remove(link));
        QTRY_COMPARE(status->stateText(), QString("Waiting for the device"));
        // The reading cut by the unplugging is stored with the lines that came.
        QCOMPARE(dlg->rowCount(), 1);
        QCOMPARE(row(dlg->list(), 0).mid(0, 4), QStringList({"1", " 1.00kg", " 0.50kg", ""}));
        QVERIFY(dlg->isPortOpen());

        auto again = std::make_unique<CPtyScale>();
        QVERIFY(QFile::link(again->path(), link));
        QTRY_COMPARE_WITH_TIMEOUT(status->stateText(), QString("Connected"), 10000);
        again->print("G: 3.00kg\r\n");
        QTRY_COMPARE(dlg->rowCount(), 2);
        // A reading of its own: nothing of the cut line joined it.
        QCOMPARE(row(dlg->list(), 1).mid(0, 2), QStringList({"2", " 3.00kg"}));
        QCOMPARE(stored().rowCount(), 2);
        QCOMPARE(status->readingsText(), QString("Readings today: 2"));
        const QString lastReading = status->lastReadingText();
        QVERIFY(QRegularExpression("^Last reading: \\d\\d:\\d\\d:\\d\\d$").match(lastReading).hasMatch());

        // The operator closes the port: the waiting ends with it.
        CModalAnswerer answerer;
        answerer.onDialog = [](QDialog* d) { d->findChild<QPushButton*>("openCloseButton")->click(); };
        dlg->OnConnect();
        QVERIFY(!dlg->isPortOpen());
        QCOMPARE(status->stateText(), QString("Closed"));

        // A restart shows today's count and the last reading's time at once.
        dlg.reset();
        dlg = makeWindow();
        QCOMPARE(dlg->statusLine()->readingsText(), QString("Readings today: 2"));
        QCOMPARE(dlg->statusLine()->lastReadingText(), lastReading);
    }

    void statusLineInThreeLanguages_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("texts"); // connected, waiting, closed, failed, readings, none
        QTest::newRow("English") << "en"
                                 << QStringList{
                                        "Connected",      "Waiting for the device", "Closed",
                                        "Open failed: x", "Readings today: 3",      "Last reading: none"};
        QTest::newRow("Simplified Chinese")
            << "zh_CN"
            << QStringList{"已连接", "等待设备", "已关闭", "打开失败：x", "今日读数：3", "最近读数：无"};
        QTest::newRow("Traditional Chinese")
            << "zh_TW"
            << QStringList{"已連接", "等待設備", "已關閉", "打開失敗：x", "今日讀數：3", "最近讀數：無"};
    }
    void statusLineInThreeLanguages()
    {
        QFETCH(QString, suffix);
        QFETCH(QStringList, texts);
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/tarelog_" + suffix));
        QCoreApplication::installTranslator(&translator);
        CStatusLine line;
        QStringList shown;
        line.SetState(EComState::Connected);
        shown << line.stateText();
        line.SetState(EComState::Waiting);
        shown << line.stateText();
        line.SetState(EComState::Closed);
        shown << line.stateText();
        line.SetOpenFailed("x");
        shown << line.stateText();
        line.SetReadingsToday(3, QString());
        shown << line.readingsText() << line.lastReadingText();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown, texts);
    }

    void settingsRebuildTheList()
    {
        auto dlg = makeWindow();
        CModalAnswerer answerer;
        answerer.onDialog = [](QDialog* d) {
            auto* name = d->findChild<QLineEdit*>("name4");
            auto* param = d->findChild<QLineEdit*>("param1");
            auto* ok = d->findChild<QPushButton*>("okButton");
            if (!name || !param || !ok)
                return d->reject();
            name->setText("Net weight");
            param->setText("Operator");
            ok->click();
        };
        dlg->OnSettings();
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::lineName(4)), QString("Net weight"));
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::userName(1)), QString("Operator"));
        QCOMPARE(headings(dlg->list()), QStringList({"Id", "", "", "", "", "Net weight", "Operator"}));
        QVERIFY(dlg->paramField(1)->isVisible());
        // Cancel changes nothing.
        answerer.onDialog = [](QDialog* d) { d->reject(); };
        dlg->OnSettings();
        QCOMPARE(headings(dlg->list()).size(), 7);
    }

    void toolbarAndAnchors()
    {
        auto dlg = makeWindow();
        CToolBarEx* bar = dlg->toolbar();
        QCOMPARE(bar->itemCount(), 9);
        QCOMPARE(bar->itemCommand(1), Cmd::kConnect);
        QCOMPARE(bar->itemCommand(7), Cmd::kLanguageMenu);
        QCOMPARE(dlg->minimumWidth(), 450);
        const QRect label2 = dlg->paramLabel(2)->geometry();
        const QRect list = dlg->list().geometry();
        dlg->resize(dlg->width() + 100, dlg->height() + 40);
        QCOMPARE(dlg->paramLabel(2)->geometry().left(), label2.left() + 66);
        QCOMPARE(dlg->paramLabel(2)->geometry().width(), label2.width() + 16);
        QCOMPARE(dlg->list().geometry().size(), list.size() + QSize(100, 40));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
