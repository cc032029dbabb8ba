// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/CellCompare.h"
#include "controls/MFCListCtrlEx.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// A shown list of three columns; cells are "r<row>c<column>" unless a test
// says otherwise.
class ListFixture
{
public:
    // The list defaults to four rows and three columns of width 80, which later checks show passes
    // through ScaledWidth.
    explicit ListFixture(int rows = 4, int columns = 3)
    {
        for (int c = 0; c < columns; ++c)
            list.InsertColumn(c, QStringLiteral("h%1").arg(c), 80);
        for (int r = 0; r < rows; ++r) {
            list.InsertItem(r, QStringLiteral("r%1c0").arg(r));
            for (int c = 1; c < columns; ++c)
                list.SetItemText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        list.resize(400, 200);
        list.show();
    }

    QPoint at(int row, int column) const { return list.cellRect(row, column).center(); }
    void click(int row, int column, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(list.viewport(), button, modifiers, at(row, column));
    }
    // The move event is built by hand so that its buttons carry Qt::LeftButton, which marks a drag
    // in progress; the release then happens at the same point.
    void drag(int row, int column, const QPoint& to)
    {
        QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, at(row, column));
        QMouseEvent move(QEvent::MouseMove, to, list.viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &move);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // Collects one column's texts from top to bottom, so a sort result can be compared as a single
    // list.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < list.GetItemCount(); ++r)
            texts.append(list.GetItemText(r, c));
        return texts;
    }

    CMFCListCtrlEx list;
};

class TestListCtrl : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function, and this marker text lets a test prove the clipboard
    // was never written.
    void init() { QGuiApplication::clipboard()->setText(QStringLiteral("untouched")); }

    void copy_data();
    void copy();
    void copyWithoutBlockDoesNothing();
    void shiftClickWithoutBlockStartsOne();
    void dragClampsToLastCell();
    void dragMarksBlockNotRows();
    void columnWidths();
    void rightClickKeepsOrMovesBlock();
    void contextMenu();
    void toolTipCutAt79();
    void sort_data();
    void sort();
    void headerClickTogglesAndNotifies();
    void blockFrame_data();
    void blockFrame();
    void tablesFollowRows();
    void cellsSurviveRewritesAndColumnChanges();
    void bulkAppend();
    void compareKinds_data();
    void compareKinds();
};

void TestListCtrl::copy_data()
{
    QTest::addColumn<QPoint>("anchor"); // (column, row)
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<bool>("wholeRows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one cell") << QPoint(1, 2) << QPoint(1, 2) << false << "r2c1";
    // With the anchor at column 2, row 1 and the end at column 1, row 0, the copy still covers
    // rows 0-1 and columns 1-2, written from the top-left. Cells are joined by tabs and rows by
    // "\r\n", with nothing after the last row.
    QTest::newRow("block, any corner order")
        << QPoint(2, 1) << QPoint(1, 0) << false << "r0c1\tr0c2\r\nr1c1\tr1c2";
    // copy() empties columns 0 and 1 of row 3, so the copied text begins with two tabs.
    QTest::newRow("empty cells") << QPoint(0, 3) << QPoint(2, 3) << false << "\t\tr3c2";
    // The block covers column 1 only, but copying whole rows writes all three columns of rows 1
    // and 2.
    QTest::newRow("whole rows") << QPoint(1, 1) << QPoint(1, 2) << true
                                << "r1c0\tr1c1\tr1c2\r\nr2c0\tr2c1\tr2c2";
}

