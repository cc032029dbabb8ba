// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalAnswerer.h"
#include "app/TarelogDlg.h"
#include "controls/ComboBoxMy.h"
#include "controls/MFCListCtrlEx.h"
#include "integrity/ReasonDlg.h"
#include "quality/LiveCheckPanel.h"
#include "quality/StatisticsDlg.h"
#include "quality/ZoneStyle.h"
#include "records/ShowAllDataDlg.h"
#include "serial/PortMap.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/AuditTrail.h"
#include "store/Products.h"
#include "store/Readings.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

// The main window with a product chosen: each reading is checked as it is
// stored, the live check shows its net and zone and the lot so far, and the
// list makes room for it only while a product is chosen.
class TestFillingWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    std::unique_ptr<CSettingsStore> m_store;

    std::unique_ptr<CTarelogDlg> makeWindow()
    {
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        auto dlg = std::make_unique<CTarelogDlg>(*m_store, options);
        dlg->show();
        return dlg;
    }

    static void weigh(CTarelogDlg& dlg, const QByteArray& line)
    {
        const int settled = dlg.settledReadings();
        const QByteArray bytes = line + "\r\n";
        dlg.scaleDecoder().feed(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
                                &dlg);
        QTRY_COMPARE(dlg.settledReadings(), settled + 1);
    }

    static CCellTable stored()
    {
        DbConnection db = DbOpen(QDir::current().filePath("Tarelog.db"));
        CCellTable cells;
        SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr);
        return cells;
    }

    // The trail's entries for the product chosen, as "before→after".
    static QStringList productChoices()
    {
        DbConnection db = DbOpen(QDir::current().filePath("Tarelog.db"));
        QList<SAuditEntry> entries;
        if (SelectAuditEntries(db.get(), {}, {}, &entries) != 0)
            return {"unreadable"};
        QStringList choices;
        for (const SAuditEntry& e : entries)
            if (e.action == "setting" && e.field == Keys::kProduct)
                choices << e.oldValue + "→" + e.newValue;
        return choices;
    }

