// SPDX-License-Identifier: GPL-3.0-or-later
#include "../app/ModalAnswerer.h"

#include "app/CommandIds.h"
#include "advert/AdvertPanel.h"
#include "advert/WebBrowser2.h"
#include "app/TarelogApp.h"
#include "controls/MFCListCtrlEx.h"
#include "controls/ToolBarEx.h"
#include "integrity/ReasonDlg.h"
#include "records/RecordColumns.h"
#include "records/ShowAllDataDlg.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/Readings.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Reads column c of every row from top to bottom, in the order the list currently shows, so any
// sort applies.
QStringList column(const CMFCListCtrlEx& list, int c)
{
    QStringList cells;
    for (int r = 0; r < list.GetItemCount(); ++r)
        cells << list.GetItemText(r, c);
    return cells;
}

// Collects each header's text from left to right; an unnamed parameter column gives an empty
// string.
QStringList headings(const CMFCListCtrlEx& list)
{
    QStringList h;
    for (int c = 0; c < list.GetHeaderItemCount(); ++c)
        h << list.headerText(c);
    return h;
}

// Searches and deletes run on the browser's worker; this waits until it is idle.
void settled(const CShowAllDataDlg& dlg)
{
    // QTRY polls while it processes events, so results queued by the worker reach the dialog; 20 s
    // bounds a worker that never finishes.
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.isBusy(), 20000);
}

// The delete of this station's readings asks for a reason: the answerer records
// the question, leaves the reason empty and presses OK (or Cancel).
void answerDelete(CModalAnswerer& answerer, bool ok)
{
    // The lambda keeps a reference to answerer, so the answerer must outlive every dialog it
    // answers. Any dialog other than the reason box is rejected without being recorded.
    answerer.onDialog = [&answerer, ok](QDialog* d) {
        auto* box = qobject_cast<CReasonDlg*>(d);
        if (!box) {
            d->reject();
            return;
        }
        // texts holds the question that was asked and titles the box's title; the delete tests
        // compare both.
        answerer.texts << box->text();
        answerer.titles << box->windowTitle();
        if (ok)
            box->okButton()->click();
        else
            box->reject();
    };
}

