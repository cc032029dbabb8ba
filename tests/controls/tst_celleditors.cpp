// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ComboBoxMCExt.h"
#include "controls/EditEx.h"
#include "controls/MFCListCtrlEx.h"
#include "controls/MonthCalCtrlEx.h"
#include "controls/RichEditCtrlEx.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// A shown, active list of five columns and three rows of "r<row>c<column>".
class EditorFixture
{
public:
    // The list is shown and activated because every test waits for it to be the active window
    // before clicking, and the editors are checked for keyboard focus.
    EditorFixture()
    {
        for (int c = 0; c < 5; ++c)
            list.InsertColumn(c, QStringLiteral("h%1").arg(c), 70);
        for (int r = 0; r < 3; ++r) {
            list.InsertItem(r, QStringLiteral("r%1c0").arg(r));
            for (int c = 1; c < 5; ++c)
                list.SetItemText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        list.resize(420, 300);
        list.show();
        list.activateWindow();
    }

    // Registers an editor description for one cell. The kind is a plain int so data rows can pass
    // numeric kinds, and readOnly is an int flag that the check-box test sets to 1.
    void add(int row, int column, int kind, const QString& choices = QString(), int readOnly = 0)
    {
        SEditCtrl editor;
        editor.row = row;
        editor.column = column;
        editor.kind = kind;
        editor.choices = choices;
        editor.readOnly = readOnly;
        list.AddEditor(editor);
    }
    // Opening an editor in these tests always goes through a real mouse click at the centre of the
    // cell rectangle in the viewport.
    void click(int row, int column)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          list.cellRect(row, column).center());
    }

    CMFCListCtrlEx list;
};

class TestCellEditors : public QObject
{
    Q_OBJECT

private slots:
    void editBox_data();
    void editBox();
    void focusLossKeepsValue();
    void combo_data();
    void combo();
    void describedItemValue_data();
    void describedItemValue();
    void calendar();
    void checkBox();
    void paste();
};

// Each row opens a text editor on cell (1, 2), types over its selected text and ends with one key.
// cellEdited is expected only when Return ends an edit whose text differs from the cell's, so
// retyping "r1c2" gives no signal.
void TestCellEditors::editBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed"); // replaces the selected text
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("notified");

    QTest::newRow("escape drops the value") << 0 << "new" << int(Qt::Key_Escape) << "r1c2" << false;
    QTest::newRow("same text, enter") << 0 << "r1c2" << int(Qt::Key_Return) << "r1c2" << false;
    QTest::newRow("new text, enter") << 0 << "new" << int(Qt::Key_Return) << "new" << true;
    QTest::newRow("multi-line, escape") << 1 << "new" << int(Qt::Key_Escape) << "r1c2" << false;
    QTest::newRow("rich edit, escape") << 7 << "x" << int(Qt::Key_Escape) << "r1c2" << false;
}

void TestCellEditors::editBox()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, expected);
    QFETCH(bool, notified);

    EditorFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    f.add(1, 2, kind);
    QSignalSpy edited(&f.list, &CMFCListCtrlEx::cellEdited);
    f.click(1, 2);
    QVERIFY(f.list.isEditorOpen());
    QWidget* editor = f.list.activeEditor();
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    // The editor is placed exactly over the cell it edits.
    QCOMPARE(editor->geometry(), f.list.cellRect(1, 2));
    // Kind 0 opens a QLineEdit with the whole cell text already selected; the other kinds used
    // here open a CRichEditCtrlEx, which the test selects by hand so that the typed text replaces
    // everything.
    if (kind == 0) {
        QCOMPARE(qobject_cast<QLineEdit*>(editor)->selectedText(), QStringLiteral("r1c2"));
    } else {
        auto* text = qobject_cast<CRichEditCtrlEx*>(editor);
        QVERIFY(text);
        text->selectAll();
    }

    QTest::keyClicks(editor, typed);
    // The key travels through the data table as an int and is cast back to Qt::Key here.
    QTest::keyClick(editor, Qt::Key(key));
    // Escape and Return both close and hide the editor; only the cell text and the signal count
    // tell the two apart.
    QVERIFY(!f.list.isEditorOpen());
    QVERIFY(!editor->isVisible());
    QCOMPARE(f.list.GetItemText(1, 2), expected);
    QCOMPARE(edited.count(), notified ? 1 : 0);
    if (notified)
        QCOMPARE(edited.at(0), QVariantList({1, 2}));
}

