// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TarelogSetDlg.h"

#include <QCheckBox>
#include <QSpinBox>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTranslator>

namespace {
// A layout with every field away from its default.
SLineLayout customLayout()
{
    // Every field differs from the defaults: two lines skipped, nine data lines, types alternating
    // from 1, a name in each slot, a learned label in slot 0 and three user names.
    SLineLayout layout;
    layout.skipLines = 2;
    layout.dataLines = 9;
    layout.lineType = {1, 0, 1, 0, 1, 0, 1, 0, 1};
    for (int slot = 0; slot < kSlotCount; ++slot)
        layout.lineName[slot] = QStringLiteral("name %1").arg(slot);
    layout.lineNameAuto[0] = QStringLiteral("learned");
    layout.userName = {QStringLiteral("Operator"), QStringLiteral("Batch"), QStringLiteral("Lot")};
    return layout;
}

// Compares six fields one by one. A field of SLineLayout not named here is not compared.
bool sameLayout(const SLineLayout& a, const SLineLayout& b)
{
    return a.skipLines == b.skipLines && a.dataLines == b.dataLines && a.lineType == b.lineType &&
           a.lineName == b.lineName && a.lineNameAuto == b.lineNameAuto && a.userName == b.userName;
}

// Picks an item of a combo box the way the operator does: through its drop-down.
void chooseItem(QComboBox* box, int index)
{
    // setCurrentIndex alone does not emit activated, and modePresets shows that the mode list
    // applies a preset only on activated.
    box->setCurrentIndex(index);
    emit box->activated(index);
}
} // namespace

class TestTarelogSetDlg : public QObject
{
    Q_OBJECT

private slots:
    // The slots are defined below the class. The test runner calls each one, with its _data slot
    // supplying the rows first.
    void showsTheDefaultLayout();
    void showsALoadedLayout();
    void modePresets_data();
    void modePresets();
    void modeThenCancelChangesNothing_data();
    void modeThenCancelChangesNothing();
    void restoreDefaultsThenOk();
    void typedNameReachesItsSlot();
    void outOfRangeValuesShowNoSelection();
    void hintsAreRed();
    void captureModeAndStableRule();
    void nothingIsCut_data();
    void nothingIsCut();

private:
    // Aborts the run with qFatal when a named control is missing, so no check dereferences a null
    // pointer.
    template<typename T>
    static T* child(const QDialog& dlg, const QString& name)
    {
        T* w = dlg.findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
};

void TestTarelogSetDlg::showsTheDefaultLayout()
{
    SLineLayout layout;
    CTarelogSetDlg dlg(layout);
    // No mode is selected among the three modes, because the mode list only applies presets and
    // does not reflect the layout.
    QCOMPARE(child<QComboBox>(dlg, "modeList")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(dlg, "modeList")->count(), 3);
    QCOMPARE(child<QComboBox>(dlg, "skipList")->currentText(), QString("0"));
    // The default shows five data lines, and the list offers ten choices.
    QCOMPARE(child<QComboBox>(dlg, "dataLineList")->currentText(), QString("5"));
    QCOMPARE(child<QComboBox>(dlg, "dataLineList")->count(), 10);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        QVERIFY(child<QLineEdit>(dlg, QString("name%1").arg(slot))->text().isEmpty());
        auto* type = child<QComboBox>(dlg, QString("type%1").arg(slot));
        // Slots 0 and 1 show the text type and the rest the number type. With no translation
        // loaded, the boxes show their untranslated captions.
        QCOMPARE(type->currentText(), slot < 2 ? QString("文字") : QString("数字"));
    }
    for (int k = 0; k < kUserParamCount; ++k)
        QVERIFY(child<QLineEdit>(dlg, QString("param%1").arg(k))->text().isEmpty());
}

