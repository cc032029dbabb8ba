// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/AnchorLayout.h"

#include <QTest>

// Each test builds its own parent and child widgets and its own CAnchorLayout, so no layout state
// carries over from one test to the next.
class TestAnchorLayout : public QObject
{
    Q_OBJECT

private slots:
    void resize_data();
    void resize();
    void destroyedChildIsSkipped();
    void resizeWithoutParentFails();
};

void TestAnchorLayout::resize_data()
{
    QTest::addColumn<int>("xMove");
    QTest::addColumn<int>("yMove");
    QTest::addColumn<int>("xSize");
    QTest::addColumn<int>("ySize");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("expected");

    // The parent starts at 400 x 300; the child at (10, 20) with 100 x 50.
    QTest::newRow("grows with width") << 0 << 0 << 100 << 0 << QSize(550, 300) << QRect(10, 20, 250, 50);
    QTest::newRow("follows both") << 0 << 0 << 100 << 100 << QSize(450, 380) << QRect(10, 20, 150, 130);
    QTest::newRow("shrinks") << 50 << 50 << 100 << 100 << QSize(340, 260) << QRect(-20, 0, 40, 10);
    QTest::newRow("shrinks to nothing") << 0 << 0 << 100 << 0 << QSize(300, 300) << QRect(10, 20, 0, 50);
    QTest::newRow("33 % of +100") << 33 << 0 << 16 << 0 << QSize(500, 300) << QRect(43, 20, 116, 50);
    QTest::newRow("33 % of -50") << 33 << 0 << 16 << 0 << QSize(350, 300) << QRect(-6, 20, 92, 50);
    QTest::newRow("unchanged size") << 33 << 0 << 16 << 100 << QSize(400, 300) << QRect(10, 20, 100, 50);
}

// The child's x and y move by xMove and yMove percent of the change in client size, and its width
// and height grow by xSize and ySize percent of it; the expected values match truncation toward
// zero. For example, in "33 % of -50" the width changes by -50, so x = 10 + 33 * -50 / 100 = 10 -
// 16 = -6 and the width is 100 + 16 * -50 / 100 = 92.
void TestAnchorLayout::resize()
{
    QFETCH(int, xMove);
    QFETCH(int, yMove);
    QFETCH(int, xSize);
    QFETCH(int, ySize);
    QFETCH(QSize, client);
    QFETCH(QRect, expected);

    QWidget parent;
    parent.resize(400, 300);
    auto* child = new QWidget(&parent);
    child->setGeometry(10, 20, 100, 50);

    CAnchorLayout layout;
    // Init must come before AddControl, since the entries are recorded against the parent that
    // Init was given.
    QVERIFY(layout.Init(&parent));
    layout.AddControl(child, xMove, yMove, xSize, ySize);
    parent.resize(client);
    QVERIFY(layout.Resize(client.width(), client.height()));
    QCOMPARE(child->geometry(), expected);

    // A second resize starts again from the recorded state.
    QVERIFY(layout.Resize(400, 300));
    // Back at 400 x 300 the change is zero in both directions, so every percentage adds nothing
    // and the starting rectangle comes back exactly.
    QCOMPARE(child->geometry(), QRect(10, 20, 100, 50));
}

// The second entry has xMove 100, so a parent 100 pixels wider moves it to x = 100 with its width
// kept. The deleted first child must neither stop that pass nor make Resize report failure.
void TestAnchorLayout::destroyedChildIsSkipped()
{
    QWidget parent;
    parent.resize(400, 300);
    auto* first = new QWidget(&parent);
    first->setGeometry(0, 0, 100, 20);
    auto* second = new QWidget(&parent);
    second->setGeometry(0, 30, 100, 20);

    CAnchorLayout layout;
    QVERIFY(layout.Init(&parent));
    layout.AddControl(first, 0, 0, 100, 0);
    layout.AddControl(second, 100, 0, 0, 0);
    delete first;
    QVERIFY(layout.Resize(500, 300));
    QCOMPARE(second->geometry(), QRect(100, 30, 100, 20));

    // Init again forgets the entries.
    QVERIFY(layout.Init(&parent));
    QCOMPARE(layout.count(), 0);
}

// Resize fails before any Init, and Init refuses a null parent. Resize fails again once the parent
// that Init was given has been deleted; the child goes with it as a Qt child.
void TestAnchorLayout::resizeWithoutParentFails()
{
    CAnchorLayout layout;
    QVERIFY(!layout.Resize(100, 100));
    QVERIFY(!layout.Init(nullptr));

    auto* parent = new QWidget;
    parent->resize(200, 100);
    auto* child = new QWidget(parent);
    child->setGeometry(0, 0, 50, 50);
    QVERIFY(layout.Init(parent));
    layout.AddControl(child, 0, 0, 100, 100);
    delete parent;
    QVERIFY(!layout.Resize(300, 200));
}

QTEST_MAIN(TestAnchorLayout)
#include "tst_anchorlayout.moc"
