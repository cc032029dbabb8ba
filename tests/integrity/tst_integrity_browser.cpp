// SPDX-License-Identifier: GPL-3.0-or-later
#include "../app/ModalAnswerer.h"

#include "app/TarelogApp.h"
#include "controls/ComboBoxExt.h"
#include "controls/EditEx.h"
#include "controls/MFCListCtrlEx.h"
#include "integrity/HistoryDlg.h"
#include "integrity/IntegrityCheck.h"
#include "integrity/ReasonDlg.h"
#include "records/ShowAllDataDlg.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/AuditTrail.h"
#include "store/Readings.h"
#include "store/Seals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// The dialog does part of its work in the background. This waits up to 20 s for it to finish
// before anything is read from it.
void settled(const CShowAllDataDlg& dlg)
{
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.isBusy(), 20000);
}

// The operator at the reason dialog: what it asked, whether OK could be pressed
// before a reason was given, then the reason typed key by key and OK, or Cancel.
struct SReasonAnswer
{
    // Text typed into the reason field, key by key.
    QString reason;
    // False makes the answer Cancel instead of OK.
    bool ok = true;
    // The question of each reason dialog, one per time it was shown.
    QStringList texts;
    // Whether OK was enabled each time, before any reason was typed.
    QList<bool> okBeforeReason;
    // Whether the dialog marked the reason as required, each time.
    QList<bool> required;
};

// Installs a handler for every modal dialog the answerer meets. The handler holds answer by
// reference, so answer must outlive the answerer, and changes to it between edits apply to the
// next dialog.
void answerReasons(CModalAnswerer& answerer, SReasonAnswer& answer)
{
    answerer.onDialog = [&answer](QDialog* d) {
        // Any dialog that is not a reason dialog is rejected without recording anything.
        auto* box = qobject_cast<CReasonDlg*>(d);
        if (!box) {
            d->reject();
            return;
        }
        answer.texts << box->text();
        answer.okBeforeReason << box->okButton()->isEnabled();
        answer.required << box->isRequired();
        if (!answer.ok) {
            box->reject();
            return;
        }
        // Typing key by key goes through the field's own input handling, which is what enables OK.
        QTest::keyClicks(box->reasonField()->lineEdit(), answer.reason);
        box->okButton()->click();
    };
}

// The operating-system user name from `id -un`, which the trail should record as the login.
QString login()
{
    QProcess id;
    id.start("id", {"-un"});
    id.waitForFinished();
    return QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
}

} // namespace

class TestIntegrityBrowser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers each test's directory, so each test starts in a folder of its own.
    int m_case = 0;
    // The current year, used for the seeded readings' times.
    QString m_year = QString::number(QDate::currentDate().year());
    // Line layout handed to the dialog. Only parameter 1 is named ("Batch"), and that is the
    // header expected in column 6.
    SLineLayout m_layout;
    std::unique_ptr<CSettingsStore> m_store;
    static constexpr int kBatchColumn = 6; // Id, five slots, then the parameter
    static constexpr int kRemarkColumn = 7;

    // Writes three readings to Tarelog.db in the current directory, each with Line0Data i.00 and
    // UserVar1 "batch A". The list shows reading i in row i - 1.
    void seed()
    {
        DbConnection db = DbOpen("Tarelog.db");
        QCOMPARE(CreateReadingsTable(db.get()), 0);
        for (int i = 1; i <= 3; ++i) {
            SReading r;
            r.addTime = m_year + QString("-01-0%1 08:00:00").arg(i);
            r.lineValue[0] = QString::number(i) + ".00";
            r.userVar[1] = "batch A";
            QCOMPARE(InsertReading(db.get(), r), 0);
        }
    }

    // Clicks a cell as the operator does: the list opens its editor there.
    QWidget* clickCell(CMFCListCtrlEx& list, int row, int column)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cellRect(row, column).center());
        return list.activeEditor();
    }