void TestTarelogSetDlg::showsALoadedLayout()
{
    SLineLayout layout = customLayout();
    const SLineLayout before = layout;
    CTarelogSetDlg dlg(layout);
    // The skip list's index equals the number of lines skipped, 2 here.
    QCOMPARE(child<QComboBox>(dlg, "skipList")->currentIndex(), 2);
    QCOMPARE(child<QComboBox>(dlg, "dataLineList")->currentText(), QString("9"));
    for (int slot = 0; slot < kSlotCount; ++slot) {
        QCOMPARE(child<QLineEdit>(dlg, QString("name%1").arg(slot))->text(), layout.lineName[slot]);
        // Each type box's index is the slot's stored type value.
        QCOMPARE(child<QComboBox>(dlg, QString("type%1").arg(slot))->currentIndex(), layout.lineType[slot]);
    }
    QCOMPARE(child<QLineEdit>(dlg, "param1")->text(), QString("Batch"));

    // OK without a change gives the same layout back.
    QTest::mouseClick(child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(sameLayout(layout, before));
}

void TestTarelogSetDlg::modePresets_data()
{
    // textSlots is how many leading slots the preset makes text. Every slot after them is a number
    // slot.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dataLines");
    QTest::addColumn<int>("textSlots");

    QTest::newRow("Weighing&Time") << 0 << 5 << 2;
    QTest::newRow("Counting&Time") << 1 << 5 << 2;
    QTest::newRow("Counting&Sku&Time") << 2 << 7 << 4;
}

void TestTarelogSetDlg::modePresets()
{
    QFETCH(int, mode);
    QFETCH(int, dataLines);
    QFETCH(int, textSlots);

    SLineLayout layout = customLayout();
    CTarelogSetDlg dlg(layout);
    // A selection that was not accepted applies nothing.
    child<QComboBox>(dlg, "modeList")->setCurrentIndex(mode);
    // The name typed into slot 0 is still shown, because no preset has been applied yet.
    QCOMPARE(child<QLineEdit>(dlg, "name0")->text(), QString("name 0"));
    chooseItem(child<QComboBox>(dlg, "modeList"), mode);

    // The preset sets skip to 0 and the mode's line count, types the first textSlots slots as text
    // and clears every name.
    QCOMPARE(child<QComboBox>(dlg, "skipList")->currentText(), QString("0"));
    QCOMPARE(child<QComboBox>(dlg, "dataLineList")->currentText(), QString::number(dataLines));
    for (int slot = 0; slot < kSlotCount; ++slot) {
        QCOMPARE(child<QComboBox>(dlg, QString("type%1").arg(slot))->currentIndex(),
                 slot < textSlots ? 0 : 1);
        QVERIFY(child<QLineEdit>(dlg, QString("name%1").arg(slot))->text().isEmpty());
    }
    // User parameters are not part of a preset, so the operator's entries stay.
    QCOMPARE(child<QLineEdit>(dlg, "param0")->text(), QString("Operator"));
    QCOMPARE(child<QLineEdit>(dlg, "param2")->text(), QString("Lot"));

    QTest::mouseClick(child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    QCOMPARE(layout.skipLines, 0);
    QCOMPARE(layout.dataLines, dataLines);
    QCOMPARE(layout.lineName[0], QString());
    // The two type checks sit on the boundary between text and number slots. For mode 2, slot 3 is
    // text and slot 4 is a number.
    QCOMPARE(layout.lineType[textSlots - 1], 0);
    QCOMPARE(layout.lineType[textSlots], 1);
    QCOMPARE(layout.userName[1], QString("Batch"));
}

void TestTarelogSetDlg::modeThenCancelChangesNothing_data()
{
    // how selects the way the dialog is closed: 0 clicks Cancel, 1 presses Escape, 2 calls
    // close().
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
}

void TestTarelogSetDlg::modeThenCancelChangesNothing()
{
    QFETCH(int, how);

    SLineLayout layout = customLayout();
    const SLineLayout before = layout;
    CTarelogSetDlg dlg(layout);
    // The dialog is shown so that Escape and close() act on a visible window.
    dlg.show();
    chooseItem(child<QComboBox>(dlg, "modeList"), 2);
    child<QLineEdit>(dlg, "param0")->setText("changed");
    // The spy is made after the changes and must see exactly one rejected signal, whichever way
    // the dialog is closed.
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    if (how == 0)
        QTest::mouseClick(child<QPushButton>(dlg, "cancelButton"), Qt::LeftButton);
    else if (how == 1)
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        dlg.close();
    QCOMPARE(rejected.count(), 1);
    // Neither the preset nor the typed parameter reaches the layout without OK.
    QVERIFY(sameLayout(layout, before));
}

// How readings are taken: the stable rule's fields show only for stable-load
// mode, the window grows to hold them, and OK hands back what was typed.
void TestTarelogSetDlg::captureModeAndStableRule()
{
    SLineLayout layout;
    CTarelogSetDlg dlg(layout);
    dlg.show();
    QWidget* group = child<QWidget>(dlg, "stableGroup");
    QVERIFY(!group->isVisible());
    // The height with the stable group hidden, compared against both when the group shows and
    // after it hides again.
    const int heightEach = dlg.height();

    SCaptureSetting capture;
    capture.mode = SCaptureSetting::StableLoad;
    capture.stable.stableMarker = QStringLiteral("ST");
    dlg.setCapture(capture);
    QVERIFY(group->isVisible());
    // The window itself grows, and the group lies wholly inside it instead of spilling past the
    // edge.
    QVERIFY(dlg.height() > heightEach);
    QVERIFY(dlg.rect().contains(group->geometry()));
    QCOMPARE(child<QLineEdit>(dlg, "stableMarker")->text(), QStringLiteral("ST"));

    child<QSpinBox>(dlg, "stableCount")->setValue(5);
    QLineEdit* band = child<QLineEdit>(dlg, "stableBand");
    band->selectAll();
    // The band is typed with a comma and must come back as 0.02.
    QTest::keyClicks(band, "0,02");
    QLineEdit* minLoad = child<QLineEdit>(dlg, "minLoad");
    minLoad->selectAll();
    // The field is selected first, so the typed text replaces it. Only "0.5" remains, because the
    // letter is refused.
    QTest::keyClicks(minLoad, "x0.5"); // the letter is refused as typed
    // The unstable marker is typed without selecting first, so the field's default text is
    // expected to be empty.
    QTest::keyClicks(child<QLineEdit>(dlg, "unstableMarker"), "US");
    child<QCheckBox>(dlg, "recaptureOnChange")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // The expected setting starts from the one handed in, so any field the dialog should leave
    // alone must come back unchanged.
    SCaptureSetting expected = capture;
    expected.stable.count = 5;
    expected.stable.band = 0.02;
    expected.stable.minLoad = 0.5;
    expected.stable.unstableMarker = QStringLiteral("US");
    expected.stable.recaptureOnChange = true;
    // Band and minLoad are compared separately, so a wrong number shows its value before the
    // whole-struct comparison fails.
    QCOMPARE(dlg.capture().stable.band, expected.stable.band);
    QCOMPARE(dlg.capture().stable.minLoad, expected.stable.minLoad);
    QVERIFY(dlg.capture() == expected);

    // Back to each printout: the fields go, the window shrinks again.
    CTarelogSetDlg again(layout);
    again.show();
    again.setCapture(expected);
    chooseItem(child<QComboBox>(again, "captureMode"), 0);
    QVERIFY(!child<QWidget>(again, "stableGroup")->isVisible());
    // The height must return exactly to the one measured in each-printout mode, not merely shrink.
    QCOMPARE(again.height(), heightEach);
    QTest::mouseClick(child<QPushButton>(again, "okButton"), Qt::LeftButton);
    QCOMPARE(again.capture().mode, int(SCaptureSetting::EachPrintout));
    QCOMPARE(again.capture().stable.count, 5); // the rule is kept for next time
}

void TestTarelogSetDlg::restoreDefaultsThenOk()
{
    SLineLayout layout = customLayout();
    CTarelogSetDlg dlg(layout);
    chooseItem(child<QComboBox>(dlg, "modeList"), 2);
    QTest::mouseClick(child<QPushButton>(dlg, "restoreDefaults"), Qt::LeftButton);
    // The mode list keeps what was picked.
    QCOMPARE(child<QComboBox>(dlg, "modeList")->currentIndex(), 2);
    QTest::mouseClick(child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    SLineLayout expected; // the defaults; the learned labels are not the dialog's
    // The expected layout is the defaults with the learned labels copied over, since restoring the
    // defaults leaves those untouched.
    expected.lineNameAuto = layout.lineNameAuto;
    QVERIFY(sameLayout(layout, expected));
    QCOMPARE(layout.lineNameAuto[0], QString("learned"));
}

void TestTarelogSetDlg::typedNameReachesItsSlot()
{
    SLineLayout layout;
    CTarelogSetDlg dlg(layout);
    dlg.show();
    QTest::keyClicks(child<QLineEdit>(dlg, "name4"), "Tare");
    QTest::keyClicks(child<QLineEdit>(dlg, "param2"), "Shift");
    QTest::mouseClick(child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    QCOMPARE(layout.lineName[4], QString("Tare"));
    // caption(4) returns the typed name when one is set.
    QCOMPARE(layout.caption(4), QString("Tare"));
    QCOMPARE(layout.userName[2], QString("Shift"));
    // Only slot 4 gets a name, so a typed name lands in its own slot and no other.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot != 4)
            QVERIFY(layout.lineName[slot].isEmpty());
    }
}

void TestTarelogSetDlg::outOfRangeValuesShowNoSelection()
{
    SLineLayout layout;
    // Values outside every list: skip 12, zero data lines, and types 5 and -1.
    layout.skipLines = 12;
    layout.dataLines = 0;
    layout.lineType[3] = 5;
    layout.lineType[5] = -1;
    CTarelogSetDlg dlg(layout);
    QCOMPARE(child<QComboBox>(dlg, "skipList")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(dlg, "dataLineList")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(dlg, "type3")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(dlg, "type5")->currentIndex(), -1);
    // The neighbouring slot keeps its valid default, so only the bad entries lose their selection.
    QCOMPARE(child<QComboBox>(dlg, "type4")->currentIndex(), 1);

    QTest::mouseClick(child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
    // OK writes -1 for the unselected skip and type boxes. dataLines comes back as the 0 it was
    // given, not -1.
    QCOMPARE(layout.skipLines, -1);
    QCOMPARE(layout.dataLines, 0);
    QCOMPARE(layout.lineType[3], -1);
    QCOMPARE(layout.lineType[5], -1);
    QCOMPARE(layout.lineType[4], 1);
}

void TestTarelogSetDlg::hintsAreRed()
{
    SLineLayout layout;
    CTarelogSetDlg dlg(layout);
    int red = 0;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        // A label counts only if its WindowText colour is exactly pure red.
        if (label->palette().color(QPalette::WindowText) == QColor(255, 0, 0))
            ++red;
    }
    // Exactly two labels of the dialog are red.
    QCOMPARE(red, 2);
}

void TestTarelogSetDlg::nothingIsCut_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("percent"); // the interface font's size, as a display scaled by this
    // Six rows: each of three languages at 100 and 200 percent.
    for (const char* language : {"en", "zh_CN", "zh_TW"}) {
        for (int percent : {100, 200})
            QTest::addRow("%s %d%%", language, percent) << QString(language) << percent;
    }
}

// Every text of the window in full, in each language, at the usual font size and
// twice it, in both capture modes: labels, buttons and boxes hold their texts,
// wrapped hints their lines, everything lies inside the window and the window's
// own controls do not cover one another.
void TestTarelogSetDlg::nothingIsCut()
{
    QFETCH(QString, language);
    QFETCH(int, percent);
    QTranslator translator;
    QVERIFY(translator.load(":/i18n/tarelog_" + language));
    // The translator is installed before the dialog is built, so the dialog is built with that
    // language's texts.
    QCoreApplication::installTranslator(&translator);
    const QFont usual = QApplication::font();
    QFont font = usual;
    // The point size is scaled. For example, 9 pt at 200 percent becomes 18 pt.
    font.setPointSizeF(usual.pointSizeF() * percent / 100);
    QApplication::setFont(font);
    // Restores the language and the font even when a check returns early, so later rows start from
    // the usual settings.
    auto restore = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&translator);
        QApplication::setFont(usual);
    });

    SLineLayout layout;
    CTarelogSetDlg dlg(layout);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* mode = child<QComboBox>(dlg, "captureMode");
    for (int index = 0; index < mode->count(); ++index) {
        // The index is set without emitting activated, and the stable group is still expected to
        // follow it. This row's checks then run in both modes.
        mode->setCurrentIndex(index);
        QTRY_COMPARE(child<QWidget>(dlg, "stableGroup")->isVisible(), index == 1);
        // The layouts the change asked for have run.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const auto where = [&](const QWidget* w, const QString& text) {
            return qPrintable(QString("%1 \"%2\" (mode %3)").arg(w->objectName(), text).arg(index));
        };
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            // Hidden widgets and separate windows, such as popups, are skipped.
            if (!w->isVisible() || w->isWindow())
                continue;
            const QFontMetrics metrics(w->font());
            // Only the dialog's direct children are tested against its rect, because their
            // geometry is in the dialog's coordinates.
            if (w->parentWidget() == &dlg)
                QVERIFY2(dlg.rect().contains(w->geometry()), where(w, QString()));
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (label->wordWrap()) {
                    // A wrapped label must be at least as tall as its text needs at its current
                    // width.
                    QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                             where(w, label->text()));
                    continue;
                }
                // The '&' mnemonic markers are removed before measuring, because they are not
                // drawn.
                const QStringList lines = QString(label->text()).remove('&').split('\n');
                for (const QString& line : lines)
                    QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                             where(w, line));
                // One pixel of slack allows for rounding in the label's contents height.
                QVERIFY2(lines.size() * metrics.lineSpacing() <= label->contentsRect().height() + 1,
                         where(w, label->text()));
            } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
                // A check box must be at least as wide as its size hint, which covers the box and
                // the caption.
                QVERIFY2(check->sizeHint().width() <= check->width(), where(w, check->text()));
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                // The caption with a few pixels each side (or what the style asks for, if less).
                const QString text = QString(button->text()).remove('&');
                // For example, a caption 60 px wide needs 68 px, unless the style's size hint asks
                // for less.
                const int needed = std::min(button->sizeHint().width(), metrics.horizontalAdvance(text) + 8);
                QVERIFY2(needed <= button->width(), where(w, text));
            } else if (auto* box = qobject_cast<QComboBox*>(w)) {
                // The edit field's rect comes from the style, so the frame and arrow are excluded
                // from the room each item text must fit.
                QStyleOptionComboBox option;
                option.initFrom(box);
                option.editable = box->isEditable();
                const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                 QStyle::SC_ComboBoxEditField, box);
                for (int item = 0; item < box->count(); ++item)
                    QVERIFY2(metrics.horizontalAdvance(box->itemText(item)) <= field.width(),
                             where(w, box->itemText(item)));
            }
        }
        // The window's own controls (not its lines) each have a place of their own.
        QList<QWidget*> placed;
        // Only the window's direct children are compared, and separator lines are left out, so
        // only the controls themselves must not overlap.
        for (QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const auto* frame = qobject_cast<QFrame*>(w);
            const bool line =
                frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
            if (w->isVisible() && !line)
                placed << w;
        }
        // Each pair of placed controls is compared once, and any overlap names both controls and
        // the mode.
        for (qsizetype a = 0; a < placed.size(); ++a) {
            for (qsizetype b = a + 1; b < placed.size(); ++b)
                QVERIFY2(!placed[a]->geometry().intersects(placed[b]->geometry()),
                         qPrintable(QString("%1 and %2 (mode %3)")
                                        .arg(placed[a]->objectName(), placed[b]->objectName())
                                        .arg(index)));
        }
    }
}

QTEST_MAIN(TestTarelogSetDlg)
#include "tst_tarelogsetdlg.moc"
