// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ToolBarEx.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// Tests for CToolBarEx, which builds its buttons from a table of records filled by AddButton,
// rebuilds them on ApplyButtons and reports clicks through commandTriggered.
class TestToolBar : public QObject
{
    Q_OBJECT

private slots:
    void itemsFollowTheTable();
    void attachNeedsFourButtons();
    void dropDownCopyOutlivesCallersMenu();
    void dropDownButtonShowsItsCaptionAndOpens_data();
    void dropDownButtonShowsItsCaptionAndOpens();
    void tableHoldsFiftyButtons();
    void pressTakesFocus();
    void paintsItsFrame();
};

namespace {

// Adds three plain buttons and one drop-down button, in the order and with the command ids the
// tests below index by. Only the third caption can be changed.
void addFour(CToolBarEx& bar, const QString& third = QStringLiteral("All"))
{
    bar.AddButton(32771, SToolButton::Plain, 0, QStringLiteral("Connect"));
    bar.AddButton(32772, SToolButton::Plain, 1, QStringLiteral("Settings"));
    bar.AddButton(32774, SToolButton::Plain, 2, third);
    bar.AddButton(32781, SToolButton::DropDown, 4, QStringLiteral("Language"));
}

// Builds the caller's language menu, with command ids held in each action's data and English
// checked. It is handed out as a unique_ptr so a test can destroy it while the toolbar still uses
// its copy.
std::unique_ptr<QMenu> languageMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("简体中文"))->setData(32782);
    menu->addAction(QStringLiteral("繁体中文"))->setData(32783);
    QAction* english = menu->addAction(QStringLiteral("English"));
    english->setData(32784);
    english->setCheckable(true);
    english->setChecked(true); // the language in use
    return menu;
}

} // namespace

void TestToolBar::itemsFollowTheTable()
{
    CToolBarEx bar;
    // An empty third caption lets the test check that item 5 shows no text.
    addFour(bar, QString());
    bar.ApplyButtons();

    // Four buttons give nine items, because separators surround every button. Even indices are
    // separators and odd ones are buttons, so button k is item 2k+1.
    QCOMPARE(bar.itemCount(), 9);
    const QList<int> commands{0, 32771, 0, 32772, 0, 32774, 0, 32781, 0};
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(bar.itemKind(i), i % 2 ? CToolBarEx::ItemButton : CToolBarEx::ItemSeparator);
        QCOMPARE(bar.itemCommand(i), commands.at(i));
    }
    QCOMPARE(bar.itemWidget(0)->width(), CToolBarEx::SeparatorWidth);
    QCOMPARE(bar.itemText(1), QStringLiteral("Connect"));
    QVERIFY(bar.itemText(5).isEmpty());
    // 60 by 55 pixels is the size a button with a short caption gets.
    QCOMPARE(bar.itemWidget(1)->size(), QSize(60, 55));

    // Applying again rebuilds rather than appends.
    bar.ApplyButtons();
    QCOMPARE(bar.itemCount(), 9);

    QSignalSpy spy(&bar, &CToolBarEx::commandTriggered);
    // Item 3 is the second button, so its click reports command 32772.
    static_cast<QToolButton*>(bar.itemWidget(3))->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 32772);
}

void TestToolBar::attachNeedsFourButtons()
{
    CToolBarEx bar;
    bar.AddButton(1, SToolButton::Plain, 0, QStringLiteral("a"));
    bar.AddButton(2, SToolButton::Plain, 0, QStringLiteral("b"));
    bar.AddButton(3, SToolButton::DropDown, 0, QStringLiteral("c"));
    auto menu = languageMenu();
    // With only three buttons in the table, attaching fails. No record is left holding a menu.
    QVERIFY(!bar.AttachDropDownMenu(*menu));
    for (int i = 0; i < bar.recordCount(); ++i)
        QVERIFY(!bar.record(i).dropDownMenu);
}

void TestToolBar::dropDownCopyOutlivesCallersMenu()
{
    QWidget window;
    auto* bar = new CToolBarEx(&window);
    addFour(*bar);
    auto menu = languageMenu();
    // The toolbar keeps its own copy of the menu. Resetting the caller's menu right after must
    // leave the copy whole.
    QVERIFY(bar->AttachDropDownMenu(*menu));
    menu.reset();
    bar->ApplyButtons();
    window.resize(600, 200);
    window.show();

    // Record 6 belongs to the fourth button, the drop-down one, which appears as item 7.
    const QMenu* copy = bar->record(6).dropDownMenu.get();
    QVERIFY(copy);
    QCOMPARE(copy->actions().size(), 3);
    QCOMPARE(copy->actions().at(1)->text(), QStringLiteral("繁体中文"));

    // The menu opens under the button's left edge.
    bar->OnDropDown(32781);
    QTRY_VERIFY(copy->isVisible());
    QWidget* button = bar->itemWidget(7);
    // The menu's top-left is the button's bottom-left corner in global coordinates.
    QCOMPARE(copy->pos(), button->mapToGlobal(QPoint(0, button->height())));

    // The mark of the language in use came along.
    QVERIFY(copy->actions().at(2)->isChecked());
    QVERIFY(!copy->actions().at(0)->isChecked());

    QSignalSpy spy(bar, &CToolBarEx::commandTriggered);
    // Picking an entry emits commandTriggered with the id stored in that action's data, 32784 for
    // English.
    copy->actions().at(2)->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 32784);
}