void TestListCtrl::copy()
{
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, end);
    QFETCH(bool, wholeRows);
    QFETCH(QString, expected);

    ListFixture f;
    f.list.SetItemText(3, 0, QString());
    f.list.SetItemText(3, 1, QString());
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    // The QPoint holds (column, row), so y() is the row to click.
    f.click(anchor.y(), anchor.x());
    f.click(end.y(), end.x(), Qt::LeftButton, Qt::ShiftModifier);
    // The block keeps the corners as clicked, anchor from the first click and end from the
    // shift-click, without ordering them.
    QCOMPARE(f.list.block().anchorRow, anchor.y());
    QCOMPARE(f.list.block().endColumn, end.x());

    if (wholeRows)
        f.list.OnCommand(ID_LIST_COPYROW);
    else
        QTest::keyClick(&f.list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

// With no block, copying leaves the clipboard alone. DeleteAllItems also clears an active block,
// setting anchorRow to -1, so copies made after it write nothing either.
void TestListCtrl::copyWithoutBlockDoesNothing()
{
    ListFixture f;
    f.list.OnCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    f.list.SetBlock(0, 0, 1, 1);
    QVERIFY(f.list.block().active);
    f.list.DeleteAllItems();
    QCOMPARE(f.list.block().anchorRow, -1);
    QVERIFY(!f.list.block().active);
    f.list.OnCopy();
    f.list.OnCopyRow();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestListCtrl::shiftClickWithoutBlockStartsOne()
{
    ListFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    f.click(2, 1, Qt::LeftButton, Qt::ShiftModifier);
    const auto& b = f.list.block();
    // A shift-click with no block active starts a one-cell block at the clicked cell instead of
    // extending from elsewhere.
    QCOMPARE(QList<int>({b.anchorRow, b.anchorColumn, b.endRow, b.endColumn}), QList<int>({2, 1, 2, 1}));
    // Clicking the same cell again starts a new block there.
    f.click(0, 0, Qt::LeftButton, Qt::ShiftModifier);
    f.click(0, 0);
    QCOMPARE(QList<int>({b.anchorRow, b.anchorColumn, b.endRow, b.endColumn}), QList<int>({0, 0, 0, 0}));
}

// The drag starts at row 1, column 0 and ends outside the cells. The block end is clamped to the
// last row (3) and the last column (2), so the copy gives rows 1 to 3 in full.
void TestListCtrl::dragClampsToLastCell()
{
    ListFixture f(4, 3);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    // Far right of the last column and below the last row.
    f.drag(1, 0, QPoint(390, 190));
    const auto& b = f.list.block();
    QCOMPARE(QList<int>({b.anchorRow, b.anchorColumn, b.endRow, b.endColumn}), QList<int>({1, 0, 3, 2}));
    f.list.OnCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("r1c0\tr1c1\tr1c2\r\nr2c0\tr2c1\tr2c2\r\nr3c0\tr3c1\tr3c2"));
}

// A drag with the mouse marks the cell block only; the selected rows stay the
// ones the operator clicked, so Delete offers just those, and the block shows
// in its own colour.
void TestListCtrl::dragMarksBlockNotRows()
{
    ListFixture f(6, 3);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QTest::mousePress(f.list.viewport(), Qt::LeftButton, Qt::NoModifier, f.at(1, 0));
    // Each move with the button held carries the block end down column 2, one row at a time, to
    // row 4.
    for (int row = 1; row <= 4; ++row)
        QTest::mouseMove(f.list.viewport(), f.at(row, 2));
    QTest::mouseRelease(f.list.viewport(), Qt::LeftButton, Qt::NoModifier, f.at(4, 2));
    const auto& b = f.list.block();
    QCOMPARE(QList<int>({b.anchorRow, b.anchorColumn, b.endRow, b.endColumn}), QList<int>({1, 0, 4, 2}));
    QCOMPARE(f.list.SelectedRows(), QList<int>({1}));
    const QImage shot = f.list.viewport()->grab().toImage();
    // The pixel 3 pixels into cell (3, 1) lies inside the block and clear of its frame, so it
    // shows the block colour, not the row selection colour.
    QCOMPARE(shot.pixelColor(f.list.cellRect(3, 1).topLeft() + QPoint(3, 3)).rgb(),
             QColor(CMFCListCtrlEx::BlockColor).rgb());
}

// Widths given in the classic font's pixels follow the list's font; a double-click
// on a divider fits the column to its texts; what the operator sets is announced,
// what the program sets is not.
void TestListCtrl::columnWidths()
{
    ListFixture f(3, 3);
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    const int charWidth = QFontMetrics(QApplication::font()).averageCharWidth();
    // The scaled width is max(60, (60 * charWidth + 3) / 6). For example, charWidth 7 gives 423 /
    // 6 = 70, while charWidth 5 gives 303 / 6 = 50, which the max raises to 60.
    QCOMPARE(f.list.ScaledWidth(60), std::max(60, (60 * charWidth + 3) / 6));
    const QFont old = QApplication::font();
    QFont large = old;
    large.setPointSizeF(old.pointSizeF() * 2);
    QApplication::setFont(large);
    QVERIFY(f.list.ScaledWidth(60) > 60);
    // The font is restored before the width checks below, which measure with the application font.
    QApplication::setFont(old);

    QSignalSpy set(&f.list, &CMFCListCtrlEx::columnWidthSet);
    // A width set by the program does not emit columnWidthSet.
    f.list.horizontalHeader()->resizeSection(1, 40);
    QCOMPARE(set.count(), 0);
    const QString wide = QStringLiteral("a rather long text to fit the column to");
    f.list.SetItemText(2, 1, wide);
    QHeaderView* header = f.list.horizontalHeader();
    // The divider is aimed at the last pixel of section 1, halfway down the header.
    const QPoint divider(header->sectionViewportPosition(1) + header->sectionSize(1) - 1,
                         header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    QVERIFY(f.list.columnWidth(1) >= QFontMetrics(QApplication::font()).horizontalAdvance(wide));
    QVERIFY(set.count() >= 1);
    // The signal carries (column, width), and its last emission must match the width the column
    // ended up with.
    QCOMPARE(set.last().at(0).toInt(), 1);
    QCOMPARE(set.last().at(1).toInt(), f.list.columnWidth(1));
}

// A right click inside the active block leaves it as it was. A right click outside it moves the
// block to a single cell at the clicked spot.
void TestListCtrl::rightClickKeepsOrMovesBlock()
{
    ListFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    f.list.SetBlock(0, 0, 1, 1);
    QTest::mousePress(f.list.viewport(), Qt::RightButton, Qt::NoModifier, f.at(1, 0));
    QTest::mouseRelease(f.list.viewport(), Qt::RightButton, Qt::NoModifier, f.at(1, 0));
    QCOMPARE(f.list.block().anchorRow, 0);
    QCOMPARE(f.list.block().endRow, 1);

    QTest::mousePress(f.list.viewport(), Qt::RightButton, Qt::NoModifier, f.at(3, 2));
    QTest::mouseRelease(f.list.viewport(), Qt::RightButton, Qt::NoModifier, f.at(3, 2));
    const auto& b = f.list.block();
    QCOMPARE(QList<int>({b.anchorRow, b.anchorColumn, b.endRow, b.endColumn}), QList<int>({3, 2, 3, 2}));
}

// Each menu entry is read as "text=data". Every cell gets the two copy entries, and a third entry
// appears only on the cell whose editor is a SingleLineEdit; the FixedCombo cell at (1, 2) gets
// none.
void TestListCtrl::contextMenu()
{
    ListFixture f;
    SEditCtrl editor;
    editor.row = 1;
    editor.column = 1;
    editor.kind = SEditCtrl::SingleLineEdit;
    f.list.AddEditor(editor);
    editor.column = 2;
    editor.kind = SEditCtrl::FixedCombo;
    f.list.AddEditor(editor);

    auto texts = [&f](int row, int column) {
        // CreateContextMenu hands the menu to the caller, and the unique_ptr deletes it after
        // reading.
        std::unique_ptr<QMenu> menu(f.list.CreateContextMenu(f.at(row, column)));
        QStringList result;
        if (menu) {
            for (const QAction* action : menu->actions())
                result << action->text() + QLatin1Char('=') + action->data().toString();
        }
        return result;
    };
    const QStringList copyItems{QStringLiteral("复制=1025"), QStringLiteral("复制整行=1026")};
    QCOMPARE(texts(0, 1), copyItems);
    QCOMPARE(texts(1, 1), copyItems + QStringList{QStringLiteral("粘贴=1027")});
    QCOMPARE(texts(1, 2), copyItems);
    // Below the last row there is no menu.
    QVERIFY(!f.list.CreateContextMenu(f.at(3, 0) + QPoint(0, 3 * CMFCListCtrlEx::RowHeight)));
}

// A cell text of 81 characters is cut to its first 79 for the tool tip, while short texts are
// shown whole. A point with no cell under it gives an empty tip.
void TestListCtrl::toolTipCutAt79()
{
    ListFixture f;
    const QString longText = QString(79, QLatin1Char('x')) + QStringLiteral("yz");
    f.list.SetItemText(2, 1, longText);
    QCOMPARE(f.list.ToolTipTextAt(f.at(2, 1)), QString(79, QLatin1Char('x')));
    QCOMPARE(f.list.ToolTipTextAt(f.at(0, 2)), QStringLiteral("r0c2"));
    QVERIFY(f.list.ToolTipTextAt(QPoint(395, 5)).isEmpty());
}

void TestListCtrl::sort_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QList<qint64>>("itemData");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");

    const QList<qint64> ids{1, 2, 3, 4, 5};
    // Kind 0 orders by UTF-16 code units: 'B' (0x42) < 'a' (0x61) < 'b' (0x62) < U+00E9 < the
    // emoji, whose first unit is the high surrogate 0xD83D.
    QTest::newRow("text, UTF-16 order") << 0 << QStringList{"b", "B", "a", "\u00e9", "\U0001F600"} << ids
                                        << QStringList{"B", "a", "b", "\u00e9", "\U0001F600"}
                                        << QStringList{"\U0001F600", "\u00e9", "b", "a", "B"};
    // The emoji's surrogate 0xD83D sorts before U+E000 and U+FF21 even though its code point is
    // higher, showing that code units, not code points, decide the order.
    QTest::newRow("text, surrogates before U+E000")
        << 0 << QStringList{"\uFF21", "\U0001F600", "\uE000", "\u3042", "x"} << ids
        << QStringList{"x", "\u3042", "\U0001F600", "\uE000", "\uFF21"}
        << QStringList{"\uFF21", "\uE000", "\U0001F600", "\u3042", "x"};
    // Integer cells read "abc" as 0 and " +7kg" as 7, with the leading blank and plus accepted and
    // trailing letters ignored. That gives -3 < 0 < 7 < 9 < 10.
    QTest::newRow("integer") << 1 << QStringList{"10", "9", "-3", "abc", " +7kg"} << ids
                             << QStringList{"-3", "abc", " +7kg", "9", "10"}
                             << QStringList{"10", "9", " +7kg", "abc", "-3"};
    // Real cells accept exponents and a missing leading zero: "1.25e1" is 12.5 and ".75" is 0.75.
    QTest::newRow("real") << 2 << QStringList{"1.5", "1.25e1", "-0.5", "2", ".75"} << ids
                          << QStringList{"-0.5", ".75", "1.5", "2", "1.25e1"}
                          << QStringList{"1.25e1", "2", "1.5", ".75", "-0.5"};
    // Text that is no date sorts before every date, and dates written with slashes and no seconds
    // are still read.
    QTest::newRow("date-time") << 3
                               << QStringList{"2024-03-05 12:30:00", "2024-03-05 09:00:00", "2023-12-31",
                                              "not a date", "2024/01/02 08:00"}
                               << ids
                               << QStringList{"not a date", "2023-12-31", "2024/01/02 08:00",
                                              "2024-03-05 09:00:00", "2024-03-05 12:30:00"}
                               << QStringList{"2024-03-05 12:30:00", "2024-03-05 09:00:00",
                                              "2024/01/02 08:00", "2023-12-31", "not a date"};
    // Kind 4 reverses text order, so ascending yields d, c, b, a2, a, with "a" after "a2" because
    // a prefix sorts first in plain text order.
    QTest::newRow("reversed text") << 4 << QStringList{"b", "c", "a", "d", "a2"} << ids
                                   << QStringList{"d", "c", "b", "a2", "a"}
                                   << QStringList{"a", "a2", "b", "c", "d"};
    // Every row with item data 0, as in the main window: the order stays.
    QTest::newRow("equal item data") << 1 << QStringList{"3", "1", "2", "5", "4"}
                                     << QList<qint64>{0, 0, 0, 0, 0} << QStringList{"3", "1", "2", "5", "4"}
                                     << QStringList{"3", "1", "2", "5", "4"};
    // The first two rows share item data: they stay in their order, and the
    // column's kind still counts for the others.
    QTest::newRow("first rows share item data")
        << 1 << QStringList{"9", "10", "-3", "abc", " +7kg"} << QList<qint64>{7, 7, 1, 2, 3}
        << QStringList{"-3", "abc", " +7kg", "9", "10"} << QStringList{"9", "10", " +7kg", "abc", "-3"};
}

// Column 0 holds each row's starting index and column 2 a countdown, and the header signal is
// emitted directly. Rows with equal item data compare as equal and keep their order, so in the
// last data row "9" stays before "10" in both directions, because both carry item data 7.
void TestListCtrl::sort()
{
    QFETCH(int, kind);
    QFETCH(QStringList, cells);
    QFETCH(QList<qint64>, itemData);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);

    ListFixture f(0, 3);
    for (int r = 0; r < cells.size(); ++r) {
        f.list.InsertItem(r, QString::number(r));
        f.list.SetItemText(r, 1, cells.at(r));
        f.list.SetItemText(r, 2, QString::number(cells.size() - r));
        f.list.SetItemData(r, itemData.at(r));
    }
    // Sorting another column first leaves a kind behind that must not stick.
    f.list.SetColumnType(2, 4);
    f.list.horizontalHeader()->sectionClicked(2);
    f.list.SetColumnType(1, kind);
    f.list.horizontalHeader()->sectionClicked(1);
    QCOMPARE(f.column(1), ascending);
    // Rows move whole, item data included.
    for (int r = 0; r < cells.size(); ++r)
        QCOMPARE(f.list.GetItemData(r), itemData.at(f.list.GetItemText(r, 0).toInt()));

    // A second click on the same column sorts it in descending order.
    f.list.horizontalHeader()->sectionClicked(1);
    QCOMPARE(f.column(1), descending);
}

