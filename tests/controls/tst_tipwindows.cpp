// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ComboBoxMy.h"
#include "controls/RHTipWnd.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

// Tests for the pop-up tip window CRHTipWnd and for the hover tips that CComboBoxMy's drop-down
// list shows through CXTipListBox.
class TestTipWindows : public QObject
{
    Q_OBJECT

private slots:
    void secondTipIsDropped();
    void tipSitsAboveThePoint();
    void timeoutHidesTip();
    void zeroTimeoutKeepsTip();
    void needsTip_data();
    void needsTip();
    void wideItemShowsTip();
};

void TestTipWindows::secondTipIsDropped()
{
    CRHTipWnd tip;
    // A tip asked for while one is still shown is dropped. The second call's "Open fail" never
    // replaces the first text, and the first window stays visible.
    tip.ShowTip(QStringLiteral("Open successfully"), 800, 100, 100);
    tip.ShowTip(QStringLiteral("Open fail"), 800, 100, 100);
    QVERIFY(tip.isShown());
    QCOMPARE(tip.text(), QStringLiteral("Open successfully"));
    QVERIFY(tip.tipWindow()->isVisible());
}

void TestTipWindows::tipSitsAboveThePoint()
{
    CRHTipWnd tip;
    // A timeout of 0 keeps the tip up for the rest of this test. The point (200, 150) is where the
    // tip's bottom-left should land.
    tip.ShowTip(QStringLiteral("Open fail"), 0, 200, 150);
    const int textHeight = QFontMetrics(tip.tipWindow()->font()).height();
    // The window is raised by one line of its font, so that its bottom edge sits on the point.
    // With a 16-pixel font, for example, the tip's top-left is (200, 134).
    QCOMPARE(tip.tipWindow()->pos(), QPoint(200, 150 - textHeight));
    QVERIFY(tip.tipWindow()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestTipWindows::timeoutHidesTip()
{
    CRHTipWnd tip;
    // This tip expires after 50 ms. QTRY_VERIFY polls the event loop until the hide has happened.
    tip.ShowTip(QStringLiteral("first"), 50, 10, 10);
    QTRY_VERIFY(!tip.isShown());
    // Once the tip has hidden, tipWindow() returns null.
    QVERIFY(!tip.tipWindow());
    // Once hidden, the next tip shows.
    tip.ShowTip(QStringLiteral("second"), 50, 10, 10);
    QCOMPARE(tip.text(), QStringLiteral("second"));
    QVERIFY(tip.isShown());
}

void TestTipWindows::zeroTimeoutKeepsTip()
{
    CRHTipWnd tip;
    tip.ShowTip(QStringLiteral("stays"), 0, 10, 10);
    // This waits three times longer than the 50 ms timeout above. With a timeout of 0, nothing
    // hides the tip.
    QTest::qWait(150);
    QVERIFY(tip.isShown());
}

void TestTipWindows::needsTip_data()
{
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("itemWidth");
    QTest::addColumn<bool>("expected");
    QTest::newRow("narrow") << 40 << 100 << false;
    // needsTip is true only when the text is wider than the item less 3 pixels. For a 100-pixel
    // item, 97 gives no tip and 98 gives one.
    QTest::newRow("exactly width - 3") << 97 << 100 << false;
    QTest::newRow("one pixel more") << 98 << 100 << true;
    QTest::newRow("wider than the item") << 150 << 100 << true;
}

void TestTipWindows::needsTip()
{
    QFETCH(int, textWidth);
    QFETCH(int, itemWidth);
    QFETCH(bool, expected);
    QCOMPARE(CXTipListBox::needsTip(textWidth, itemWidth), expected);
}

void TestTipWindows::wideItemShowsTip()
{
    QWidget window;
    auto* combo = new CComboBoxMy(&window);
    combo->setGeometry(10, 10, 120, 24);
    // The drop-down widens to its items up to the screen's width: this one is
    // wider than any screen here.
    const QString wide = QStringLiteral("a parameter value far too long for the list ").repeated(8);
    combo->addItems({QStringLiteral("short"), wide});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    CXTipListBox& tips = combo->tipList();
    // The tip list follows the combo's own popup view, so hover events on that view drive it.
    QCOMPARE(tips.list(), view);
    QSignalSpy hover(&tips, &CXTipListBox::hoverChanged);

    // This sends a button-less mouse move straight to the viewport, the way a hover arrives,
    // without moving the real pointer.
    auto moveTo = [view](const QPoint& pos) {
        QMouseEvent move(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
    };
    const QRect shortRect = view->visualRect(view->model()->index(0, 0));
    const QRect wideRect = view->visualRect(view->model()->index(1, 0));

    moveTo(shortRect.center());
    QCOMPARE(tips.itemUnderPointer(), 0);
    QVERIFY(!tips.isTipShown());

    moveTo(wideRect.center());
    QCOMPARE(tips.itemUnderPointer(), 1);
    QVERIFY(tips.isTipShown());
    QCOMPARE(tips.tipText(), wide);
    // The tip covers the hovered item exactly. It is placed at the item's top-left corner in
    // global coordinates and drawn in the list's highlight colour.
    QCOMPARE(tips.tipWindow()->pos(), view->viewport()->mapToGlobal(wideRect.topLeft()));
    QCOMPARE(tips.tipWindow()->palette().color(QPalette::Window), view->palette().color(QPalette::Highlight));
    // One signal comes per item entered. The second carries shown = true and the index of the wide
    // item.
    QCOMPARE(hover.count(), 2);
    QCOMPARE(hover.at(1).at(0).toBool(), true);
    QCOMPARE(hover.at(1).at(1).toInt(), 1);

    // Leaving the list clears the item and hides the tip.
    moveTo(QPoint(-5, -5));
    QCOMPARE(tips.itemUnderPointer(), -1);
    QVERIFY(!tips.isTipShown());

    // Closing the drop-down hides it as well.
    moveTo(wideRect.center());
    QVERIFY(tips.isTipShown());
    combo->hidePopup();
    // This is polled, because the tip hides only after the popup has finished closing.
    QTRY_VERIFY(!tips.isTipShown());
}

QTEST_MAIN(TestTipWindows)
#include "tst_tipwindows.moc"