private slots:
    void init()
    {
        const QString dir = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
        m_store = std::make_unique<CSettingsStore>(QDir(dir).filePath("Tarelog.ini"));
        CPortMap::ForgetSessionPorts();
        // Coffee, 500 g: T1 485, T2 470 by the table; the weight is the first slot's number.
        DbConnection db = DbOpen("Tarelog.db");
        QCOMPARE(CreateProductsTable(db.get()), 0);
        SProduct coffee;
        coffee.name = "Coffee";
        coffee.nominal = 500;
        coffee.slot = 1;
        QCOMPARE(SaveProduct(db.get(), coffee), 0);
    }
    void cleanup() { m_store.reset(); }

    void readingsAreCheckedWhileAProductIsChosen()
    {
        m_store->WriteProfileString(Keys::kSection, Keys::userName(0), "Batch");
        m_store->WriteProfileInt(Keys::kSection, Keys::kLotParameter, 1);
        auto dlg = makeWindow();
        QVERIFY(dlg->liveCheckBand()->isHidden());
        const int listTop = dlg->list().y();

        // No product: the reading is stored as it always was.
        weigh(*dlg, "N: 502.0g");
        CCellTable cells = stored();
        QCOMPARE(cells.rowCount(), 1);
        QCOMPARE(cells.cell(0, ColLine0), QString(" 502.0g"));
        QCOMPARE(cells.cell(0, ColProduct), QString());
        QCOMPARE(cells.cell(0, ColNet), QString());
        QCOMPARE(cells.cell(0, ColZone), QString());

        QVERIFY(!dlg->ChooseProduct("Tea")); // unknown: nothing changes
        QVERIFY(dlg->liveCheckBand()->isHidden());
        QVERIFY(dlg->ChooseProduct("Coffee"));
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::kProduct), QString("Coffee"));
        // The choice changes what is stored: it is in the audit trail, once.
        QCOMPARE(productChoices(), QStringList{"→Coffee"});
        QVERIFY(dlg->ChooseProduct("Coffee"));
        QCOMPARE(productChoices(), QStringList{"→Coffee"});
        QVERIFY(dlg->liveCheckBand()->isVisible());
        QCOMPARE(dlg->productChoice()->currentData().toString(), QString("Coffee"));
        // The list gives the band its room, below the parameter row.
        QCOMPARE(dlg->list().y(), listTop + dlg->liveCheckBand()->height());
        QVERIFY(dlg->liveCheckBand()->geometry().bottom() < dlg->list().y());

        dlg->paramField(0)->setEditText("L1");
        struct SCase
        {
            QByteArray line;
            QString net;
            EZone zone;
        };
        // At and around T1 and T2: a limit itself is not beyond it.
        const SCase cases[] = {{"N: 502.0g", "502.0", EZone::OK}, {"N: 485.0g", "485.0", EZone::OK},
                               {"N: 484.9g", "484.9", EZone::T1}, {"N: 470.0g", "470.0", EZone::T1},
                               {"N: 469.9g", "469.9", EZone::T2}, {"N: no weight", "", EZone::None}};
        for (const SCase& c : cases) {
            weigh(*dlg, c.line);
            cells = stored();
            const int last = cells.rowCount() - 1;
            QCOMPARE(cells.cell(last, ColProduct), QString("Coffee"));
            QCOMPARE(cells.cell(last, ColNet), c.net);
            QCOMPARE(cells.cell(last, ColZone), ZoneCode(c.zone));
            QCOMPARE(dlg->liveCheck()->zoneText(), ZoneWords(c.zone));
        }
        QCOMPARE(dlg->liveCheck()->netText(), QString("—"));
        // The lot L1 holds five packs (the reading without a weight is none);
        // one below T2 fails it.
        QVERIFY2(dlg->liveCheck()->lotText().startsWith("Lot L1: 5 pack"),
                 qPrintable(dlg->liveCheck()->lotText()));
        QVERIFY2(dlg->liveCheck()->verdictText().contains(RuleText("t2")),
                 qPrintable(dlg->liveCheck()->verdictText()));

        // Another batch starts another lot; going back to L1 finds its packs in the file.
        dlg->paramField(0)->setEditText("L2");
        weigh(*dlg, "N: 505.5g");
        QVERIFY2(dlg->liveCheck()->lotText().startsWith("Lot L2: 1 pack"),
                 qPrintable(dlg->liveCheck()->lotText()));
        QCOMPARE(dlg->liveCheck()->verdictText(), QString("The lot meets the rules"));
        dlg->paramField(0)->setEditText("L1");
        weigh(*dlg, "N: 500.0g");
        QVERIFY2(dlg->liveCheck()->lotText().startsWith("Lot L1: 6 pack"),
                 qPrintable(dlg->liveCheck()->lotText()));

        // The Statistics window shows the live lot and takes new readings in.
        dlg->OnStatistics();
        CStatisticsDlg* statistics = dlg->statisticsWindow();
        QVERIFY(statistics);
        QCOMPARE(statistics->lot().statistics.n, 6);
        weigh(*dlg, "N: 501.0g");
        QCOMPARE(statistics->lot().statistics.n, 7);
        statistics->close();

        // None again: the band goes and the list has its room back.
        QVERIFY(dlg->ChooseProduct(QString()));
        QVERIFY(dlg->liveCheckBand()->isHidden());
        QCOMPARE(dlg->list().y(), listTop);
        weigh(*dlg, "N: 400.0g");
        cells = stored();
        QCOMPARE(cells.cell(cells.rowCount() - 1, ColProduct), QString());
        QCOMPARE(m_store->GetProfileString(Keys::kSection, Keys::kProduct), QString());
        QCOMPARE(productChoices(), (QStringList{"→Coffee", "Coffee→"}));
    }

    // A pack deleted in the records browser (kept in the file, marked) leaves
    // today's list and the lot in the band at once.
    void browserDeleteLeavesTheLot()
    {
        m_store->WriteProfileString(Keys::kSection, Keys::userName(0), "Batch");
        m_store->WriteProfileInt(Keys::kSection, Keys::kLotParameter, 1);
        m_store->WriteProfileInt(Keys::kSection, Keys::kKeepDeleted, 1);
        auto dlg = makeWindow();
        QVERIFY(dlg->ChooseProduct("Coffee"));
        dlg->paramField(0)->setEditText("L1");
        weigh(*dlg, "N: 502.0g");
        weigh(*dlg, "N: 460.0g"); // a test weight left on the line: below T2
        QVERIFY2(dlg->liveCheck()->lotText().startsWith("Lot L1: 2 pack"),
                 qPrintable(dlg->liveCheck()->lotText()));
        QVERIFY(dlg->liveCheck()->verdictText().contains(RuleText("t2")));
        QCOMPARE(dlg->rowCount(), 2);

        CModalAnswerer answerer;
        bool deleted = false;
        answerer.onDialog = [&deleted](QDialog* d) {
            auto* browser = qobject_cast<CShowAllDataDlg*>(d);
            if (!browser || browser->isBusy())
                return;
            if (!deleted && browser->list().GetItemCount() == 2) {
                deleted = true;
                for (int r = 0; r < 2; ++r)
                    if (browser->list().GetItemData(r) == 2)
                        browser->list().selectRow(r);
                CModalAnswerer confirm;
                confirm.onDialog = [](QDialog* box) {
                    if (auto* reason = qobject_cast<CReasonDlg*>(box))
                        reason->okButton()->click();
                    else
                        box->reject();
                };
                browser->OnDelete();
            } else if (deleted && browser->list().GetItemCount() == 1) {
                browser->reject();
            }
        };
        dlg->OnRecords();
        QVERIFY(deleted);
        QCOMPARE(dlg->rowCount(), 1);
        QVERIFY2(dlg->liveCheck()->lotText().startsWith("Lot L1: 1 pack"),
                 qPrintable(dlg->liveCheck()->lotText()));
        QCOMPARE(dlg->liveCheck()->verdictText(), QString("The lot meets the rules"));
    }

    // The product chosen last is chosen again at start; the list shows the
    // filling columns only when the operator turns them on.
    void choiceRememberedAndColumnsOnDemand()
    {
        m_store->WriteProfileString(Keys::kSection, Keys::kProduct, "Coffee");
        m_store->WriteProfileInt(Keys::kSection, Keys::kShowFilling, 1);
        auto dlg = makeWindow();
        QCOMPARE(dlg->product().name, QString("Coffee"));
        QVERIFY(dlg->liveCheckBand()->isVisible());
        // Chosen outside the window (--product, the settings file): recorded when taken up.
        QCOMPARE(productChoices(), QStringList{"→Coffee"});
        const int columns = dlg->list().GetHeaderItemCount();
        QCOMPARE(dlg->list().headerText(columns - 3), QString("Product"));
        QCOMPARE(dlg->list().headerText(columns - 1), QString("Zone"));
        weigh(*dlg, "N: 480.0g");
        QCOMPARE(dlg->list().GetItemText(0, columns - 3), QString("Coffee"));
        QCOMPARE(dlg->list().GetItemText(0, columns - 2), QString("480.0"));
        QCOMPARE(dlg->list().GetItemText(0, columns - 1), QString("T1"));
        // A lot of days: today's packs.
        QVERIFY2(dlg->liveCheck()->lotText().contains(": 1 pack"), qPrintable(dlg->liveCheck()->lotText()));
    }

    // A scale that streams its weight: the live check sits below the live
    // read-out, the list below both, and each goes when it is not needed.
    void besideTheLiveReadout()
    {
        SCaptureSetting capture;
        capture.mode = SCaptureSetting::StableLoad;
        SaveCaptureSetting(*m_store, capture);
        m_store->WriteProfileString(Keys::kSection, Keys::kProduct, "Coffee");
        auto dlg = makeWindow();
        QWidget* readout = dlg->liveReadout();
        QWidget* band = dlg->liveCheckBand();
        QVERIFY(readout->isVisible());
        QVERIFY(band->isVisible());
        QCOMPARE(band->y(), readout->geometry().bottom() + 1);
        QCOMPARE(dlg->list().y(), band->geometry().bottom() + 1);
        QVERIFY(dlg->ChooseProduct(QString()));
        QCOMPARE(dlg->list().y(), readout->geometry().bottom() + 1);
        QVERIFY(dlg->ChooseProduct("Coffee"));
        QCOMPARE(dlg->list().y(), band->geometry().bottom() + 1);
        // A resize keeps them in order.
        dlg->resize(dlg->width() + 200, dlg->height() + 100);
        QTRY_COMPARE(band->width(), dlg->width());
        QCOMPARE(band->y(), readout->geometry().bottom() + 1);
        QCOMPARE(dlg->list().y(), band->geometry().bottom() + 1);
    }

    // The browser's selection is a lot of its own: the product most of the
    // selected readings have, those readings only.
    void selectionInTheBrowser()
    {
        {
            DbConnection db = DbOpen("Tarelog.db");
            QCOMPARE(CreateReadingsTable(db.get()), 0);
            const QString today = QDate::currentDate().toString("yyyy-MM-dd");
            const QStringList nets{"502.0", "468.0", "505.0", "499.0"};
            for (int i = 0; i < nets.size(); ++i) {
                SReading r;
                r.addTime = today + QStringLiteral(" 10:00:0%1").arg(i);
                r.lineValue[0] = " " + nets[i] + "g";
                r.product = "Coffee";
                r.net = nets[i];
                r.zone = i == 1 ? "T2" : "OK";
                QCOMPARE(InsertReading(db.get(), r), 0);
            }
            SReading none; // a reading without a product is no pack of any lot
            none.addTime = today + " 10:00:09";
            none.lineValue[0] = " 100.0g";
            QCOMPARE(InsertReading(db.get(), none), 0);
        }
        QWidget parent;
        SLineLayout layout;
        CShowAllDataDlg browser(layout, 1033, &parent);
        QTRY_VERIFY_WITH_TIMEOUT(!browser.isBusy(), 20000);
        QCOMPARE(browser.list().GetItemCount(), 5);
        CMFCListCtrlEx& list = browser.list();
        list.clearSelection();
        for (int r : {0, 2, 3, 4})
            list.selectionModel()->select(list.model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        browser.OnStatistics();
        auto* statistics = browser.findChild<CStatisticsDlg*>();
        QVERIFY(statistics);
        QCOMPARE(statistics->lot().product.name, QString("Coffee"));
        QCOMPARE(statistics->lot().statistics.n, 3); // the pack below T2 was not selected
        QCOMPARE(statistics->lot().statistics.belowT2, 0);
        QVERIFY(statistics->lot().statistics.pass);
        statistics->close();
    }
};

QTEST_MAIN(TestFillingWindow)
#include "tst_filling_window.moc"