void selectRows(CMFCListCtrlEx& list, const QList<int>& rows)
{
    // Clearing first makes the given rows the whole selection, and the Rows flag selects every
    // cell of each row, as a click on a row would.
    list.clearSelection();
    for (int r : rows)
        list.selectionModel()->select(list.model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class TestBrowser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter that gives each test function its own numbered folder.
    int m_case = 0;
    SLineLayout m_layout;
    // Parent for every dialog under test.
    QWidget m_parent; // the main window
    // Seed times and expected dates are built from it, so the checks hold in any year.
    const QString m_year = QString::number(QDate::currentDate().year());

    // Opens the database in the current folder for each reading. CreateReadingsTable must return 0
    // even when the table already exists, since every insert calls it. Slots 1 and 2 get v0 with
    // "b" and "c" appended, which is where "bb" and "bc" in the confirmation texts come from.
    void insert(const QString& time, const QString& v0, const QString& u1 = {}, const QString& u2 = {})
    {
        DbConnection db = DbOpen("Tarelog.db");
        QCOMPARE(CreateReadingsTable(db.get()), 0);
        SReading r;
        r.addTime = time;
        r.lineValue[0] = v0;
        r.lineValue[1] = v0 + "b";
        r.lineValue[2] = v0 + "c";
        r.userVar[1] = u1;
        r.userVar[2] = u2;
        QCOMPARE(InsertReading(db.get(), r), 0);
    }
    // Four readings this year; the line values hold the word "secret".
    void seed()
    {
        insert(m_year + "-01-01 08:00:00", "a", "apple");
        insert(m_year + "-01-02 12:30:00", "b", "pear", "x");
        insert(m_year + "-01-02 13:00:00", "secret", "", "apple pie");
        // A time one second after today's midnight keeps this row inside the default range, which
        // ends today.
        insert(QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:01", "d");
        // The 1999 reading lies before the dialog's range, so it never shows. It still counts when
        // the database is queried directly after a delete, which starts from five rows.
        insert("1999-12-31 23:59:59", "old", "apple");
    }

private slots:
    void initTestCase()
    {
        // The English texts, with their plural forms, as the program shows them.
        const QString ini = m_dir.filePath("english.ini");
        CSettingsStore store(ini);
        // 1033 is written to the settings file, and InstallLanguage must read it back and return
        // the same id.
        store.WriteProfileInt(Keys::kSection, Keys::kLanguage, 1033);
        QCOMPARE(CTarelogApp::InstallLanguage(store), 1033);
    }

    void init()
    {
        // Each test runs in a fresh folder made current, so the relative "Tarelog.db" that every
        // dialog and insert opens starts empty. m_layout is reset so that layout changes do not
        // carry over.
        const QString dir = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
        m_layout = SLineLayout();
    }

    void opensOnThisYear()
    {
        // With nothing seeded the database still opens: db() is set and the list is empty.
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        settled(dlg);
        QCOMPARE(dlg.startDate(), m_year + "-01-01");
        QCOMPARE(dlg.endDate(), QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(dlg.startPicker()->date(), QDate(QDate::currentDate().year(), 1, 1));
        // The default layout gives Id, five unnamed parameter columns and Remark.
        QCOMPARE(headings(dlg.list()), QStringList({"Id", "", "", "", "", "", "Remark"}));
        QCOMPARE(dlg.list().GetItemCount(), 0);
        QVERIFY(dlg.db());
    }

    void searches()
    {
        seed();
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        settled(dlg);
        dlg.show();
        // Column 1 is line slot 0. "old" is absent because 1999 is before the range.
        QCOMPARE(column(dlg.list(), 1), QStringList({"a", "b", "secret", "d"}));
        // Column 0 holds row numbers counted from 1.
        QCOMPARE(column(dlg.list(), 0), QStringList({"1", "2", "3", "4"}));

        // The summary uses the installed language's plural forms: "4 readings" here, "1 reading"
        // after the next search.
        QCOMPARE(dlg.summary()->text(), QString("4 readings"));
        // Each search sets the keyword, presses Enter in the field, waits for the worker and
        // returns line slot 0 of the result.
        auto search = [&](const QString& keyword) {
            dlg.keywordField()->setText(keyword);
            QTest::keyClick(dlg.keywordField(), Qt::Key_Return);
            settled(dlg);
            return column(dlg.list(), 1);
        };
        QCOMPARE(search("12:30"), QStringList({"b"}));
        QCOMPARE(dlg.summary()->text(), QString::fromUtf8("1 reading matching “12:30”"));
        // The keyword matches part of the stored time, so both readings of the second day come
        // back.
        QCOMPARE(search(m_year + "-01-02"), QStringList({"b", "secret"}));
        // Matching ignores case and reaches the user variables: "apple" and "apple pie" match,
        // while the 1999 "apple" stays outside the range.
        QCOMPARE(search("APPLE"), QStringList({"a", "secret"}));
        // Line values are not searched. "secret" sits only in a line value, so no row matches.
        QCOMPARE(search("secret"), QStringList());
        QCOMPARE(dlg.summary()->text(), QString::fromUtf8("No readings matching “secret”"));
        // "%" matches every row and "_" stands for one character ("p_ar" finds "pear"), so the
        // keyword is used as a pattern, not as literal text.
        QCOMPARE(search("%"), QStringList({"a", "b", "secret", "d"}));
        QCOMPARE(search("p_ar"), QStringList({"b"}));
        QCOMPARE(column(dlg.list(), 0), QStringList({"1"})); // numbers restart with every search
        QVERIFY(dlg.isVisible());                            // Enter searched and did not end the window
        // Enter in a picker does nothing.
        QTest::keyClick(dlg.startPicker(), Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QCOMPARE(column(dlg.list(), 1), QStringList({"b"}));

        // Refresh and a date change show all rows of the range, the keyword left in its field.
        search("pear");
        dlg.OnRefresh();
        settled(dlg);
        QCOMPARE(column(dlg.list(), 1).size(), 4);
        // The line makes plain that the keyword left in its field was not applied.
        QCOMPARE(dlg.summary()->text(), QString("4 readings"));
        QCOMPARE(dlg.keywordField()->text(), QString("pear"));
        search("pear");
        // The search just run with "pear" left one row. The date change replaces that result with
        // every row up to January 2.
        dlg.endPicker()->setDate(QDate(QDate::currentDate().year(), 1, 2));
        settled(dlg);
        QCOMPARE(dlg.endDate(), m_year + "-01-02");
        QCOMPARE(column(dlg.list(), 1), QStringList({"a", "b", "secret"}));
        // A start after the end: nothing, and no message.
        CModalAnswerer answerer;
        dlg.startPicker()->setDate(QDate(QDate::currentDate().year(), 1, 3));
        settled(dlg);
        QCOMPARE(dlg.list().GetItemCount(), 0);
        QCOMPARE(dlg.summary()->text(), QString("No readings in this range"));
        // Gives a message box that might open late time to appear before the check that none was
        // recorded.
        QTest::qWait(60);
        QVERIFY(answerer.texts.isEmpty());
    }

    void parameterColumnsAndSorting()
    {
        seed();
        m_layout.dataLines = 3;
        m_layout.lineName[1] = "Weight";
        m_layout.lineNameAuto[0] = "Date";
        m_layout.userName[1] = "Operator";
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        settled(dlg);
        // With three data lines only three parameter columns show, plus the named user variable.
        // "Date" comes from lineNameAuto for slot 0, "Weight" from lineName for slot 1, and slot 2
        // has no name.
        QCOMPARE(headings(dlg.list()), QStringList({"Id", "Date", "Weight", "", "Operator", "Remark"}));
        // Column 4 carries the u2 values given in seed.
        QCOMPARE(column(dlg.list(), 4), QStringList({"", "x", "apple pie", ""}));
        // What the export learns about them: only slot 2 is a Number line.
        QCOMPARE(RecordColumns(m_layout).numberColumns, QList<bool>({false, false, false, true, false}));
        // Item data is the record's ID; the row numbers sort as numbers.
        QVERIFY(dlg.list().GetItemData(3) > dlg.list().GetItemData(0));
        // Emitting sectionClicked directly sorts by column 0 without a real mouse click. Either
        // direction passes, since only numeric order is checked.
        dlg.list().horizontalHeader()->sectionClicked(0);
        QStringList numbers = column(dlg.list(), 0);
        QStringList sorted = numbers;
        // Comparing with toInt puts "10" after "9", which plain text order would not.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QVERIFY(numbers == sorted || numbers == QStringList(sorted.rbegin(), sorted.rend()));
    }

    // Turned on, the time each reading was stored is the last column, and the export takes it.
    void savedAtColumn()
    {
        seed();
        m_layout.userName[0] = "Batch";
        m_layout.showSavedAt = true;
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        settled(dlg);
        // The named user variable "Batch" adds a column before Remark, and Saved at comes after
        // it.
        QCOMPARE(headings(dlg.list()),
                 QStringList({"Id", "", "", "", "", "", "Batch", "Remark", "Saved at"}));
        // Column 8 is the stored time of the earliest reading.
        QCOMPARE(column(dlg.list(), 8).first(), m_year + "-01-01 08:00:00");
        const SRecordColumns columns = RecordColumns(m_layout);
        QCOMPARE(columns.headings.last(), QString("Saved at"));
        // The stored time is exported as text, not as a number.
        QCOMPARE(columns.numberColumns.last(), false);
    }

    void deleteConfirms_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("text");
        // List rows are zero-based, so row 1 is reading "b". A single row lists its three line
        // values on separate lines; several rows give one comma-joined line per row.
        QTest::newRow("one row")
            << QList<int>{1} << "Really delete this record？\nUnrecoverable Delete after！！！\nb\nbb\nbc";
        QTest::newRow("three rows")
            << QList<int>{0, 1, 3}
            << "Really delete these record？\nUnrecoverable Delete after！！！\na,ab,ac\nb,bb,bc\nd,db,dc";
    }
    void deleteConfirms()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, text);
        seed();
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        // The spy is made before the first search, so no emission is missed. The signal tells the
        // main window to reload its list.
        QSignalSpy reloads(&dlg, &CShowAllDataDlg::localReadingsDeleted);
        settled(dlg);
        selectRows(dlg.list(), rows);
        // Cancel changes nothing.
        {
            CModalAnswerer answerer(QMessageBox::Cancel);
            answerDelete(answerer, false);
            // OnDelete shows the reason box before it returns, so texts is already filled when it
            // is checked.
            dlg.OnDelete();
            QCOMPARE(answerer.texts, QStringList({text}));
            // The reason box has an empty window title.
            QCOMPARE(answerer.titles, QStringList({""}));
        }
        QCOMPARE(dlg.list().GetItemCount(), 4);
        QCOMPARE(reloads.count(), 0);
        // OK deletes, reloads the main window's list and searches again without the keyword.
        dlg.keywordField()->setText("zzz");
        selectRows(dlg.list(), rows);
        {
            CModalAnswerer answerer(QMessageBox::Ok);
            answerDelete(answerer, true);
            dlg.OnDelete();
            settled(dlg);
        }
        QCOMPARE(dlg.list().GetItemCount(), 4 - rows.size());
        QCOMPARE(reloads.count(), 1);
        CCellTable cells;
        int count = 0;
        // Queries the database directly over a range wide enough to include the 1999 reading, so
        // the count starts from all five seeded rows.
        QCOMPARE(SearchReadings(dlg.db(), "1990-01-01", "2100-01-01", {}, cells, &count), 0);
        QCOMPARE(count, 5 - int(rows.size()));
    }

    // Many readings: one confirmation that keeps its buttons on the screen, one
    // transaction, and the main window's list follows.
    void deleteMany()
    {
        {
            DbConnection db = DbOpen("Tarelog.db");
            QCOMPARE(CreateReadingsTable(db.get()), 0);
            // One transaction wraps all 3000 inserts instead of one per insert.
            QCOMPARE(DbExec("BEGIN", db.get()), 0);
            SReading r;
            for (int i = 0; i < 3000; ++i) {
                // Minutes cycle through 00 to 59, so times repeat but all fall on January 1 of
                // this year.
                r.addTime = m_year + QString("-01-01 08:%1:00").arg(i % 60, 2, 10, QChar('0'));
                // Only slot 0 is set; slots 1 and 2 stay empty, which gives the "1,," line below.
                r.lineValue[0] = QString::number(i);
                QCOMPARE(InsertReading(db.get(), r), 0);
            }
            QCOMPARE(DbExec("COMMIT", db.get()), 0);
        }
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        QSignalSpy reloads(&dlg, &CShowAllDataDlg::localReadingsDeleted);
        settled(dlg);
        QCOMPARE(dlg.list().GetItemCount(), 3000);
        // Selects every row, then unselects the first (reading "0"), leaving 2999 selected.
        dlg.list().selectAll();
        dlg.list().selectionModel()->select(dlg.list().model()->index(0, 0),
                                            QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        CModalAnswerer answerer(QMessageBox::Ok);
        answerDelete(answerer, true);
        dlg.OnDelete();
        QCOMPARE(answerer.texts.size(), 1);
        const QStringList lines = answerer.texts.first().split('\n');
        // The text has two heading lines, kConfirmListed rows and one "… and N more" line. With
        // 2999 selected and 2,979 not listed, kConfirmListed works out as 20.
        QCOMPARE(lines.size(), 2 + CShowAllDataDlg::kConfirmListed + 1);
        // The first listed row is reading "1", because row 0 was deselected.
        QCOMPARE(lines[2], QString("1,,"));
        QCOMPARE(lines.last(), QString::fromUtf8("… and 2,979 more")); // grouped as the language groups
        settled(dlg);
        // Only the deselected reading "0" is left.
        QCOMPARE(dlg.list().GetItemCount(), 1);
        QCOMPARE(dlg.list().GetItemText(0, 1), QString("0"));
        QCOMPARE(reloads.count(), 1);
    }

    // The keyboard alone: Delete in the list deletes the selected readings after
    // the usual confirmation, and Alt + a letter presses each toolbar button.
    void deleteByKeyboard()
    {
        seed();
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        dlg.show();
        dlg.activateWindow(); // keys go to the active window
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        settled(dlg);
        selectRows(dlg.list(), {1});
        // The list gets focus so the Delete key reaches it.
        dlg.list().setFocus();
        {
            CModalAnswerer answerer(QMessageBox::Cancel);
            answerDelete(answerer, false);
            QTest::keyClick(&dlg.list(), Qt::Key_Delete);
            QCOMPARE(answerer.texts.size(), 1);
            // The same confirmation text as a toolbar delete of row 1.
            QVERIFY(answerer.texts.first().contains("b\nbb\nbc"));
        }
        settled(dlg);
        QCOMPARE(dlg.list().GetItemCount(), 4);
        {
            CModalAnswerer answerer(QMessageBox::Ok);
            answerDelete(answerer, true);
            QTest::keyClick(&dlg.list(), Qt::Key_Delete);
            QCOMPARE(answerer.texts.size(), 1);
            settled(dlg);
        }
        // Reading "b" is gone and the order of the others is unchanged.
        QCOMPARE(column(dlg.list(), 1), QStringList({"a", "secret", "d"}));
        // Delete in the keyword field deletes a character, not a reading.
        dlg.keywordField()->setText("ab");
        dlg.keywordField()->setFocus();
        // With the cursor at the start, Delete removes the "a".
        dlg.keywordField()->setCursorPosition(0);
        // A selected row means a reading would be deleted if the key reached the list.
        selectRows(dlg.list(), {0});
        QTest::keyClick(dlg.keywordField(), Qt::Key_Delete);
        QCOMPARE(dlg.keywordField()->text(), QString("b"));
        settled(dlg);
        // Still three rows, so no reading was deleted.
        QCOMPARE(dlg.list().GetItemCount(), 3);
    }
    // The advert band begins after the last button (five of them: the band's
    // usual place would cover Exit) and still reaches the window's right edge.
    void advertBandClearsTheButtons()
    {
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        dlg.show();
        settled(dlg);
        QWidget* band = dlg.advert()->browser();
        QVERIFY(band);
        const CToolBarEx& bar = *dlg.toolbar();
        int buttonsRight = 0;
        // Finds the largest right edge among visible button items, ignoring every other item kind.
        for (int item = 0; item < bar.itemCount(); ++item)
            if (bar.itemKind(item) == CToolBarEx::ItemButton && bar.itemWidget(item)->isVisible())
                buttonsRight = std::max(buttonsRight, bar.itemWidget(item)->geometry().right());
        QVERIFY(buttonsRight > 275); // the band's usual left edge
        // QTRY is used because the band may be laid out only after show returns.
        QTRY_VERIFY(band->x() > buttonsRight);
        // QRect::right() is x + width − 1, so the band ends on the window's last pixel column.
        QCOMPARE(band->geometry().right(), dlg.width() - 1);
    }
    void toolbarByKeyboard_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("command");
        QTest::newRow("Export") << 'E' << Cmd::kExport;
        QTest::newRow("Delete") << 'D' << Cmd::kDelete;
        QTest::newRow("Refresh") << 'F' << Cmd::kRefresh;
        QTest::newRow("Integrity") << 'I' << Cmd::kIntegrity;
        QTest::newRow("Exit") << 'X' << Cmd::kExit;
    }
    void toolbarByKeyboard()
    {
        QFETCH(char, letter);
        QFETCH(int, command);
        seed();
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        settled(dlg);
        QSignalSpy pressed(dlg.toolbar(), &CToolBarEx::commandTriggered);
        CModalAnswerer answerer; // the save dialog is cancelled, "Unselected" answered
        // Alt+letter is sent to the list, so the shortcut must work while focus is away from the
        // toolbar.
        QTest::keyClick(&dlg.list(), Qt::Key(letter), Qt::AltModifier);
        QTRY_COMPARE(pressed.count(), 1);
        // The signal's first argument is the command id.
        QCOMPARE(pressed.first().first().toInt(), command);
        QVERIFY(dlg.toolbar()->buttonTip(command).contains(QString("Alt+") + letter));
        settled(dlg);
        // Only Exit closes the dialog; every other command leaves it open.
        QCOMPARE(dlg.isVisible(), command != Cmd::kExit);
    }

    void deleteWithoutSelection()
    {
        seed();
        // Built with language id 2052, yet the expected message is the English text installed in
        // initTestCase.
        CShowAllDataDlg dlg(m_layout, 2052, &m_parent);
        settled(dlg);
        dlg.list().clearSelection();
        CModalAnswerer answerer;
        dlg.OnDelete();
        // With no selection there is one message and no reason box.
        QCOMPARE(answerer.texts, QStringList({"Unselected"}));
        QCOMPARE(dlg.list().GetItemCount(), 4);
    }

    void unopenableDatabase()
    {
        // A folder named Tarelog.db, with a subfolder so it is not empty, stands where the
        // database file would be opened.
        QVERIFY(QDir().mkpath("Tarelog.db/inner"));
        CModalAnswerer answerer;
        CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
        settled(dlg);
        // A single error message is shown during construction.
        QCOMPARE(answerer.texts, QStringList({"Error 01"}));
        QVERIFY(!dlg.db());
        // Without a connection, a search returns false. Refresh and delete must still run without
        // touching anything.
        QVERIFY(!dlg.RunSearch("x"));
        dlg.OnRefresh();
        dlg.OnDelete(); // no rows: "Unselected", nothing touched
        QCOMPARE(dlg.list().GetItemCount(), 0);
        dlg.reject();
        // Closing with no connection leaves db() null.
        QVERIFY(!dlg.db());
    }

    void everyWayOutClosesTheConnection()
    {
        seed();
        // A new dialog for each way out, so each one starts with an open connection.
        for (int way = 0; way < 3; ++way) {
            CShowAllDataDlg dlg(m_layout, 1033, &m_parent);
            settled(dlg);
            dlg.show();
            QVERIFY(dlg.db());
            if (way == 0)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else if (way == 1)
                dlg.close();
            else
                dlg.reject();
            // db() is null right after each way out, while the dialog object still exists.
            QVERIFY(!dlg.db());
            QVERIFY(!dlg.isVisible());
        }
    }

    void exportTitle()
    {
        // The title joins the two dates with a hyphen inside "Save date(...)".
        QCOMPARE(ExportTitle("2024-01-01", "2024-03-31"), QString("Save date(2024-01-01-2024-03-31)"));
    }
};

QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
