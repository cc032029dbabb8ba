// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalAnswerer.h"

#include "advert/AdvertPanel.h"
#include "advert/WebBrowser2.h"
#include "app/AboutDlg.h"
#include "app/CommandIds.h"
#include "app/ServerStatus.h"
#include "app/StatusLine.h"
#include "app/TarelogApp.h"
#include "app/TarelogDlg.h"
#include "controls/ComboBoxMy.h"
#include "controls/DialogUnits.h"
#include "controls/MFCListCtrlEx.h"
#include "controls/RHTipWnd.h"
#include "controls/ToolBarEx.h"
#include "integrity/ReasonDlg.h"
#include "records/ShowAllDataDlg.h"
#include "serial/ConnectDlg.h"
#include "serial/PortMap.h"
#include "serial/RequestCommand.h"
#include "settings/PrintoutPane.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/Readings.h"
#include "store/TextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <chrono>
#include <thread>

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
    // What the program has sent to the scale since the last call.
    QByteArray heard()
    {
        QByteArray got;
        pollfd p{m_master, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
        return got;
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

    std::unique_ptr<CTarelogDlg> makeWindow(CTarelogDlg::SOptions options = {})
    {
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
    void cleanup()
    {
        m_store.reset();
        // A case that installed a language leaves the next one in the untranslated texts.
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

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

    // Another program holds the database: the status line shows the weighing
    // waiting, in red, and clears once it is stored.
    void lockedDatabaseShowsWaitingReadings()
    {
        m_store->WriteProfileInt(Keys::kSection, Keys::kLanguage, 1033); // the numerus forms
        QCOMPARE(CTarelogApp::InstallLanguage(*m_store), 1033);
        auto dlg = makeWindow();
        CStatusLine* status = dlg->statusLine();
        const QLabel* field = status->findChild<QLabel*>("statusStore");
        QVERIFY(field && field->isHidden());
        DbConnection other = DbOpen(QDir::current().filePath("Tarelog.db"));
        QCOMPARE(DbExec("BEGIN EXCLUSIVE", other.get()), 0);
        const QByteArray lines = "G: 2.50kg\r\n";
        dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(lines.constData()), int(lines.size()),
                                 dlg.get());
        QTRY_COMPARE_WITH_TIMEOUT(status->storeText(), QString("1 reading waiting to be stored"), 10000);
        QVERIFY(field->isVisible());
        QVERIFY(!field->toolTip().isEmpty()); // the database's reason
        QCOMPARE(dlg->rowCount(), 0);
        QCOMPARE(DbExec("COMMIT", other.get()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(dlg->rowCount(), 1, 10000);
        QTRY_VERIFY(field->isHidden());
        QCOMPARE(status->readingsText(), QString("Readings today: 1"));
    }

    // The window's thread is busy (a long search, say) while the scale prints five
    // tickets 300 ms apart: each is stored as its own row with its own values,
    // stamped when its own printout ended, and the list shows them once the
    // thread is free.
    void busyWindowMergesNoWeighing()
    {
        auto dlg = makeWindow();
        CPtyScale scale;
        QVERIFY(dlg->ConnectTo(scale.path(), 9600, nullptr));
        QList<QDateTime> stamps;
        connect(&dlg->committer(), &CReadingCommitter::readingStored, dlg.get(),
                [&](qint64, const SReading& r) { stamps << r.time; });

        std::thread printer([&] {
            for (int t = 1; t <= 5; ++t) {
                const QByteArray n = QByteArray::number(t);
                scale.print("\x02Ticket: " + n + "\r\nNo.: 100" + n + "\r\nG: " + n + ".50kg\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
        QThread::msleep(1500); // the window's thread does nothing else meanwhile
        printer.join();

        QTRY_COMPARE(dlg->rowCount(), 5);
        for (int t = 1; t <= 5; ++t) {
            const QString n = QString::number(t);
            QCOMPARE(row(dlg->list(), t - 1).mid(0, 4),
                     QStringList({n, " " + n, " 100" + n, " " + n + ".50"}));
        }
        const CCellTable cells = stored();
        QCOMPARE(cells.rowCount(), 5);
        for (int t = 1; t <= 5; ++t)
            QCOMPARE(cells.cell(t - 1, ColLine0 + 2), QString(" %1.50").arg(t));
        // Stamped where each printout ended, not when the window got round to it.
        QCOMPARE(stamps.size(), 5);
        for (int i = 1; i < 5; ++i)
            QVERIFY2(stamps[i - 1].msecsTo(stamps[i]) >= 150,
                     qPrintable(QString::number(stamps[i - 1].msecsTo(stamps[i]))));
    }

    // The records browser searches a large file while the scale prints: every
    // ticket is stored as its own row, and the browser gets all its rows.
    void searchWhileWeighing()
    {
        constexpr int kOld = 200000;
        {
            DbConnection db = DbOpen("Tarelog.db");
            QCOMPARE(CreateReadingsTable(db.get()), 0);
            // Yesterday's readings, numbered in slot 0.
            const QString day = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd") + " 10:00:00";
            QCOMPARE(
                DbExec(QString("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                               "insert into SaveData(AddTime,Line0Data,Line1Data,Line2Data,Line3Data,"
                               "Line4Data,Line5Data,Line6Data,Line7Data,Line8Data,Line9Data,UserVar1,"
                               "UserVar2,UserVar3,UserVar4,UserVar5,remark) "
                               "select ?, i, '', '', '', '', '', '', '', '', '', 'old', '', '', '', '', '' "
                               "from n")
                           .arg(kOld - 1),
                       db.get(), {day}),
                0);
        }
        auto dlg = makeWindow();
        CPtyScale scale;
        QVERIFY(dlg->ConnectTo(scale.path(), 9600, nullptr));
        SLineLayout layout;
        layout.lineType.fill(Text);
        CShowAllDataDlg browser(layout, 1033, dlg.get());
        browser.SetStartDate(QDate::currentDate().addYears(-1));
        browser.show();

        std::thread printer([&] {
            for (int t = 1; t <= 5; ++t) {
                scale.print("\x02W: " + QByteArray::number(t) + "\r\nNo.: " + QByteArray::number(t) + "\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
        // Searching over and over while the tickets come.
        QElapsedTimer clock;
        clock.start();
        int searches = 0;
        while (clock.elapsed() < 1600) {
            browser.RunSearch(searches % 2 ? QString() : QStringLiteral("old"));
            ++searches;
            QTest::qWait(200);
        }
        printer.join();

        QTRY_COMPARE(dlg->rowCount(), 5);
        const CCellTable cells = stored();
        QCOMPARE(cells.rowCount(), kOld + 5);
        for (int t = 1; t <= 5; ++t) {
            QCOMPARE(cells.cell(kOld + t - 1, ColLine0), QString(" %1").arg(t));
            QCOMPARE(cells.cell(kOld + t - 1, ColLine0 + 1), QString(" %1").arg(t));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!browser.isBusy(), 30000);
        browser.OnRefresh();
        QTRY_VERIFY_WITH_TIMEOUT(!browser.isBusy(), 30000);
        QCOMPARE(browser.list().GetItemCount(), kOld + 5);
        QCOMPARE(browser.list().GetItemText(kOld + 4, 1), QString(" 5"));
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

        // A weighing ends with the fields as they are; the window then shows it.
        auto commitWith = [&](const QString& batchText, const QString& hiddenText) {
            batch->setEditText(batchText);
            dlg->paramField(1)->setEditText(hiddenText);
            dlg->paramField(2)->setEditText("Ann");
            const int settled = dlg->settledReadings();
            const QByteArray line = "N: 1.5kg\r\n";
            dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(line.constData()),
                                     int(line.size()), dlg.get());
            QTRY_COMPARE(dlg->settledReadings(), settled + 1);
        };
        // A new text is stored, appended to the list and selected.
        commitWith("Lot-7", "hidden");
        QCOMPARE(batch->count(), 3);
        QCOMPARE(batch->itemText(2), QString("Lot-7"));
        QCOMPARE(batch->currentIndex(), 2);
        // The first part of an entry, in other case: stored as typed, and kept as
        // typed for the next reading (a new entry), never completed.
        commitWith("apr", "");
        QCOMPARE(batch->currentText(), QString("apr"));
        QCOMPARE(batch->count(), 4);

        const CCellTable cells = stored();
        QCOMPARE(cells.rowCount(), 4);
        QCOMPARE(cells.cell(2, ColUserVar1), QString("Lot-7"));
        QCOMPARE(cells.cell(2, ColUserVar1 + 1), QString("hidden")); // unlabelled: stored, no column
        QCOMPARE(cells.cell(3, ColUserVar1), QString("apr"));
        QCOMPARE(dlg->rowCount(), 2);
        QCOMPARE(row(dlg->list(), 0).mid(6), QStringList({"Lot-7", "Ann"}));
    }

    // Typed with the keyboard into a field whose list holds a longer entry: every
    // reading stores what was typed, never a completion of it, and the field keeps
    // that text for the next one; an entry is selected only when it is the text.
    void parameterStoresWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // Enter picks an entry only when it is the text, case aside
        QTest::addColumn<int>("entries");    // in the list afterwards
        QTest::newRow("start of an entry") << "Lot 12"
                                           << "Lot 12" << 2;
        QTest::newRow("an entry in other case") << "lot 123"
                                                << "Lot 123" << 1;
        QTest::newRow("new text") << "Pallet 7"
                                  << "Pallet 7" << 2;
    }
    void parameterStoresWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, entries);
        m_store->WriteProfileString(Keys::kSection, Keys::userName(0), "Batch");
        {
            DbConnection db = DbOpen("Tarelog.db");
            QCOMPARE(CreateReadingsTable(db.get()), 0);
            SReading r;
            r.addTime = "2001-01-01 10:00:00";
            r.userVar[1] = "Lot 123";
            QCOMPARE(InsertReading(db.get(), r), 0);
        }
        auto dlg = makeWindow();
        QApplication::setActiveWindow(dlg.get());
        CComboBoxMy* field = dlg->paramField(0);
        field->setFocus();
        QTest::keyClicks(field->lineEdit(), typed);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return); // Enter, as operators do
        QCOMPARE(field->currentText(), stored);
        for (int reading = 1; reading <= 3; ++reading) {
            const QByteArray line = "N: 1.5kg\r\n";
            dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(line.constData()),
                                     int(line.size()), dlg.get());
            QTRY_COMPARE(dlg->rowCount(), reading);
            QCOMPARE(field->currentText(), stored);
            QTest::qWait(150);
        }
        const CCellTable cells = this->stored();
        QCOMPARE(cells.rowCount(), 4);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(cells.cell(r, ColUserVar1), stored);
        QCOMPARE(field->count(), entries);
    }

    // Neither the database nor the journal takes the reading (a full disk):
    // closing the window asks first, and No keeps it open; a reading the
    // database refuses for good is said once and shown in the status line.
    void quitAsksWhileReadingsAreNotKept()
    {
        m_store->WriteProfileInt(Keys::kSection, Keys::kLanguage, 1033);
        QCOMPARE(CTarelogApp::InstallLanguage(*m_store), 1033);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), QStringLiteral("Tarelog.pending")));
        auto dlg = makeWindow();
        DbConnection other = DbOpen(QDir::current().filePath("Tarelog.db"));
        QCOMPARE(DbExec("BEGIN EXCLUSIVE", other.get()), 0);
        const QByteArray line = "G: 2.50kg\r\n";
        dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(line.constData()), int(line.size()),
                                 dlg.get());
        QTRY_COMPARE_WITH_TIMEOUT(dlg->committer().unkept(), 1, 10000);
        QTRY_VERIFY(dlg->statusLine()->storeText().contains("not kept on disk"));
        {
            CModalAnswerer answerer(QMessageBox::No);
            dlg->close();
            QCOMPARE(answerer.texts, QStringList({"1 reading is not stored yet. Quit anyway?"}));
            QVERIFY(dlg->isVisible());
        }
        QCOMPARE(DbExec("COMMIT", other.get()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(dlg->rowCount(), 1, 10000);
        QCOMPARE(dlg->committer().unkept(), 0);
        CModalAnswerer answerer(QMessageBox::No);
        dlg->close(); // nothing left to ask about
        QVERIFY(answerer.texts.isEmpty());
        QVERIFY(!dlg->isVisible());
    }

    // A scale that streams its weight: the live read-out shows the latest sample
    // and its state in words, one row per stable load; in printout mode the
    // read-out is hidden and the list has its room back.
    void stableLoadReadout()
    {
        m_store->WriteProfileInt(Keys::kSection, Keys::kLanguage, 1033);
        QCOMPARE(CTarelogApp::InstallLanguage(*m_store), 1033);
        auto dlg = makeWindow();
        QVERIFY(!dlg->liveReadout()->isVisible());
        const QRect listEach = dlg->list().geometry();
        dlg.reset();

        SCaptureSetting capture;
        capture.mode = SCaptureSetting::StableLoad;
        capture.stable.stableMarker = QStringLiteral("ST");
        capture.stable.unstableMarker = QStringLiteral("US");
        SaveCaptureSetting(*m_store, capture);
        dlg = makeWindow();
        QVERIFY(dlg->liveReadout()->isVisible());
        QCOMPARE(dlg->list().geometry().bottom(), listEach.bottom());
        QVERIFY(dlg->list().geometry().top() >= dlg->liveReadout()->geometry().bottom());
        QCOMPARE(dlg->liveStateText(), QString("No sample yet"));
        const auto feed = [&](const QByteArray& line) {
            const QByteArray bytes = line + "\r\n";
            dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     int(bytes.size()), dlg.get());
        };
        feed("US,GS,+0004.20kg");
        QTRY_COMPARE(dlg->liveStateText(), QString("Motion"));
        QCOMPARE(dlg->liveWeightText(), QString("+0004.20"));
        for (int i = 0; i < 3; ++i)
            feed("ST,GS,+0012.34kg");
        QTRY_COMPARE(dlg->liveStateText(), QString("Taken"));
        QTRY_COMPARE(dlg->rowCount(), 1);
        QCOMPARE(row(dlg->list(), 0).mid(0, 2), QStringList({"1", "+0012.34"}));
        feed("ST,GS,+0012.34kg"); // the same load: nothing more
        for (int i = 0; i < 3; ++i)
            feed("ST,GS,+0000.00kg");
        QTRY_COMPARE(dlg->liveStateText(), QString("Stable"));
        QCOMPARE(dlg->rowCount(), 1);
        QCOMPARE(stored().rowCount(), 1);
    }

    // At midnight the list and "Readings today" start over, as if the program had
    // been started that morning.
    void newDayStartsTheList()
    {
        m_store->WriteProfileInt(Keys::kSection, Keys::kLanguage, 1033);
        QCOMPARE(CTarelogApp::InstallLanguage(*m_store), 1033);
        {
            DbConnection db = DbOpen("Tarelog.db");
            QCOMPARE(CreateReadingsTable(db.get()), 0);
            SReading r;
            for (const char* at : {"2026-12-17 23:58:00", "2026-12-17 23:59:30", "2026-12-18 00:00:00"}) {
                r.addTime = QString::fromLatin1(at);
                QCOMPARE(InsertReading(db.get(), r), 0);
            }
        }
        // A clock that runs at the real rate from 400 ms before midnight.
        const QDateTime start(QDate(2026, 12, 17), QTime(23, 59, 59, 600));
        QElapsedTimer elapsed;
        elapsed.start();
        CTarelogDlg::SOptions options;
        options.now = [start, elapsed] { return start.addMSecs(elapsed.elapsed()); };
        auto dlg = makeWindow(options);
        QCOMPARE(dlg->rowCount(), 2);
        QCOMPARE(dlg->statusLine()->readingsText(), QString("Readings today: 2"));
        QTRY_COMPARE_WITH_TIMEOUT(dlg->listDay(), QDate(2026, 12, 18), 3000);
        QCOMPARE(dlg->rowCount(), 1);
        QCOMPARE(dlg->statusLine()->readingsText(), QString("Readings today: 1"));
        QCOMPARE(dlg->statusLine()->lastReadingText(), QString("Last reading: 00:00:00"));
    }

    // The list follows new readings while its last row is in view; scrolled up,
    // it stays where the operator put it.
    void listFollowsNewReadings()
    {
        auto dlg = makeWindow();
        auto weigh = [&] {
            const int settled = dlg->settledReadings();
            const QByteArray line = "N: 1.5kg\r\n";
            dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(line.constData()),
                                     int(line.size()), dlg.get());
            QTRY_COMPARE(dlg->settledReadings(), settled + 1);
        };
        QScrollBar* scroll = dlg->list().verticalScrollBar();
        for (int i = 0; i < 40; ++i)
            weigh();
        QVERIFY(scroll->maximum() > 0);
        QCOMPARE(scroll->value(), scroll->maximum());
        scroll->setValue(0);
        weigh();
        QCOMPARE(scroll->value(), 0);
        scroll->setValue(scroll->maximum());
        weigh();
        QCOMPARE(scroll->value(), scroll->maximum());
        QCOMPARE(dlg->rowCount(), 42);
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
        dlg->FillTodayList();
        QCOMPARE(dlg->rowCount(), 1);
        QCOMPARE(dlg->list().GetItemText(0, 1), QString("from elsewhere"));
        // The records browser deletes it: today's list follows.
        {
            CModalAnswerer answerer;
            bool deleted = false;
            answerer.onDialog = [&deleted](QDialog* d) {
                auto* browser = qobject_cast<CShowAllDataDlg*>(d);
                if (!browser || browser->isBusy())
                    return;
                if (!deleted && browser->list().GetItemCount() == 1) {
                    deleted = true;
                    browser->list().selectRow(0);
                    CModalAnswerer confirm; // the confirmation comes up inside this answer
                    confirm.onDialog = [](QDialog* box) {
                        if (auto* reason = qobject_cast<CReasonDlg*>(box))
                            reason->okButton()->click();
                        else
                            box->reject();
                    };
                    browser->OnDelete();
                } else if (deleted) {
                    browser->reject();
                }
            };
            dlg->OnRecords();
            QVERIFY(deleted);
        }
        QCOMPARE(dlg->rowCount(), 0);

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

    // A restart after a language command keeps the mode the program was started in.
    void relaunchKeepsTheMode_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain") << false << QString() << QStringList();
        QTest::newRow("demo") << true << QString() << QStringList({"--demo"});
        QTest::newRow("port given") << false << "/dev/ttyUSB0"
                                    << QStringList({"--connect", "/dev/ttyUSB0", "--baud", "19200"});
        QTest::newRow("framing and flow given")
            << false << "/dev/ttyUSB0"
            << QStringList(
                   {"--connect", "/dev/ttyUSB0", "--baud", "19200", "--framing", "7E1", "--flow", "rtscts"});
        QTest::newRow("server for the run")
            << true << QString() << QStringList({"--demo", "--server", "host=db", "--station", "S1"});
    }
    void relaunchKeepsTheMode()
    {
        QFETCH(bool, demo);
        QFETCH(QString, port);
        QFETCH(QStringList, arguments);
        CTarelogApp::SStartOptions options;
        options.demo = demo;
        options.connectPort = port;
        options.baud = 19200;
        if (QByteArray(QTest::currentDataTag()) == "server for the run") {
            options.server = "host=db";
            options.station = "S1";
        }
        if (QByteArray(QTest::currentDataTag()) == "framing and flow given") {
            options.framing = "7E1";
            options.flow = "rtscts";
        }
        QCOMPARE(CTarelogApp::RelaunchArguments(options), arguments);
    }

    // Qt's own texts (standard buttons, edit menus, the file dialog) follow the
    // interface language beside ours.
    void qtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("connect");
        QTest::newRow("2052") << 2052 << QString::fromUtf8("是") << QString::fromUtf8("连接");
        QTest::newRow("3076") << 3076 << QString::fromUtf8("是") << QString::fromUtf8("連接");
    }
    void qtTextsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, yes);
        QFETCH(QString, connect);
        m_store->WriteProfileInt(Keys::kSection, Keys::kLanguage, language);
        QCOMPARE(CTarelogApp::InstallLanguage(*m_store), language);
        QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
        const QString yesText = box.button(QMessageBox::Yes)->text();
        const QString connectText = QCoreApplication::translate("CTarelogDlg", "Connect");
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QLocale::setDefault(QLocale::c());
        QVERIFY2(yesText.contains(yes), qPrintable(yesText));
        QCOMPARE(connectText, connect);
    }

    // The about box stays in Chinese in every language, but its licence notice is
    // in the interface language; its version is the one of CMakeLists.txt.
    void aboutBox_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("freeSoftware");
        QTest::newRow("1033") << 1033 << QString("free software");
        QTest::newRow("2052") << 2052 << QString::fromUtf8("自由软件");
        QTest::newRow("3076") << 3076 << QString::fromUtf8("自由軟體");
    }
    void aboutBox()
    {
        QFETCH(int, language);
        QFETCH(QString, freeSoftware);
        QFile cmake(qEnvironmentVariable("TARELOG_SOURCE_DIR") + "/CMakeLists.txt");
        QVERIFY(cmake.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch version =
            QRegularExpression(R"(project\(Tarelog VERSION (\d+\.\d+\.\d+))").match(cmake.readAll());
        QVERIFY(version.hasMatch());

        m_store->WriteProfileInt(Keys::kSection, Keys::kLanguage, language);
        QCOMPARE(CTarelogApp::InstallLanguage(*m_store), language);
        CAboutDlg about;
        QLocale::setDefault(QLocale::c());
        QCOMPARE(about.windowTitle(), QString::fromUtf8("关于 Tarelog"));
        QStringList texts;
        for (const QLabel* label : about.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.join('\n').contains(QString::fromUtf8("%1 版").arg(version.captured(1))),
                 qPrintable(texts.join('\n')));
        const QLabel* licence = about.findChild<QLabel*>("licence");
        QVERIFY(licence);
        QVERIFY2(licence->text().contains(freeSoftware), qPrintable(licence->text()));
        QVERIFY(licence->text().contains("GPL-3.0-or-later"));
        QVERIFY(licence->text().contains("https://www.gnu.org/licenses/gpl-3.0.html"));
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
        QTRY_COMPARE(dlg->rowCount(), 1);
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
        closePortInPanel(*dlg);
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
        // connected, waiting, closed, failed, readings, none, one and two waiting to be stored
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << "en"
                                 << QStringList{"Connected",
                                                "Waiting for the device",
                                                "Closed",
                                                "Open failed: x",
                                                "Readings today: 3",
                                                "Last reading: none",
                                                "1 reading waiting to be stored",
                                                "2 readings waiting to be stored"};
        QTest::newRow("Simplified Chinese")
            << "zh_CN" << QStringList{"已连接",      "等待设备",     "已关闭",           "打开失败：x",
                                      "今日读数：3", "最近读数：无", "1 条读数等待保存", "2 条读数等待保存"};
        QTest::newRow("Traditional Chinese")
            << "zh_TW" << QStringList{"已連接",      "等待設備",     "已關閉",           "打開失敗：x",
                                      "今日讀數：3", "最近讀數：無", "1 筆讀數等待儲存", "2 筆讀數等待儲存"};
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
        line.SetStoreWaiting(1, "e");
        shown << line.storeText();
        line.SetStoreWaiting(2, "e");
        shown << line.storeText();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown, texts);
    }

    // Columns of dates, times and both show them whole, in the main list and in
    // the records browser, whatever the language and the font: the average
    // character width that scales the other columns underrates digits.
    void dateColumnsShowWholeDates_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        for (const char* suffix : {"en", "zh_CN", "zh_TW"}) {
            QTest::addRow("%s FreeSans 9", suffix) << suffix << "FreeSans" << 9;
            QTest::addRow("%s WenQuanYi 12", suffix) << suffix << "WenQuanYi Micro Hei" << 12;
        }
    }
    void dateColumnsShowWholeDates()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, family);
        QFETCH(int, points);
        const QFont previousFont = QApplication::font();
        QApplication::setFont(QFont(family, points));
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/tarelog_" + suffix));
        QCoreApplication::installTranslator(&translator);
        auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            QApplication::setFont(previousFont);
        });
        m_store->WriteProfileInt(Keys::kSection, Keys::kShowSavedAt, 1);
        {
            DbConnection db = DbOpen(QDir::current().filePath("Tarelog.db"));
            QCOMPARE(CreateReadingsTable(db.get()), 0);
            SReading r;
            r.addTime = formatTimestamp(QDateTime::currentDateTime());
            r.lineValue[0] = " 2026-12-17";          // a date
            r.lineValue[1] = " 02:13:55";            // a time
            r.lineValue[2] = " 2026-12-17 02:13:55"; // both
            r.lineValue[3] = " 28/08/2026";
            r.lineValue[4] = " 12.50"; // a number: no date
            QCOMPARE(InsertReading(db.get(), r), 0);
        }
        auto dlg = makeWindow();
        QCOMPARE(dlg->rowCount(), 1);
        CShowAllDataDlg browser(dlg->scaleDecoder().layoutSnapshot(), 1033, dlg.get());
        QTRY_COMPARE(browser.list().GetItemCount(), 1);
        for (CMFCListCtrlEx* list : {&dlg->list(), &browser.list()}) {
            const QFontMetrics metrics(QApplication::font());
            const int last = list->GetHeaderItemCount() - 1;
            for (int c : {1, 2, 3, 4, last}) {
                const QString text = list->GetItemText(0, c);
                QVERIFY2(!text.isEmpty(), qPrintable(QString::number(c)));
                // The room the cell gives its text: the grid line, 6 pixels before it, 1 after.
                const int room = list->horizontalHeader()->sectionSize(c) - 1 - 6 - 1;
                QVERIFY2(metrics.elidedText(text, Qt::ElideRight, room) == text,
                         qPrintable(QString("%1 in %2 px").arg(text).arg(room)));
            }
            // A column of other texts keeps its scaled width.
            QCOMPARE(list->horizontalHeader()->sectionSize(5), list->ScaledWidth(80));
        }
    }

    // In the window, at its least width and wider, the status line spans the
    // window and every field it shows lies on it, whole.
    void statusLineFitsTheWindow_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("width");
        for (const char* suffix : {"en", "zh_CN", "zh_TW"})
            for (int width : {450, 1400})
                QTest::addRow("%s %d", suffix, width) << suffix << width;
    }
    void statusLineFitsTheWindow()
    {
        QFETCH(QString, suffix);
        QFETCH(int, width);
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/tarelog_" + suffix));
        QCoreApplication::installTranslator(&translator);
        auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        auto dlg = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->statusLine()->SetReadingsToday(12, "05:39:39");
        dlg->resize(width, dlg->height());
        QTRY_COMPARE(dlg->width(), width);
        const CStatusLine* line = dlg->statusLine();
        QCOMPARE(line->x(), 0);
        QCOMPARE(line->width(), dlg->width());
        for (const QLabel* field : line->fields()) {
            if (field->isHidden())
                continue;
            QVERIFY2(field->geometry().right() < line->width(), qPrintable(field->objectName()));
            QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) <= field->contentsRect().width(),
                     qPrintable(field->text()));
        }
        QCOMPARE(line->findChild<QLabel*>("statusState")->text(), line->stateText());
    }

    // Every toolbar command without the mouse: Alt + the caption's letter, as
    // the caption's mnemonic and the button's tip show it.
    void toolbarByKeyboard_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("command");
        QTest::newRow("Connect") << 'C' << Cmd::kConnect;
        QTest::newRow("Settings") << 'S' << Cmd::kSettings;
        QTest::newRow("Records") << 'R' << Cmd::kRecords;
        QTest::newRow("Language") << 'L' << Cmd::kLanguageMenu;
        QTest::newRow("Weigh") << 'W' << Cmd::kRequest;
    }
    void toolbarByKeyboard()
    {
        QFETCH(char, letter);
        QFETCH(int, command);
        m_store->WriteProfileString(Keys::kSection, Keys::kScaleRequest,
                                    "SI\\r\\n"); // the Weigh button shows
        auto dlg = makeWindow();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        QSignalSpy pressed(dlg->toolbar(), &CToolBarEx::commandTriggered);
        CModalAnswerer answerer; // each window a command opens is closed again
        QTest::keyClick(dlg.get(), Qt::Key(letter), Qt::AltModifier);
        QTRY_COMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().toInt(), command);
        if (command == Cmd::kLanguageMenu) {
            QTRY_VERIFY(QApplication::activePopupWidget());
            QApplication::activePopupWidget()->close();
        }
        QVERIFY(dlg->toolbar()->buttonTip(command).contains(QString("Alt+") + letter));
    }

    // Tab walks the window in reading order, the toolbar's buttons included, and
    // Space presses the button that has the focus.
    void tabGoesInReadingOrder()
    {
        m_store->WriteProfileString(Keys::kSection, Keys::kScaleRequest, "SI\\r\\n");
        m_store->WriteProfileString(Keys::kSection, Keys::userName(0), "Batch");
        m_store->WriteProfileString(Keys::kSection, Keys::userName(2), "Operator");
        auto dlg = makeWindow();
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        QList<QWidget*> buttons;
        for (int item = 0; item < dlg->toolbar()->itemCount(); ++item)
            if (dlg->toolbar()->itemKind(item) == CToolBarEx::ItemButton)
                buttons << dlg->toolbar()->itemWidget(item);
        QCOMPARE(buttons.size(), 5);
        const QList<QWidget*> expected =
            buttons + QList<QWidget*>{dlg->paramField(0), dlg->paramField(2), &dlg->list(), buttons.first()};
        buttons.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> walked{QApplication::focusWidget()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // An editable box gives its focus to its line edit.
            for (QWidget* w : expected)
                if (w->isAncestorOf(focus))
                    focus = w;
            walked << focus;
        }
        QCOMPARE(walked, expected);
        // Space on the Records button opens the records browser.
        QSignalSpy pressed(dlg->toolbar(), &CToolBarEx::commandTriggered);
        CModalAnswerer answerer;
        buttons[2]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(buttons[2], Qt::Key_Space);
        QTRY_COMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().toInt(), Cmd::kRecords);
    }

    // The status line at the window's least width, its first width and a wide
    // one, with and without a server, in the three languages: the port's state is
    // always whole, no field is cut or pushed off the line, what a field leaves
    // out is in its tip, and the last reading's time goes before the counts shorten.
    void statusLineLayout_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("width"); // 0: the main window's first width
        QTest::addColumn<bool>("server");
        for (const char* suffix : {"en", "zh_CN", "zh_TW"})
            for (int width : {450, 0, 1100})
                for (bool server : {false, true})
                    QTest::addRow("%s %d%s", suffix, width, server ? " server" : "")
                        << suffix << width << server;
    }
    void statusLineLayout()
    {
        QFETCH(QString, suffix);
        QFETCH(int, width);
        QFETCH(bool, server);
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/tarelog_" + suffix));
        QCoreApplication::installTranslator(&translator);
        const QLocale previous;
        QLocale::setDefault(QLocale(suffix == "en" ? QString("en_US") : suffix));
        auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            QLocale::setDefault(previous);
        });
        CStatusLine line;
        line.SetPort(3, QString());
        SPortSettings settings;
        settings.baud = 115200;
        settings.flow = EFlowControl::RtsCts;
        line.SetLine(settings);
        line.SetState(EComState::Waiting);
        line.SetReadingsToday(12345, "21:38:28");
        line.SetStoreWaiting(5, "database is locked");
        if (server) {
            SServerState state;
            state.status = SServerState::Offline;
            const QDateTime now = QDateTime::currentDateTime();
            state.offlineSince = now.addSecs(-60);
            state.waiting = 1234;
            state.setAside = 2;
            line.SetServer(ServerStatusShortTexts(state, now), true, ServerStatusTip(state, now));
        }
        if (width == 0)
            width = CDialogUnits(line.font()).x(391);
        line.resize(width, line.height());
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));

        const QList<QLabel*> fields = line.fields();
        const QStringList whole{
            line.portText(),        line.lineText(),  line.stateText(), line.readingsText(),
            line.lastReadingText(), line.storeText(), QString()};
        int right = 0;
        for (int f = 0; f < fields.size(); ++f) {
            const QLabel* field = fields[f];
            if (f < whole.size() && !whole[f].isEmpty())
                QVERIFY2(field->toolTip().contains(whole[f]), qPrintable(field->objectName()));
            if (field->isHidden())
                continue;
            QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) <= field->contentsRect().width(),
                     qPrintable(field->objectName() + ": " + field->text()));
            QVERIFY2(field->x() >= right && field->geometry().right() < line.width(),
                     qPrintable(field->objectName()));
            right = field->geometry().right() + 1;
        }
        const QLabel* state = line.findChild<QLabel*>("statusState");
        QVERIFY(!state->isHidden());
        QCOMPARE(state->text(), line.stateText());
        const QLabel* readings = line.findChild<QLabel*>("statusReadings");
        const QLabel* last = line.findChild<QLabel*>("statusLastReading");
        QVERIFY(!readings->isHidden());
        QVERIFY(readings->text().contains(QLocale().toString(12345))); // grouped as the language groups
        if (readings->text() != line.readingsText())
            QVERIFY(last->isHidden());
        if (server)
            QVERIFY(!line.findChild<QLabel*>("statusServer")->isHidden());
        if (width >= 1100) {
            QCOMPARE(readings->text(), line.readingsText());
            QCOMPARE(last->text(), line.lastReadingText());
        }
    }

    // The Weigh button, its tip, the listed commands and a refused escape, as
    // the window and the connect panel show them.
    void requestTextsInThreeLanguages_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("texts"); // button, tip, first listed command, error start
        QTest::newRow("English") << "en"
                                 << QStringList{"&Weigh", "Ask the scale for its weight (F9, Alt+W)",
                                                R"(SI\r\n  SI: the weight now)", "Unknown escape"};
        QTest::newRow("Simplified Chinese")
            << "zh_CN"
            << QStringList{"称重(&W)", "向秤读取重量 (F9, Alt+W)", R"(SI\r\n  SI：当前重量)", "未知的转义"};
        QTest::newRow("Traditional Chinese") << "zh_TW"
                                             << QStringList{"稱重(&W)", "向秤讀取重量 (F9, Alt+W)",
                                                            R"(SI\r\n  SI：目前重量)", "未知的跳脫字元"};
    }
    void requestTextsInThreeLanguages()
    {
        QFETCH(QString, suffix);
        QFETCH(QStringList, texts);
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/tarelog_" + suffix));
        QCoreApplication::installTranslator(&translator);
        m_store->WriteProfileString(Keys::kSection, Keys::kScaleRequest, R"(SI\r\n)");
        auto dlg = makeWindow();
        auto* button = static_cast<QToolButton*>(requestButton(*dlg));
        int port = 0, baud = 3;
        SPortSettings line;
        CConnectDlg panel(port, baud, line, false, dlg.get(), [](QStringList&, QList<int>&) {});
        const QString listed = panel.findChild<QComboBox*>("requestList")->itemText(1);
        const QString error = DecodeRequestCommand(R"(\q)").error;
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(QStringList({button->text(), button->toolTip(), listed, error.left(texts[3].size())}),
                 texts);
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
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kShowSavedAt, -1), 0); // off unless asked for
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::userName(1)), QString("Operator"));
        QCOMPARE(headings(dlg->list()), QStringList({"Id", "", "", "", "", "Net weight", "Operator"}));
        QVERIFY(dlg->paramField(1)->isVisible());
        // Cancel changes nothing.
        answerer.onDialog = [](QDialog* d) { d->reject(); };
        dlg->OnSettings();
        QCOMPARE(headings(dlg->list()).size(), 7);

        // The time each reading was stored, as a last column, once turned on.
        answerer.onDialog = [](QDialog* d) {
            auto* savedAt = d->findChild<QCheckBox*>("showSavedAt");
            auto* ok = d->findChild<QPushButton*>("okButton");
            if (!savedAt || !ok)
                return d->reject();
            savedAt->setChecked(true);
            ok->click();
        };
        dlg->OnSettings();
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kShowSavedAt, -1), 1);
        QCOMPARE(headings(dlg->list()).last(), QString("Saved at"));
        const QByteArray line = "N: 1.5kg\r\n";
        dlg->scaleDecoder().feed(reinterpret_cast<const unsigned char*>(line.constData()), int(line.size()),
                                 dlg.get());
        QTRY_COMPARE(dlg->rowCount(), 1);
        const QString stamp = stored().cell(0, ColAddTime);
        QCOMPARE(dlg->list().GetItemText(0, 7), stamp);
        dlg->FillTodayList(); // the same from the database
        QCOMPARE(dlg->list().GetItemText(0, 7), stamp);
    }

    // The settings dialog reads the port's last burst with the choices being made
    // and follows a burst that arrives while it is open; the live decoder and the
    // stored settings change on OK only.
    void printoutPaneChangesNothingUntilOk_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void printoutPaneChangesNothingUntilOk()
    {
        QFETCH(bool, confirm);
        m_store->WriteProfileInt(Keys::kSection, Keys::kScaleCodePage, 1252);
        auto dlg = makeWindow();
        CPtyScale scale;
        QString error;
        QVERIFY(dlg->ConnectTo(scale.path(), 9600, &error));
        const QByteArray chinese = CTextCodec::encode(
            936, QString::fromUtf8("\x02  称重单 01\r\n毛重: 12.50kg\r\n皮重:  0.50kg\r\n"));
        scale.print(chinese);
        QTRY_COMPARE(dlg->rowCount(), 1);

        struct SSeen
        {
            int polls = 0;
            int rows = -1;
            QString use1, name1Before, name1After;
            int liveCodePage = 0;
            int liveSkip = -1;
            QString storedSkip, storedCodePage;
            int rowsOfNewBurst = -1;
        } seen;
        CModalAnswerer answerer;
        answerer.onDialog = [&](QDialog* d) {
            auto* table = d->findChild<QTableWidget*>("printoutLines");
            auto* skip = d->findChild<QComboBox*>("skipList");
            auto* codePages = d->findChild<QComboBox*>("codePageList");
            if (!table || !skip || !codePages)
                return d->reject();
            auto cell = [table](int row, int column) {
                return table->item(row, column) ? table->item(row, column)->text() : QString();
            };
            if (seen.polls++ == 0) {
                seen.rows = table->rowCount();
                seen.name1Before = cell(1, CPrintoutPane::ColName);
                skip->setCurrentIndex(1);
                codePages->setCurrentIndex(codePages->findData(936));
                seen.use1 = cell(1, CPrintoutPane::ColUse);
                seen.name1After = cell(1, CPrintoutPane::ColName);
                seen.liveCodePage = dlg->scaleDecoder().codePage();
                seen.liveSkip = dlg->scaleDecoder().layoutSnapshot().skipLines;
                seen.storedSkip = m_store->GetProfileString(Keys::kSection, Keys::kSkipLines);
                seen.storedCodePage = m_store->GetProfileString(Keys::kSection, Keys::kScaleCodePage);
                scale.print("A: 1\r\nB: 2\r\n");
                return;
            }
            // Up to about five seconds for the new burst to show.
            if (table->rowCount() != 2 && seen.polls < 250)
                return;
            seen.rowsOfNewBurst = table->rowCount();
            if (confirm)
                d->findChild<QPushButton*>("okButton")->click();
            else
                d->reject();
        };
        dlg->OnSettings();

        QCOMPARE(seen.rows, 3);
        QVERIFY(seen.name1Before != QString::fromUtf8("毛重"));
        QCOMPARE(seen.use1, QString("line 1"));
        QCOMPARE(seen.name1After, QString::fromUtf8("毛重"));
        QCOMPARE(seen.liveCodePage, 1252);
        QCOMPARE(seen.liveSkip, 0);
        QCOMPARE(seen.storedSkip, QString());
        QCOMPARE(seen.storedCodePage, QString("1252"));
        QCOMPARE(seen.rowsOfNewBurst, 2);
        // The pane shows a burst once it has ended; its row reaches the list when
        // the store has taken it, a moment later.
        QTRY_COMPARE(dlg->rowCount(), 2);

        QCOMPARE(dlg->scaleDecoder().codePage(), confirm ? 936 : 1252);
        QCOMPARE(dlg->scaleDecoder().layoutSnapshot().skipLines, confirm ? 1 : 0);
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kScaleCodePage, -1), confirm ? 936 : 1252);
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::kSkipLines),
                 confirm ? QString("1") : QString());

        // The next weighing is read with what was confirmed.
        scale.print(chinese);
        QTRY_COMPARE(dlg->rowCount(), 3);
        if (confirm)
            QCOMPARE(dlg->list().headerText(1), QString::fromUtf8("毛重"));
        else
            QVERIFY(dlg->list().headerText(2) != QString::fromUtf8("毛重"));
    }

    // A column width the operator drags is kept for its caption, and the window's
    // size and place are kept: the next start shows them so.
    void widthsAndPlaceRemembered()
    {
        m_store->WriteProfileString(Keys::kSection, Keys::lineName(1), "Weight");
        int dragged = 0;
        QRect placed;
        {
            auto dlg = makeWindow();
            QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
            QHeaderView* header = dlg->list().horizontalHeader();
            const int before = header->sectionSize(2);
            const QPoint divider(header->sectionViewportPosition(2) + before - 1, header->height() / 2);
            QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
            QTest::mouseMove(header->viewport(), divider + QPoint(60, 0));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider + QPoint(60, 0));
            dragged = header->sectionSize(2);
            QVERIFY(dragged > before);
            dlg->resize(dlg->width() + 70, dlg->height() + 30);
            placed = dlg->geometry();
            dlg->close();
        }
        auto again = makeWindow();
        QCOMPARE(again->list().headerText(2), QString("Weight"));
        QCOMPARE(again->list().horizontalHeader()->sectionSize(2), dragged);
        QCOMPARE(again->size(), placed.size());
        // Other columns keep the width the program gives them.
        QCOMPARE(again->list().horizontalHeader()->sectionSize(3), again->list().ScaledWidth(80));
    }

    QWidget* requestButton(CTarelogDlg& dlg)
    {
        CToolBarEx* bar = dlg.toolbar();
        for (int i = 0; i < bar->itemCount(); ++i)
            if (bar->itemKind(i) == CToolBarEx::ItemButton && bar->itemCommand(i) == Cmd::kRequest)
                return bar->itemWidget(i);
        return nullptr;
    }

    // The Weigh button, F9 (wherever the focus is) and the interval send
    // exactly the stored bytes; each answer becomes a row as any printout does.
    void requestByButtonKeyAndInterval()
    {
        m_store->WriteProfileString(Keys::kSection, Keys::kScaleRequest, R"(\x1BP\r)");
        auto dlg = makeWindow();
        QWidget* button = requestButton(*dlg);
        QVERIFY(button && button->isVisible());
        QVERIFY(button->toolTip().contains("F9"));
        CPtyScale scale;
        QVERIFY(dlg->ConnectTo(scale.path(), 9600, nullptr));
        QByteArray heard;

        static_cast<QToolButton*>(button)->click();
        QTRY_COMPARE((heard += scale.heard()), QByteArray("\x1B"
                                                          "P\r"));
        scale.print("G: 1.00kg\r\n");
        QTRY_COMPARE(dlg->rowCount(), 1);

        QVERIFY(QTest::qWaitForWindowActive(dlg.get())); // F9 belongs to the active window
        dlg->paramField(0)->setFocus();
        QTest::keyClick(dlg->paramField(0)->lineEdit(), Qt::Key_F9);
        QTRY_COMPARE((heard += scale.heard()), QByteArray("\x1B"
                                                          "P\r\x1B"
                                                          "P\r"));
        QCOMPARE(dlg->paramField(0)->currentText(), QString()); // the key typed nothing
        scale.print("G: 2.00kg\r\n");
        QTRY_COMPARE(dlg->rowCount(), 2);
        QCOMPARE(row(dlg->list(), 1).mid(0, 2), QStringList({"2", " 2.00kg"}));

        // Every second while the port is open; none once it is closed.
        dlg->port().Close();
        m_store->WriteProfileInt(Keys::kSection, Keys::kScaleRequestInterval, 1);
        dlg.reset();
        heard.clear();
        scale.heard();
        dlg = makeWindow();
        QCOMPARE(dlg->requestSetting().intervalSeconds, 1);
        QVERIFY(dlg->ConnectTo(scale.path(), 9600, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT((heard += scale.heard()).size() >= 6, 5000);
        // Whole commands only, however many a slow machine let through by now.
        QCOMPARE(heard, QByteArray("\x1B"
                                   "P\r")
                            .repeated(heard.size() / 3));
        closePortInPanel(*dlg);
        QVERIFY(!dlg->requester().intervalTimer().isActive());
        scale.heard();
        QTest::qWait(1300);
        QCOMPARE(scale.heard(), QByteArray());
    }

    // The request row changed while the port is open takes effect when the field
    // is left, with the usual check: it is stored, and the new command goes out,
    // also when the panel is then closed without its button.
    void requestChangedWhileOpen()
    {
        m_store->WriteProfileString(Keys::kSection, Keys::kScaleRequest, R"(SI\r\n)");
        auto dlg = makeWindow();
        CPtyScale scale;
        QVERIFY(dlg->ConnectTo(scale.path(), 9600, nullptr));
        CModalAnswerer answerer;
        QStringList warnings;
        bool answered = false;
        answerer.onDialog = [&](QDialog* d) {
            if (answered)
                return;
            answered = true;
            auto* list = d->findChild<QComboBox*>("requestList");
            auto* interval = d->findChild<QSpinBox*>("requestInterval");
            QVERIFY(list->isEnabled() && interval->isEnabled());
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            list->lineEdit()->setFocus();
            list->lineEdit()->selectAll();
            {
                CModalAnswerer boxes; // the refusal comes up inside this answer
                boxes.onDialog = nullptr;
                QTest::keyClicks(list->lineEdit(), R"(P\q)");
                interval->setFocus(); // left: refused
                warnings = boxes.texts;
            }
            QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::kScaleRequest), QString(R"(SI\r\n)"));
            d->activateWindow(); // back from the message
            QVERIFY(QTest::qWaitForWindowActive(d));
            list->lineEdit()->setFocus();
            list->lineEdit()->selectAll();
            QTest::keyClicks(list->lineEdit(), R"(P\r\n)");
            interval->setFocus(); // left: taken
            d->reject();          // Escape: the panel ends without its button
        };
        dlg->OnConnect();
        QVERIFY(answered);
        QVERIFY(dlg->isPortOpen());
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains("\\q"));
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::kScaleRequest), QString(R"(P\r\n)"));
        scale.heard();
        dlg->OnRequest();
        QByteArray heard;
        QTRY_COMPARE((heard += scale.heard()), QByteArray("P\r\n"));
    }

    // Closes the port as the operator does, through the connect panel.
    void closePortInPanel(CTarelogDlg& dlg)
    {
        CModalAnswerer answerer;
        answerer.onDialog = [](QDialog* d) { d->findChild<QPushButton*>("openCloseButton")->click(); };
        dlg.OnConnect();
        QVERIFY(!dlg.isPortOpen());
    }

    // Without a command (the default) the window is as it always was: no
    // button, and F9 sends nothing.
    void noRequestCommandChangesNothing()
    {
        m_store->WriteProfileInt(Keys::kSection, Keys::kScaleRequestInterval, 1);
        auto dlg = makeWindow();
        QWidget* button = requestButton(*dlg);
        QVERIFY(button && !button->isVisible());
        CPtyScale scale;
        QVERIFY(dlg->ConnectTo(scale.path(), 9600, nullptr));
        QVERIFY(!dlg->requester().intervalTimer().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->tip().isShown(), 2000);
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        QTest::keyClick(dlg.get(), Qt::Key_F9);
        QCOMPARE(dlg->tip().text(), QString("No request command is set: choose one in the Connect panel."));
        QTest::qWait(1300);
        QCOMPARE(scale.heard(), QByteArray());
        scale.print("G: 1.00kg\r\n");
        QTRY_COMPARE(dlg->rowCount(), 1);
    }

    // The connect panel stores the command and its interval; the Weigh button
    // appears with a command; a command that does not decode is refused there.
    void requestChosenInThePanel()
    {
        auto dlg = makeWindow();
        QWidget* band = dlg->advert()->browser();
        QCOMPARE(band->x(), 290); // where it always stands without a command
        const int bandRight = band->geometry().right();
        CModalAnswerer answerer;
        int attempts = 0;
        QStringList warnings;
        answerer.onDialog = [&](QDialog* d) {
            auto* list = d->findChild<QComboBox*>("requestList");
            auto* interval = d->findChild<QSpinBox*>("requestInterval");
            auto* button = d->findChild<QPushButton*>("openCloseButton");
            ++attempts;
            list->setEditText(R"(SI\q)");
            {
                // The warning comes up inside this answer: a second answerer takes it.
                CModalAnswerer boxes;
                boxes.onDialog = nullptr;
                button->click(); // refused: the panel stays
                warnings = boxes.texts;
            }
            QVERIFY(d->isVisible());
            // A listed command puts the command alone in the field.
            const int preset = list->findData(QString(R"(SI\r\n)"));
            QVERIFY(preset > 0);
            list->setCurrentIndex(preset);
            emit list->activated(preset);
            QCOMPARE(list->currentText(), QString(R"(SI\r\n)"));
            interval->setValue(5);
            d->findChild<QComboBox*>("portList")->setCurrentIndex(98); // COM99: fails to open, still stored
            button->click();
        };
        dlg->OnConnect();
        QCOMPARE(attempts, 1);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains("\\q"));
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::kScaleRequest), QString(R"(SI\r\n)"));
        QCOMPARE(m_store->GetProfileInt(Keys::kSection, Keys::kScaleRequestInterval, -1), 5);
        QCOMPARE(dlg->requester().command(), QByteArray("SI\r\n"));
        QVERIFY(requestButton(*dlg)->isVisible());
        // The advert band makes room for the button and keeps its right edge.
        QTRY_VERIFY(band->x() > requestButton(*dlg)->geometry().right()); // once the bar is laid out
        QCOMPARE(band->geometry().right(), bandRight);
    }

    // A scale that prints only when asked logs by the key: one row per answer,
    // nothing in between.
    void requestOnlyScaleLogsEachAnswer()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("scale");
        QProcess sim;
        sim.start(QString::fromLocal8Bit(qgetenv("TARELOG_BINARY_DIR")) + "/tools/tarelog-sim",
                  {"--answer", R"(SI\r\n)", "--interval", "0", "--format", "net", "--baud", "115200",
                   "--link", link});
        QVERIFY2(sim.waitForReadyRead(10000), qPrintable(sim.errorString()));
        m_store->WriteProfileString(Keys::kSection, Keys::kScaleRequest, R"(SI\r\n)");
        m_store->WriteProfileInt(Keys::kSection, Keys::kSkipLines, 0);
        auto dlg = makeWindow();
        SPortSettings line;
        line.baud = 115200;
        QVERIFY(dlg->ConnectTo(link, line, nullptr));
        QVERIFY(QTest::qWaitForWindowActive(dlg.get())); // F9 belongs to the active window
        for (int n = 1; n <= 3; ++n) {
            QTest::keyClick(dlg.get(), Qt::Key_F9);
            QTRY_COMPARE_WITH_TIMEOUT(dlg->rowCount(), n, 5000);
            const QString weight = row(dlg->list(), n - 1).at(1);
            QVERIFY2(QRegularExpression("^ +\\d+\\.\\d\\d kg$").match(weight).hasMatch(), qPrintable(weight));
        }
        QTest::qWait(1200);
        QCOMPARE(dlg->rowCount(), 3);
        QCOMPARE(stored().rowCount(), 3);
        dlg.reset();
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitCode(), 0);
    }

    void toolbarAndAnchors()
    {
        auto dlg = makeWindow();
        CToolBarEx* bar = dlg->toolbar();
        QCOMPARE(bar->itemCount(), 11);
        QCOMPARE(bar->itemCommand(1), Cmd::kConnect);
        QCOMPARE(bar->itemCommand(7), Cmd::kLanguageMenu);
        QCOMPARE(bar->itemCommand(9), Cmd::kRequest);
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