// A rich edit box ends when another cell's editor is clicked, keeping its text and notifying once.
// A scroll closes the open single-line editor with no further notification, because its text was
// not changed.
void TestCellEditors::focusLossKeepsValue()
{
    EditorFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    f.add(0, 1, SEditCtrl::RichEdit);
    f.add(2, 3, SEditCtrl::SingleLineEdit);
    QSignalSpy edited(&f.list, &CMFCListCtrlEx::cellEdited);

    f.click(0, 1);
    QWidget* editor = f.list.activeEditor();
    QTRY_VERIFY(editor && editor->hasFocus());
    // The rich edit box opens with nothing selected and the caret in front.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, "first");
    QTest::keyClick(editor, Qt::Key_Return); // a line break, not the end
    QTest::keyClicks(editor, "second");
    QVERIFY(f.list.isEditorOpen());

    // Clicking another cell with an editor ends this one, keeping its value,
    // and opens the next.
    f.click(2, 3);
    // The line break typed with Return is kept as "\n" in the cell text, and ending the box by a
    // click counts as exactly one edit.
    QCOMPARE(f.list.GetItemText(0, 1), QStringLiteral("r0c1first\nsecond"));
    QCOMPARE(edited.count(), 1);
    QVERIFY(f.list.isEditorOpen());
    // editRow reports the row of the editor now open, proving the click moved the editor to (2, 3)
    // rather than only closing the first one.
    QCOMPARE(f.list.editRow(), 2);
    QTRY_VERIFY(f.list.activeEditor()->hasFocus());

    // Scrolling gives the list the focus, which closes the editor.
    f.list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(!f.list.isEditorOpen());
    // The count stays at 1 because the second editor closed with its text unchanged.
    QCOMPARE(edited.count(), 1);
}

// The choices are one string split on '$', so "$$" yields an empty item between its neighbours.
void TestCellEditors::combo_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");

    // Matching the cell text ignores case: "beta" selects "Beta" at index 1 without adding a new
    // item.
    QTest::newRow("text in the list, any case")
        << 2 << "beta"
        << "Alpha$Beta$$Gamma" << QStringList{"Alpha", "Beta", "", "Gamma"} << 1;
    // Cell text that only begins an item selects that item: "Ga" selects "Gamma" at index 3.
    QTest::newRow("text begins an item")
        << 3 << "Ga"
        << "Alpha$Beta$$Gamma" << QStringList{"Alpha", "Beta", "", "Gamma"} << 3;
    // Cell text matching no choice is appended as a new last item and selected, here "Delta" at
    // index 2.
    QTest::newRow("text added") << 3 << "Delta"
                                << "Alpha$Beta" << QStringList{"Alpha", "Beta", "Delta"} << 2;
    // A leading '$' makes the first item empty, and an empty cell selects it at index 0.
    QTest::newRow("empty cell picks the first") << 2 << ""
                                                << "$x" << QStringList{"", "x"} << 0;
}