private slots:
    // Writes language 1033 into a separate ini file and installs it once, so the headers and
    // messages compared below are in English.
    void initTestCase()
    {
        CSettingsStore english(m_dir.filePath("english.ini"));
        english.WriteProfileInt(Keys::kSection, Keys::kLanguage, 1033);
        QCOMPARE(CTarelogApp::InstallLanguage(english), 1033);
    }

    // A fresh numbered directory becomes the current directory, so the relative "Tarelog.db" of
    // seed and of the dialogs resolves inside it.
    void init()
    {
        const QString dir = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
        m_layout = SLineLayout();
        m_layout.userName[0] = "Batch";
        m_store = std::make_unique<CSettingsStore>(QDir(dir).filePath("Tarelog.ini"));
        // The advert URL is set to an empty string in the new settings file.
        m_store->WriteProfileString(Keys::kSection, Keys::kAdvertUrl, QString());
        seed();
    }

    // A parameter corrected in its cell with real keys: the reason is required,
    // the trail keeps who, when, why and the value before, the cell is marked
    // and its tip tells, the history shows every value, the chain stays intact.
    void correctionThroughTheEditors()
    {
        // 1033 is the same language as in initTestCase.
        CShowAllDataDlg dlg(m_layout, 1033, nullptr, m_store.get());
        dlg.show();
        settled(dlg);
        CMFCListCtrlEx& list = dlg.list();
        QCOMPARE(list.headerText(kBatchColumn), QString("Batch"));
        QCOMPARE(list.headerText(kRemarkColumn), QString("Remark"));

        CModalAnswerer answerer;
        SReasonAnswer answer;
        answer.reason = "typed the wrong batch";
        answerReasons(answerer, answer);
        // Counts readingCorrected; its first argument is checked below.
        QSignalSpy corrected(&dlg, &CShowAllDataDlg::readingCorrected);
        // The parameter's editor offers the values it has had (read off the window's thread).
        QTRY_COMPARE(list.FindEditor(1, kBatchColumn)->choices, QString("batch A"));
        // Row 1 is reading 2.
        auto* combo = qobject_cast<CComboBoxExt*>(clickCell(list, 1, kBatchColumn));
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QString("batch A"));
        // Ctrl+A selects the old text so that the typing replaces it.
        QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(combo->lineEdit(), "batch B");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(corrected.size(), 1);
        // The first argument of the signal is true.
        QCOMPARE(corrected.first().first().toBool(), true);
        QCOMPARE(
            answer.texts,
            QStringList({QString::fromUtf8("Correct Batch of reading 2\nfrom “batch A”\nto “batch B”?")}));
        // OK stayed disabled until a reason was typed.
        QCOMPARE(answer.okBeforeReason, QList<bool>({false}));
        // The corrected value joins the choices.
        QTRY_COMPARE(list.FindEditor(0, kBatchColumn)->choices, QString("batch A$batch B"));

        DbConnection db = DbOpen("Tarelog.db");
        QList<SAuditEntry> history;
        QCOMPARE(SelectReadingHistory(db.get(), 2, &history), 0);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].field, QString("UserVar1"));
        QCOMPARE(history[0].oldValue, QString("batch A"));
        QCOMPARE(history[0].newValue, QString("batch B"));
        QCOMPARE(history[0].reason, QString("typed the wrong batch"));
        QCOMPARE(history[0].login, login());
        CCellTable cells;
        QCOMPARE(DbGetTable(db.get(), "select UserVar1 from SaveData where ID=2", cells), 0);
        QCOMPARE(cells.cell(0, 0), QString("batch B"));
        // Marked, with the tip saying what it was and why.
        QCOMPARE(list.GetItemText(1, kBatchColumn), QString("batch B"));
        QVERIFY(list.CellNote(1, kBatchColumn).contains("typed the wrong batch"));
        QVERIFY(list.CellNote(1, kBatchColumn).contains(QString::fromUtf8("“batch A”")));
        // A cell that was never corrected has no note.
        QVERIFY(list.CellNote(0, kBatchColumn).isEmpty());
        const QString tip = list.ToolTipTextAt(list.cellRect(1, kBatchColumn).center());
        // The tip starts with the current value on a line of its own, then the note.
        QVERIFY(tip.startsWith("batch B\n"));
        QVERIFY(tip.contains("typed the wrong batch"));

        // Escape drops the edit: no question, nothing written.
        auto* edit = qobject_cast<CEditEx*>(clickCell(list, 0, kRemarkColumn));
        QVERIFY(edit);
        QTest::keyClicks(edit, "wet");
        QTest::keyClick(edit, Qt::Key_Escape);
        // Cancelling the reason puts the value back and writes nothing.
        answer.ok = false;
        // The question is asked, so there are now two texts, and Cancel leaves the cell empty.
        edit = qobject_cast<CEditEx*>(clickCell(list, 0, kRemarkColumn));
        QVERIFY(edit);
        QTest::keyClicks(edit, "wet");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(answer.texts.size(), 2);
        QCOMPARE(list.GetItemText(0, kRemarkColumn), QString());
        // The remark corrected with a reason.
        answer.ok = true;
        answer.reason = "noted late";
        edit = qobject_cast<CEditEx*>(clickCell(list, 0, kRemarkColumn));
        QTest::keyClicks(edit, "wet sample");
        QTest::keyClick(edit, Qt::Key_Return);
        // Only the second write is counted; the cancelled edit wrote nothing.
        QTRY_COMPARE(corrected.size(), 2);
        QCOMPARE(DbGetTable(db.get(), "select remark from SaveData where ID=1", cells), 0);
        QCOMPARE(cells.cell(0, 0), QString("wet sample"));
        qint64 entries = 0;
        QCOMPARE(CountAuditEntries(db.get(), &entries), 0);
        // Two entries: the batch correction and the remark correction.
        QCOMPARE(entries, qint64(2));
        QVERIFY(CheckIntegrity(db.get()).intact());

        // History: the value stored, then each correction with who and why.
        list.clearSelection();
        // Row 1 is reading 2, whose history is shown next.
        list.selectionModel()->select(list.model()->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QStringList rows;
        // Reads each table row from column 2 on, joined by '|', then the heading, and then closes
        // the dialog.
        answerer.onDialog = [&rows](QDialog* d) {
            if (auto* h = qobject_cast<CHistoryDlg*>(d)) {
                for (int r = 0; r < h->table()->rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 2; c < h->table()->columnCount(); ++c)
                        cells << h->table()->item(r, c)->text();
                    rows << cells.join('|');
                }
                rows << h->heading()->text();
            }
            d->reject();
        };
        dlg.OnHistory();
        // The stored value and one correction give two rows; the third item is the heading.
        QCOMPARE(rows.size(), 3);
        // The first row is the reading as it was stored, with its three other columns empty.
        QCOMPARE(rows[0], QString("Stored|||"));
        QCOMPARE(rows[1], QString("Batch corrected|batch A|batch B|typed the wrong batch"));
        // The heading shows the seal of reading 2.
        QVERIFY(rows[2].contains(SelectReadingSeal(db.get(), 2)));
    }

    // A delete keeps its trace: the reason (required when set so), who and the
    // reading itself; with KeepDeleted the reading stays, out of the list until
    // "Show deleted" brings it back, marked.
    void deleteKeepsATrace_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("required");
        QTest::newRow("removed, reason optional") << false << false;
        QTest::newRow("removed, reason required") << false << true;
        QTest::newRow("kept, reason optional") << true << false;
        QTest::newRow("kept, reason required") << true << true;
    }
    void deleteKeepsATrace()
    {
        QFETCH(bool, keep);
        QFETCH(bool, required);
        // Both settings are written before the dialog is created, which is when the dialog reads
        // them.
        m_store->WriteProfileInt(Keys::kSection, Keys::kKeepDeleted, keep ? 1 : 0);
        m_store->WriteProfileInt(Keys::kSection, Keys::kRequireReason, required ? 1 : 0);
        CShowAllDataDlg dlg(m_layout, 1033, nullptr, m_store.get());
        settled(dlg);
        // "Show deleted" is offered only when deleted readings are kept.
        QCOMPARE(dlg.showDeletedBox()->isVisibleTo(&dlg), keep);
        CMFCListCtrlEx& list = dlg.list();
        // Row 2 is reading 3.
        list.selectionModel()->select(list.model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        CModalAnswerer answerer;
        SReasonAnswer answer;
        answer.reason = "spilled";
        answerReasons(answerer, answer);
        dlg.OnDelete();
        settled(dlg);
        QCOMPARE(answer.required, QList<bool>({required}));
        // Without the requirement OK can be pressed before any reason is typed; with it, it
        // cannot.
        QCOMPARE(answer.okBeforeReason, QList<bool>({!required}));
        // Either way reading 3 leaves the list.
        QCOMPARE(list.GetItemCount(), 2);

        DbConnection db = DbOpen("Tarelog.db");
        QList<SAuditEntry> history;
        QCOMPARE(SelectReadingHistory(db.get(), 3, &history), 0);
        QCOMPARE(history.size(), 1);
        // A kept reading is recorded as "mark-deleted", a removed one as "delete".
        QCOMPARE(history[0].action, QString(keep ? "mark-deleted" : "delete"));
        QCOMPARE(history[0].reason, QString("spilled"));
        QCOMPARE(history[0].login, login());
        QCOMPARE(history[0].readingSeal.size(), 64);
        CCellTable cells;
        int rows = 0;
        QCOMPARE(DbGetTable(db.get(), "select Deleted from SaveData where ID=3", cells, &rows), 0);
        // Reading 3's row stays in the file only when deleted readings are kept.
        QCOMPARE(rows, keep ? 1 : 0);
        QVERIFY(CheckIntegrity(db.get()).intact());
        // The export of what is listed names the seal of its last reading.
        QCOMPARE(dlg.lastSeal(), SelectReadingSeal(db.get(), 2));

        if (keep) {
            QVERIFY(dlg.showDeletedBox()->isVisibleTo(&dlg));
            // Ticking the box lists reading 3 again, as the last row.
            dlg.showDeletedBox()->setChecked(true);
            settled(dlg);
            QCOMPARE(list.GetItemCount(), 3);
            QCOMPARE(list.GetItemData(2), qint64(3));
            QVERIFY(list.CellNote(2, 0).contains("spilled"));
            // The note begins with who deleted it and also holds the reason.
            QVERIFY(list.CellNote(2, 0).startsWith("Deleted by "));
            QVERIFY(list.CellNote(1, 0).isEmpty());
            // Only the one deleted row gets its own colour.
            QCOMPARE(list.rowColors().size(), 1);
        }
    }

    // The browser's menu has the check, with the result in words.
    void verifyInTheMenu()
    {
        CShowAllDataDlg dlg(m_layout, 1033, nullptr, m_store.get());
        settled(dlg);
        QSignalSpy checked(&dlg, &CShowAllDataDlg::integrityChecked);
        {
            CModalAnswerer answerer;
            // The result appears in a message box, which the answerer captures.
            dlg.OnVerify();
            QTRY_COMPARE(checked.size(), 1);
            QCOMPARE(answerer.texts.size(), 1);
            // Three readings and no audit entries, since seed writes only readings.
            QVERIFY(answerer.texts[0].endsWith("3 readings, 0 changes recorded, all intact"));
        }
        {
            // The changes are made through a second connection, which closes at the end of the
            // block.
            DbConnection db = DbOpen("Tarelog.db");
            QCOMPARE(DbExec("update SaveData set Line0Data='9.99' where ID=2", db.get()), 0);
            QCOMPARE(DbExec("delete from SaveData where ID=3", db.get()), 0);
        }
        CModalAnswerer answerer;
        dlg.OnVerify();
        QTRY_COMPARE(checked.size(), 2);
        QCOMPARE(answerer.texts.size(), 1);
        // With findings, the summary comes first, then a blank line, then one line per finding.
        QCOMPARE(answerer.texts[0], QString("2 readings, 0 changes recorded, 2 findings\n\n"
                                            "reading 2: changed outside Tarelog\n"
                                            "reading 3: removed outside Tarelog"));
    }
};

// The dialogs need widgets, so this test runs with a full GUI application.
QTEST_MAIN(TestIntegrityBrowser)
#include "tst_integrity_browser.moc"