// Each click on a section toggles its sort indicator and emits columnClicked with the section.
// After RemoveSortMark clears the indicator to section -1, the next click starts again at
// ascending instead of toggling.
void TestListCtrl::headerClickTogglesAndNotifies()
{
    ListFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QSignalSpy clicked(&f.list, &CMFCListCtrlEx::columnClicked);
    QHeaderView* header = f.list.horizontalHeader();
    const QPoint second(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(1).at(0).toInt(), 1);

    f.list.RemoveSortMark();
    QCOMPARE(header->sortIndicatorSection(), -1);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

// topEdgePixels is the thickness in black pixels of the frame's top edge, read in one pixel
// column. It is 2 below the header, 1 when the block's first row is the first visible row, and 0
// when scrolling hides that row.
void TestListCtrl::blockFrame_data()
{
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("scrolledRows");
    QTest::addColumn<int>("topEdgePixels");

    QTest::newRow("below the header") << 2 << 0 << 2;
    QTest::newRow("touching the header") << 0 << 0 << 1;
    QTest::newRow("cut by the header") << 0 << 1 << 0;
}

void TestListCtrl::blockFrame()
{
    QFETCH(int, topRow);
    QFETCH(int, scrolledRows);
    QFETCH(int, topEdgePixels);

    // Empty cells, so that only the frame is black.
    ListFixture f(0, 3);
    for (int r = 0; r < 30; ++r)
        f.list.InsertItem(r, QString());
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    f.list.verticalScrollBar()->setValue(scrolledRows);
    f.list.SetBlock(topRow, 0, topRow + 3, 1);

    const QImage image = f.list.viewport()->grab().toImage();
    // The block rectangle is the union of its first and last cells, and its y may be negative once
    // the first row is scrolled above the viewport.
    const QRect block = f.list.cellRect(topRow, 0) | f.list.cellRect(topRow + 3, 1);
    auto black = [&image](int x, int y) { return QColor(image.pixel(x, y)) == Qt::black; };
    const int middle = block.x() + 40; // inside column 0, off the grid lines
    int topPixels = 0;
    // Counting runs from the viewport top and stops 4 pixels above the block's bottom, so only the
    // top edge's pixels are counted.
    for (int y = 0; y < block.y() + block.height() - 4; ++y)
        topPixels += black(middle, y) ? 1 : 0;
    QCOMPARE(topPixels, topEdgePixels);
    // The sides run from the header (or the top edge) to the bottom edge.
    for (int y = std::max(block.y(), 0) + 2; y < block.y() + block.height() - 2; y += 5) {
        QVERIFY2(black(block.x(), y) || black(block.x() - 1, y), qPrintable(QString::number(y)));
        const int right = block.x() + block.width();
        QVERIFY2(black(right, y) || black(right - 1, y), qPrintable(QString::number(y)));
    }
    const int bottom = block.y() + block.height();
    QVERIFY(black(middle, bottom) || black(middle, bottom - 1));
    // Inside, the block's own colour.
    QCOMPARE(QColor(image.pixel(middle, bottom - 9)), QColor(CMFCListCtrlEx::BlockColor));
}

// rowsOf lists the coloured rows, then a -1 separator, then the editor rows, so one comparison
// checks both tables after each change.
void TestListCtrl::tablesFollowRows()
{
    ListFixture f(5);
    f.list.SetRowColors(1, Qt::red, Qt::yellow);
    f.list.SetRowColors(3, Qt::blue, Qt::green);
    auto* hosted = new QWidget(f.list.viewport());
    QPointer<QWidget> watch(hosted);
    SEditCtrl editor;
    editor.row = 2;
    editor.column = 1;
    editor.kind = SEditCtrl::HostedWindow;
    editor.hostedWindow = hosted;
    f.list.AddEditor(editor);
    editor.row = 4;
    editor.kind = SEditCtrl::SingleLineEdit;
    editor.hostedWindow = nullptr;
    f.list.AddEditor(editor);

    auto rowsOf = [&f] {
        QList<int> rows;
        for (const SColoredRow& entry : f.list.rowColors())
            rows << entry.row;
        rows << -1;
        for (const SEditCtrl& e : f.list.editors())
            rows << e.row;
        return rows;
    };
    f.list.InsertItem(2, QStringLiteral("new"));
    // Inserting at row 2 shifts every entry at row 2 or later down one: the colours 1 and 3 become
    // 1 and 4, and the editors 2 and 4 become 3 and 5.
    QCOMPARE(rowsOf(), QList<int>({1, 4, -1, 3, 5}));
    f.list.InsertItem(0, QStringLiteral("first"));
    QCOMPARE(rowsOf(), QList<int>({2, 5, -1, 4, 6}));

    // Deleting a row drops its entries (and destroys a hosted window).
    f.list.DeleteItem(4);
    // Deleting row 4 drops the hosted-window editor there, and the entries below move up: colour 5
    // becomes 4 and editor 6 becomes 5.
    QCOMPARE(rowsOf(), QList<int>({2, 4, -1, 5}));
    QVERIFY(watch.isNull());
    f.list.DeleteItem(2);
    QCOMPARE(rowsOf(), QList<int>({3, -1, 4}));
    // After the two inserts and two deletes the rows are first, r0, new, r3, r4, so row 3 still
    // holds the fixture's "r3c0".
    QCOMPARE(f.list.GetItemText(3, 0), QStringLiteral("r3c0"));

    f.list.DeleteAllItems();
    QVERIFY(f.list.rowColors().isEmpty());
    QVERIFY(f.list.editors().isEmpty());
}

void TestListCtrl::cellsSurviveRewritesAndColumnChanges()
{
    // 40 rounds over 300 rows of 340-character texts rewrite column 2 again and again, while
    // column 1 must keep its first value.
    ListFixture f(300, 3);
    // Enough rewrites to compact the text pool several times.
    for (int round = 0; round < 40; ++round) {
        for (int r = 0; r < 300; ++r)
            f.list.SetItemText(r, 2, QStringLiteral("round %1 row %2 ").arg(round).arg(r).repeated(20));
    }
    QCOMPARE(f.list.GetItemText(123, 2), QStringLiteral("round 39 row 123 ").repeated(20));
    QCOMPARE(f.list.GetItemText(123, 1), QStringLiteral("r123c1"));

    // Inserting column 1 shifts the existing texts one column right and leaves the new column
    // empty; deleting column 0 then shifts them back left.
    f.list.InsertColumn(1, QStringLiteral("inserted"), 50);
    QCOMPARE(f.list.GetHeaderItemCount(), 4);
    QCOMPARE(f.list.headerText(1), QStringLiteral("inserted"));
    QCOMPARE(f.list.GetItemText(7, 0), QStringLiteral("r7c0"));
    QVERIFY(f.list.GetItemText(7, 1).isEmpty());
    QCOMPARE(f.list.GetItemText(7, 2), QStringLiteral("r7c1"));
    f.list.DeleteColumn(0);
    QCOMPARE(f.list.GetItemText(7, 1), QStringLiteral("r7c1"));
    QVERIFY(f.list.SetColumnHeading(1, QStringLiteral("renamed")));
    QCOMPARE(f.list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("renamed"));
    // After those changes, column 1 is the fixture's old "h1" column, created at 80, so its width
    // is ScaledWidth(80) and followed its column through the shifts.
    QCOMPARE(f.list.columnWidth(1), f.list.ScaledWidth(80));
    // With three columns left, index 3 is out of range, so the heading change is refused.
    QVERIFY(!f.list.SetColumnHeading(3, QStringLiteral("none")));
    // Reads past the last column or row give empty text rather than failing.
    QVERIFY(f.list.GetItemText(7, 5).isEmpty());
    QVERIFY(f.list.GetItemText(400, 0).isEmpty());
}

// Rows appended between BeginBulk and EndBulk stay out of the model until EndBulk, which returns
// how many rows it added. BeginBulk(3) sets the field count, so a fourth field is dropped, and the
// invalid byte 0xff reads back as U+FFFD.
void TestListCtrl::bulkAppend()
{
    ListFixture f(1, 3);
    f.list.BeginBulk(3);
    const QByteArray invalid("ab\xff", 3);
    f.list.AppendRow(10, QList<QByteArrayView>{"x", invalid, "z", "dropped"});
    f.list.AppendRow(11, QStringList{QStringLiteral("中文"), QString(), QStringLiteral("c")});
    QCOMPARE(f.list.model()->rowCount(), 1);
    QCOMPARE(f.list.EndBulk(), 2);
    QCOMPARE(f.list.GetItemCount(), 3);
    QCOMPARE(f.list.GetItemText(1, 1), QStringLiteral("ab\uFFFD"));
    QCOMPARE(f.list.GetItemText(2, 0), QStringLiteral("中文"));
    QCOMPARE(f.list.GetItemData(2), 11);

    f.list.selectRow(2);
    f.list.selectionModel()->select(f.list.model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // SelectedRows returns rows in ascending order even though row 2 was selected first.
    QCOMPARE(f.list.SelectedRows(), QList<int>({0, 2}));

    // Rows encoded away from the list (as a worker does) read back as appended
    // ones: empty rows, trailing empty cells and rows after them included.
    f.list.BeginBulk(3);
    QByteArray runs;
    std::vector<quint32> ends;
    const QList<QList<QByteArrayView>> rows = {{"p", "", ""}, {"", "", ""}, {"", "中", "r"}};
    for (const auto& row : rows) {
        // encodeRow appends one row to runs, and ends records the running size after each row, so
        // row i spans from ends[i - 1] (or 0) to ends[i].
        CListModel::encodeRow(runs, row.data(), int(row.size()));
        ends.push_back(quint32(runs.size()));
    }
    const std::vector<qint64> ids = {20, 21, 22};
    // The runs, the end offsets and the item data go in as parallel arrays, with the row count
    // last.
    f.list.AppendEncodedRows(runs.constData(), ends.data(), ids.data(), 3);
    QCOMPARE(f.list.EndBulk(), 3);
    QCOMPARE(f.list.GetItemCount(), 6);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(f.list.GetItemData(3 + r), ids[size_t(r)]);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(f.list.GetItemText(3 + r, c), QString::fromUtf8(rows[r][c]));
    }
    QCOMPARE(f.list.GetItemText(1, 2), QString("z")); // the rows before are untouched
}

void TestListCtrl::compareKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("text equal") << 0 << "abc"
                                << "abc" << 0;
    QTest::newRow("text prefix") << 0 << "ab"
                                 << "abc" << -1;
    QTest::newRow("integer, no digits is 0") << 1 << "kg"
                                             << "0" << 0;
    // Twenty nines saturate to the largest qint64, 9223372036854775807, so both sides compare
    // equal.
    QTest::newRow("integer saturates") << 1 << "99999999999999999999"
                                       << "9223372036854775807" << 0;
    // "1e3" is read as 1000, which is greater than 999.9.
    QTest::newRow("real exponent") << 2 << "1e3"
                                   << "999.9" << 1;
    // Times 0.3 seconds apart compare equal, while the next row shows that 0.5 seconds apart no
    // longer do.
    QTest::newRow("date-time within half a second") << 3 << "2024-01-01 10:00:00.300"
                                                    << "2024-01-01 10:00:00" << 0;
    QTest::newRow("date-time half a second apart") << 3 << "2024-01-01 10:00:00.500"
                                                   << "2024-01-01 10:00:00" << 1;
    // Two texts that are neither dates compare as equal, and an unknown kind compares every pair
    // as equal.
    QTest::newRow("two non-dates") << 3 << "x"
                                   << "y" << 0;
    QTest::newRow("unknown kind") << 9 << "a"
                                  << "b" << 0;
}

void TestListCtrl::compareKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(CellCompare::compare(kind, a.toUtf8(), b.toUtf8()), expected);
    // Swapping the arguments must negate the result, so each row checks both directions and the
    // -1, 0, 1 range.
    QCOMPARE(CellCompare::compare(kind, b.toUtf8(), a.toUtf8()), -expected);
}

QTEST_MAIN(TestListCtrl)
#include "tst_listctrl.moc"