void TestCellEditors::combo()
{
    QFETCH(int, kind);
    QFETCH(QString, cell);
    QFETCH(QString, choices);
    QFETCH(QStringList, items);
    QFETCH(int, selected);

    EditorFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    f.list.SetItemText(1, 1, cell);
    f.add(1, 1, kind, choices);
    QSignalSpy edited(&f.list, &CMFCListCtrlEx::cellEdited);
    f.click(1, 1);
    auto* combo = qobject_cast<CComboBoxExt*>(f.list.activeEditor());
    QVERIFY(combo);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(combo->currentIndex(), selected);
    // Only EditableCombo allows typing, and FixedCombo opens its drop-down list by itself once the
    // editor opens.
    QCOMPARE(combo->isEditable(), kind == SEditCtrl::EditableCombo);
    if (kind == SEditCtrl::FixedCombo)
        QTRY_VERIFY(combo->view()->isVisible());

    // Choosing an item writes it at once.
    const int other = selected == 0 ? 1 : 0;
    combo->setCurrentIndex(other);
    emit combo->activated(other);
    QVERIFY(!f.list.isEditorOpen());
    QCOMPARE(f.list.GetItemText(1, 1), items.at(other));
    QCOMPARE(edited.count(), 1);
}

// valueOf takes the part of a described item that goes into the cell, and the rows below show
// where it cuts.
void TestCellEditors::describedItemValue_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    // The cut falls at the bar and keeps the blank in front of it, so "word |description" gives
    // "word ".
    QTest::newRow("word, blank, bar") << "word |description"
                                      << "word ";
    // A tab cuts the text, leaving the bar before it in place, so "a|b\tc" gives "a|b".
    QTest::newRow("tab before bar") << "a|b\tc"
                                    << "a|b";
    // With the bar at the very start, the item is kept whole.
    QTest::newRow("bar first") << "|description"
                               << "|description";
    // Text with neither a bar nor a tab comes back unchanged.
    QTest::newRow("plain") << "plain"
                           << "plain";
}

void TestCellEditors::describedItemValue()
{
    QFETCH(QString, item);
    QFETCH(QString, expected);
    QCOMPARE(CComboBoxMCExt::valueOf(item), expected);

    EditorFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    // The "first$" prefix puts the item under test at index 1; the cell then receives what valueOf
    // returned rather than the whole item.
    f.add(0, 4, SEditCtrl::DescribedCombo, QStringLiteral("first$") + item);
    f.click(0, 4);
    auto* combo = qobject_cast<CComboBoxMCExt*>(f.list.activeEditor());
    QVERIFY(combo);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QCOMPARE(f.list.GetItemText(0, 4), expected);
}

// The calendar opens on the date part of the cell text. It is 270 x 160 pixels, aligned with the
// cell's top and right edges, so its left edge is the cell's right edge minus 270. A clicked date
// is written back as year-month-day, with the time dropped.
void TestCellEditors::calendar()
{
    EditorFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    f.list.SetItemText(2, 4, QStringLiteral("2024-02-29 10:15:00"));
    f.add(2, 4, SEditCtrl::MonthCalendar);
    QSignalSpy edited(&f.list, &CMFCListCtrlEx::cellEdited);
    f.click(2, 4);
    auto* calendar = qobject_cast<CMonthCalCtrlEx*>(f.list.activeEditor());
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), QDate(2024, 2, 29));
    const QRect cell = f.list.cellRect(2, 4);
    QCOMPARE(calendar->geometry(), QRect(cell.x() + cell.width() - 270, cell.y(), 270, 160));

    calendar->setSelectedDate(QDate(2024, 3, 7));
    emit calendar->clicked(QDate(2024, 3, 7));
    QCOMPARE(f.list.GetItemText(2, 4), QStringLiteral("2024-03-07"));
    QCOMPARE(edited.count(), 1);
}