// The drop-down button: its caption is never cut short, in any language, and
// a press on the button itself opens the menu as the arrow does.
void TestToolBar::dropDownButtonShowsItsCaptionAndOpens_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("English") << "Language";
    QTest::newRow("Simplified") << QString::fromUtf8("语言");
    QTest::newRow("long") << "Sprachen und Gebiete";
}
void TestToolBar::dropDownButtonShowsItsCaptionAndOpens()
{
    QFETCH(QString, caption);
    QWidget window;
    auto* bar = new CToolBarEx(&window);
    bar->AddButton(32771, SToolButton::Plain, 0, QStringLiteral("Connect"));
    bar->AddButton(32772, SToolButton::Plain, 1, QStringLiteral("Settings"));
    bar->AddButton(32774, SToolButton::Plain, 2, QStringLiteral("Records"));
    bar->AddButton(32781, SToolButton::DropDown, 4, caption);
    auto menu = languageMenu();
    QVERIFY(bar->AttachDropDownMenu(*menu));
    bar->ApplyButtons();
    window.resize(800, 200);
    window.show();
    auto* button = static_cast<QToolButton*>(bar->itemWidget(7));
    // Room for the whole caption beside the arrow.
    QVERIFY(button->width() >= button->fontMetrics().horizontalAdvance(caption) +
                                   button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator));
    QCOMPARE(button->height(), 55);
    QVERIFY(button->width() >= 60);
    QCOMPARE(bar->itemWidget(1)->size(), QSize(60, 55)); // short captions keep the size

    // The press lands at (10, 10), on the button's body rather than its arrow.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTRY_VERIFY(bar->record(6).dropDownMenu->isVisible());
    // Hiding the menu keeps it from staying open into the next data row.
    bar->record(6).dropDownMenu->hide();
}

void TestToolBar::tableHoldsFiftyButtons()
{
    CToolBarEx bar;
    // Sixty buttons are added, but the table has room for only fifty.
    for (int i = 0; i < 60; ++i)
        bar.AddButton(1000 + i, SToolButton::Plain, 0, QString::number(i));
    // Each button takes two records, so 50 buttons fill 100 of them. Record 98 is button 49,
    // command 1000 + 49 = 1049, so the last ten calls were not kept.
    QCOMPARE(bar.recordCount(), 100);
    QCOMPARE(bar.record(98).commandId, 1049);
    bar.ApplyButtons();
    // The 100 records plus one closing separator give 101 items.
    QCOMPARE(bar.itemCount(), 101);
}

void TestToolBar::pressTakesFocus()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new CToolBarEx;
    auto* edit = new QLineEdit;
    layout->addWidget(bar);
    layout->addWidget(edit);
    addFour(*bar);
    bar->ApplyButtons();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The line edit holds focus before the click. Pressing a button must move focus to the toolbar
    // itself.
    QTest::mouseClick(bar->itemWidget(1), Qt::LeftButton);
    QTRY_VERIFY(bar->hasFocus());
}

void TestToolBar::paintsItsFrame()
{
    CToolBarEx bar;
    addFour(bar);
    bar.ApplyButtons();
    // With the width fixed at 500, the height comes from sizeHint; the test expects 61 pixels.
    bar.resize(500, bar.sizeHint().height());
    const QImage image = bar.grab().toImage();
    const int h = image.height();
    QCOMPARE(h, 61);
    // The frame is checked at the left edge, the middle and the right edge.
    for (const int x : {0, 250, 499}) {
        // Row 0 is the background colour, row 2 a dark line, row 3 white, and the last row the
        // same dark line.
        QCOMPARE(QColor(image.pixel(x, 0)), QColor(243, 243, 250));
        QCOMPARE(QColor(image.pixel(x, 2)), QColor(172, 168, 153));
        QCOMPARE(QColor(image.pixel(x, 3)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(x, h - 1)), QColor(172, 168, 153));
    }
    // Right of the last button.
    QCOMPARE(QColor(image.pixel(490, h / 2)), QColor(243, 243, 250));
}

QTEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