// Check-box cells open no editor widget. A click toggles checked, writes a check or cross mark
// into the cell and emits cellEdited, while a click on a read-only cell changes nothing at all.
void TestCellEditors::checkBox()
{
    EditorFixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.list));
    f.add(0, 2, SEditCtrl::CheckBox);
    f.add(1, 2, SEditCtrl::CheckBox, QString(), 1);
    QSignalSpy edited(&f.list, &CMFCListCtrlEx::cellEdited);

    f.click(1, 2);
    QCOMPARE(f.list.FindEditor(1, 2)->checked, 0);
    QCOMPARE(f.list.GetItemText(1, 2), QStringLiteral("r1c2"));
    QCOMPARE(edited.count(), 0);
    QVERIFY(!f.list.isEditorOpen());

    f.click(0, 2);
    QCOMPARE(f.list.FindEditor(0, 2)->checked, 1);
    QCOMPARE(f.list.GetItemText(0, 2), QStringLiteral("√"));
    f.click(0, 2);
    QCOMPARE(f.list.GetItemText(0, 2), QStringLiteral("×"));
    QCOMPARE(edited.count(), 2);

    // Drawn by the list: the outline is pale when read-only.
    const QImage image = f.list.viewport()->grab().toImage();
    // The box is taken as 16 x 15 pixels, centred in the cell's text area (inset 6 on the left, 1
    // on top and 2 on the right and bottom). Sampling its left edge at y0 + 7, the middle row,
    // gives the outline colour.
    auto outlineColour = [&](int row) {
        const QRect text = f.list.cellRect(row, 2).adjusted(6, 1, -2, -2);
        const int x0 = text.left() + (text.width() - 16) / 2;
        const int y0 = text.top() + (text.height() - 15) / 2;
        return QColor(image.pixel(x0, y0 + 7));
    };
    QCOMPARE(outlineColour(0), QColor(142, 143, 143));
    QCOMPARE(outlineColour(1), QColor(212, 213, 213));
}

// No window wait is needed here because the paste is driven by command, not by input events. The
// block at (0, 0) sets where pasting starts, and clipboard lines split on both "\r\n" and "\n".
void TestCellEditors::paste()
{
    EditorFixture f;
    f.add(0, 0, SEditCtrl::SingleLineEdit);
    f.add(0, 1, SEditCtrl::CheckBox);
    f.add(0, 3, SEditCtrl::EditableCombo);
    f.add(1, 0, SEditCtrl::MultiLineEdit);
    f.add(2, 0, SEditCtrl::RichEdit);
    QSignalSpy edited(&f.list, &CMFCListCtrlEx::cellEdited);

    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\tc\td\te\r\nx\ty\nz\nbeyond the last row"));
    f.list.SetBlock(0, 0, 0, 0);
    // Each clipboard line goes to the next list row and each tab-separated field to the next
    // column, but only cells with a text editor take a value.
    f.list.OnCommand(ID_LIST_PASTE);

    // Row 0: "a" into column 0; column 1 is no text cell, so fields and
    // columns skip by two to "d" in column 3; column 4 has no editor.
    QCOMPARE(f.list.GetItemText(0, 0), QStringLiteral("a"));
    QCOMPARE(f.list.GetItemText(0, 1), QStringLiteral("r0c1"));
    QCOMPARE(f.list.GetItemText(0, 2), QStringLiteral("r0c2"));
    QCOMPARE(f.list.GetItemText(0, 3), QStringLiteral("d"));
    QCOMPARE(f.list.GetItemText(0, 4), QStringLiteral("r0c4"));
    // Row 1 takes "x" in its multi-line column 0, while "y" falls on column 1, which has no editor
    // on that row, so it is dropped.
    QCOMPARE(f.list.GetItemText(1, 0), QStringLiteral("x"));
    QCOMPARE(f.list.GetItemText(1, 1), QStringLiteral("r1c1"));
    QCOMPARE(f.list.GetItemText(2, 0), QStringLiteral("z"));
    // The fourth line lies past the last row and adds no row. The four notifications are one for
    // each cell written: "a", "d", "x" and "z".
    QCOMPARE(f.list.GetItemCount(), 3);
    QCOMPARE(edited.count(), 4);
}

QTEST_MAIN(TestCellEditors)
#include "tst_celleditors.moc"
