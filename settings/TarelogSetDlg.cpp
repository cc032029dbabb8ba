// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarelogSetDlg.h"

#include "controls/DialogUnits.h"
#include "settings/PrintoutPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace {
// The window's area in dialog units (wider when the top row needs it), and the
// border kept around it.
constexpr int kWidth = 303;
// The template's height in dialog units; the capture row below it starts one gap under this area's
// bottom edge (area.bottom() + 1 + gap).
constexpr int kHeight = 204;
// Used twice: place() adds it to every template coordinate, and it is also the right and bottom
// border added to the window's final size.
constexpr int kMargin = 7;
// The printout pane, right of the settings.
constexpr int kPaneGap = 10;
// A floor in dialog units; the pane widens to its own minimumSizeHint() when that is larger.
constexpr int kPaneWidth = 280;

// The height of every field, list and button of the template, in dialog units.
constexpr int kFieldHeight = 14;
// The height of one line of label text; hints that wrap take two of these.
constexpr int kTextHeight = 8;
// Below the buttons: the stable rule's fields take at least this much.
constexpr int kStableGroupHeight = 62;

// The slots sit in three rows of three, numbered left to right, then top to bottom.
constexpr std::array<int, 3> kSlotRowY{36, 67, 99};
// Column x positions, picked by slot % 3, with the row picked by slot / 3. Slot 5, for example, is
// row 1 (y 67), column 2: name at x 203, type list at x 263.
constexpr std::array<int, 3> kSlotNameX{0, 102, 203};
constexpr std::array<int, 3> kSlotTypeX{59, 161, 263};
// The x of each operator parameter's label and field, indexed by parameter.
constexpr std::array<int, kUserParamCount> kParamX{1, 101, 206};

// Indexed by slot. QT_TRANSLATE_NOOP only marks the text for translation; tr() translates it where
// the label is made.
const char* const kSlotLabels[kSlotCount] = {
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 1"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 2"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 3"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 4"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 5"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 6"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 7"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 8"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "The name of line 9"),
};

// Indexed by parameter, and translated by tr() in the same way.
const char* const kParamLabels[kUserParamCount] = {
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "Custom parameter 1"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "Custom parameter 2"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "Custom parameter 3"),
};

// The type lists read the same in every language; index 0 is Text, 1 is Number.
const char* const kTypeItems[2] = {
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "文字"),
    QT_TRANSLATE_NOOP("CTarelogSetDlg", "数字"),
};

// Printout presets of the mode list: slots below textSlots are text, the rest numbers.
struct SModePreset
{
    // Source text of the mode list item, passed through tr() when the item is added.
    const char* name;
    // Becomes the skip list's index.
    int skipLines;
    // A line count, so the data-line list gets index dataLines - 1.
    int dataLines;
    // Slots 0..textSlots-1 get the text type and the rest get the number type.
    int textSlots;
};
// Items are added to the mode list in this order, so the list index selects the preset. The third
// preset, for example, selects skip index 0 and data index 6 (7 lines), sets slots 0 to 3 to text
// and slots 4 to 8 to number.
const SModePreset kModePresets[CTarelogSetDlg::kModeCount] = {
    {QT_TRANSLATE_NOOP("CTarelogSetDlg", "Weighing&Time"), 0, 5, 2},
    {QT_TRANSLATE_NOOP("CTarelogSetDlg", "Counting&Time"), 0, 5, 2},
    {QT_TRANSLATE_NOOP("CTarelogSetDlg", "Counting&Sku&Time"), 0, 7, 4},
};

// An index outside the list's items becomes -1, so the list shows no selection instead of a wrong
// item; choices() then reads back -1 for it.
void selectIfPresent(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// A sunken horizontal rule with no geometry yet; each caller places it.
QFrame* etchedLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

// A default SScaleEncoding only feeds the pane. m_encoding stays null, so OK writes no encoding.
// The controls must exist before OnInitDialog fills them from the layout.
CTarelogSetDlg::CTarelogSetDlg(SLineLayout& layout, QWidget* parent)
    : QDialog(parent)
    , m_layout(layout)
{
    const SScaleEncoding encoding;
    createControls(encoding.stored, encoding.automatic, nullptr);
    OnInitDialog();
}

// Both the layout and the encoding are held by reference and pointer, so the caller keeps them
// alive as long as the dialog. OK writes the pane's code page back into encoding.stored.
CTarelogSetDlg::CTarelogSetDlg(SLineLayout& layout, SScaleEncoding& encoding,
                               const CPrintoutHistory* printouts, QWidget* parent)
    : QDialog(parent)
    , m_layout(layout)
    , m_encoding(&encoding)
{
    createControls(encoding.stored, encoding.automatic, printouts);
    OnInitDialog();
}

// A language counts as using the Chinese template whenever its translation of this key differs
// from the source text.
bool CTarelogSetDlg::chineseTemplate()
{
    // The English text of this label stays as it is only in the English windows.
    return tr("lines valid data") != QLatin1String("lines valid data");
}

// The template part is placed in dialog units through place(). The capture controls, the stable
// group and the printout pane are placed in pixels from their size hints. That second part fixes
// both window sizes that updateCaptureMode switches between.
void CTarelogSetDlg::createControls(int storedCodePage, int automaticCodePage,
                                    const CPrintoutHistory* printouts)
{
    setWindowTitle(tr("Data logging settings"));
    const bool chinese = chineseTemplate();

    const CDialogUnits du(font());
    // Template coordinates are relative to the border; this adds kMargin and converts from dialog
    // units.
    auto place = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(du.rect(kMargin + x, kMargin + y, width, height));
    };
    auto label = [&](const QString& text, int x, int y, int width, Qt::Alignment align = Qt::AlignLeft) {
        auto* l = new QLabel(text, this);
        l->setAlignment(align | Qt::AlignVCenter);
        place(l, x, y, width, kTextHeight);
        return l;
    };

    // Top row: preset, lines to skip, data lines shown. The controls keep their
    // places unless a label's text needs more room in the font at hand; then the
    // rest of the row moves right and the window grows.
    const QFontMetrics metrics(font());
    // Kept at least 1 so the division in textWidth cannot be by zero.
    const int charWidth = std::max(1, metrics.averageCharWidth());
    auto textWidth = [&](const QString& text) {
        // Converts pixels to horizontal dialog units (four per average character), rounding up,
        // plus one unit. A 60-pixel text with 6-pixel characters gives (240 + 5) / 6 = 40, then
        // 41.
        return (metrics.horizontalAdvance(text) * 4 + charWidth - 1) / charWidth + 1;
    };

    // The Chinese template gives the mode list 120 units and the English one 115.
    const int modeWidth = chinese ? 120 : 115;
    m_modeList = new QComboBox(this);
    m_modeList->setObjectName(QStringLiteral("modeList"));
    for (const SModePreset& preset : kModePresets)
        m_modeList->addItem(tr(preset.name));
    place(m_modeList, 0, 0, modeWidth, kFieldHeight);
    connect(m_modeList, &QComboBox::activated, this, &CTarelogSetDlg::OnModeSelected);

    const QString skipText = tr("jump over");
    // With modeWidth 115 and a label of 40 units, 115 + 4 + 40 = 159 exceeds 154. The skip list
    // then moves to 159, and every later x in the row follows it.
    const int skipX = std::max(154, modeWidth + 4 + textWidth(skipText));
    // The label fills the space between the mode list and the skip list, right-aligned against the
    // skip list.
    label(skipText, modeWidth + 2, 3, skipX - modeWidth - 4, Qt::AlignRight);
    m_skipList = new QComboBox(this);
    m_skipList->setObjectName(QStringLiteral("skipList"));
    for (int i = 0; i < kSkipChoices; ++i)
        m_skipList->addItem(QString::number(i));
    place(m_skipList, skipX, 0, 31, kFieldHeight);

    const QString linesText = tr("lines");
    // The skip list's 31 units plus a 3-unit gap.
    const int linesX = skipX + 34;
    const int linesWidth = textWidth(linesText);
    label(linesText, linesX, 3, linesWidth);

    // Only the Chinese windows have a word before the data-line count.
    const QString countText = chinese ? tr("共") : QString();
    const int countWidth = chinese ? textWidth(countText) : 0;
    // The data-line list sits at 218 or further right, past the "lines" label and, in the Chinese
    // template, the extra word and its gap.
    const int dataX = std::max(218, linesX + linesWidth + 2 + (chinese ? countWidth + 2 : 0));
    if (chinese)
        label(countText, dataX - 2 - countWidth, 3, countWidth, Qt::AlignRight);
    m_dataLineList = new QComboBox(this);
    m_dataLineList->setObjectName(QStringLiteral("dataLineList"));
    for (int i = 1; i <= kDataLineChoices; ++i)
        m_dataLineList->addItem(QString::number(i));
    place(m_dataLineList, dataX, 0, 33, kFieldHeight);

    const QString dataText = tr("lines valid data");
    const int dataLabelX = dataX + 36;
    // This width, at least kWidth, also sets the length of the rules and hints and the
    // right-aligned button positions.
    const int dialogWidth = std::max(kWidth, dataLabelX + textWidth(dataText));
    label(dataText, dataLabelX, 3, dialogWidth - dataLabelX);

    place(etchedLine(this), 0, 18, dialogWidth, 2);

    // Nine slots: a label above, the name field and the type list to its right.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Integer division gives the row and the remainder gives the column, so slots run left to
        // right and then top to bottom.
        const int y = kSlotRowY[slot / 3];
        const int nameX = kSlotNameX[slot % 3];
        // Each slot's label sits 10 units above its name field.
        label(tr(kSlotLabels[slot]), nameX, y - 10, 100);

        auto* name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("name%1").arg(slot));
        place(name, nameX, y, 57, kFieldHeight);
        m_names[slot] = name;

        auto* type = new QComboBox(this);
        type->setObjectName(QStringLiteral("type%1").arg(slot));
        for (const char* item : kTypeItems)
            type->addItem(tr(item));
        place(type, kSlotTypeX[slot % 3], y, 40, kFieldHeight);
        m_types[slot] = type;
    }

    // A copy of the window palette with red text, shared by the two hint labels.
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));

    m_nameHint = new QLabel(tr("The name indicates the name of the received data, and if left blank, "
                               "the name is received"),
                            this);
    m_nameHint->setWordWrap(true);
    m_nameHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_nameHint->setPalette(red);
    // Word-wrapped into room for two lines across the full dialog width.
    place(m_nameHint, 0, 119, dialogWidth, 2 * kTextHeight);

    place(etchedLine(this), 0, 136, dialogWidth, 2);

    // The operator parameters' labels.
    for (int k = 0; k < kUserParamCount; ++k) {
        label(tr(kParamLabels[k]), kParamX[k], 143, 97);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("param%1").arg(k));
        place(field, kParamX[k], 155, 97, kFieldHeight);
        m_params[k] = field;
    }

    m_paramHint = new QLabel(tr("The parameter indicates a custom input parameter, \nleaving it blank to "
                                "indicate that the custom parameter is not used"),
                             this);
    m_paramHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_paramHint->setPalette(red);
    // The Chinese template gives this hint one line at y 174; the English one gives it two lines
    // from y 171, matching the explicit line break in its text.
    if (chinese)
        place(m_paramHint, 0, 174, dialogWidth, kTextHeight);
    else
        place(m_paramHint, 0, 171, dialogWidth, 2 * kTextHeight);

    // These three read in Chinese in every language.
    m_restoreDefaults = new QPushButton(tr("恢复默认参数"), this);
    m_restoreDefaults->setObjectName(QStringLiteral("restoreDefaults"));
    // The three buttons share y 190. This one is on the left, and OK and Cancel are measured from
    // the right edge.
    place(m_restoreDefaults, 0, 190, 70, kFieldHeight);
    connect(m_restoreDefaults, &QPushButton::clicked, this, &CTarelogSetDlg::OnRestoreDefaults);

    // The server panel has its own OK: it stores its two settings whatever this window ends with.
    m_serverButton = new QPushButton(tr("Server…"), this);
    m_serverButton->setObjectName(QStringLiteral("serverButton"));
    // Focus on this button does not make it the default, so Enter still presses OK.
    m_serverButton->setAutoDefault(false);
    place(m_serverButton, 74, 190, 60, kFieldHeight);
    // The dialog only forwards the click as a signal; whoever listens opens the panel.
    connect(m_serverButton, &QPushButton::clicked, this, &CTarelogSetDlg::serverRequested);

    m_ok = new QPushButton(tr("确定"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    // The x is measured from the right edge, so OK and Cancel stay right-aligned however wide the
    // top row made the window.
    place(m_ok, dialogWidth - 105, 190, 50, kFieldHeight);
    connect(m_ok, &QPushButton::clicked, this, &CTarelogSetDlg::OnOK);

    m_cancel = new QPushButton(tr("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    place(m_cancel, dialogWidth - 50, 190, 50, kFieldHeight);
    // Rejecting leaves m_layout, m_capture and the encoding untouched, since only OnOK writes
    // them.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Below the buttons, laid out from their content in pixels: how readings are
    // taken, whether the time each reading was saved shows, and the stable rule's
    // fields. They keep at least the template's width and widen the window where
    // a text needs more in the language and font at hand.
    const QRect area = du.rect(kMargin, kMargin, dialogWidth, kHeight);
    const int gap = du.y(4);
    // Start one gap below the template. The rule is created now but placed only once the column
    // width is known.
    int y = area.bottom() + 1 + gap;
    QFrame* captureLine = etchedLine(this);

    y += gap;
    const QString captureText = tr("Readings:");
    auto* captureLabel = new QLabel(captureText, this);
    captureLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_captureMode = new QComboBox(this);
    m_captureMode->setObjectName(QStringLiteral("captureMode"));
    m_captureMode->addItem(tr("Each printout"), SCaptureSetting::EachPrintout);
    m_captureMode->addItem(tr("One reading per stable load"), SCaptureSetting::StableLoad);
    captureLabel->setBuddy(m_captureMode);
    // Rows are as tall as a template field or the combo box's own hint, whichever is larger.
    const int rowHeight = std::max(du.y(kFieldHeight), m_captureMode->sizeHint().height());
    const int captureLabelWidth = captureLabel->sizeHint().width();
    captureLabel->setGeometry(area.left(), y, captureLabelWidth, rowHeight);
    const int modeX = area.left() + captureLabelWidth + du.x(4);
    // The mode list is at least 150 dialog units wide.
    const int captureWidth = std::max(du.x(150), m_captureMode->sizeHint().width());
    m_captureMode->setGeometry(modeX, y, captureWidth, rowHeight);
    // needed tracks the widest content measured from area.left(); it later decides whether the
    // column widens.
    int needed = modeX + captureWidth - area.left();
    y += rowHeight + gap;

    m_showSavedAt = new QCheckBox(tr("Show the time each reading was saved"), this);
    m_showSavedAt->setObjectName(QStringLiteral("showSavedAt"));
    const QSize savedAtSize = m_showSavedAt->sizeHint();
    m_showSavedAt->setGeometry(area.left(), y, savedAtSize.width(),
                               std::max(rowHeight, savedAtSize.height()));
    // A long checkbox text in some language can widen the column.
    needed = std::max(needed, savedAtSize.width());
    y += std::max(rowHeight, savedAtSize.height()) + gap;

    auto* group = new QGroupBox(tr("Stable load"), this);
    group->setObjectName(QStringLiteral("stableGroup"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    // Accepts an optional leading minus and a decimal comma or dot. An empty text passes, and
    // captureChoices then turns it into 0.
    const auto* number =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]*([.,][0-9]*)?$")), group);
    // The same pattern without the minus, for the allowed difference.
    const auto* positive =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*([.,][0-9]*)?$")), group);
    // A null validator leaves the field as free text, as the two mark fields need.
    auto field = [&](const QString& name, const QValidator* validator) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(name);
        if (validator)
            edit->setValidator(validator);
        return edit;
    };
    // Column c of the form uses grid columns 2c for the label and 2c + 1 for the widget. setBuddy
    // links the label to its widget for mnemonics.
    auto addRow = [&](int row, int column, const QString& text, QWidget* w, const QString& tip) {
        auto* l = new QLabel(text, group);
        l->setBuddy(w);
        w->setToolTip(tip);
        grid->addWidget(l, row, column * 2);
        grid->addWidget(w, row, column * 2 + 1);
    };
    m_stableCount = new QSpinBox(group);
    m_stableCount->setObjectName(QStringLiteral("stableCount"));
    // From 1 to 100 samples.
    m_stableCount->setRange(1, 100);
    addRow(0, 0, tr("Samples in a row"), m_stableCount,
           tr("How many samples in a row must agree before the weight counts as stable."));
    m_stableBand = field(QStringLiteral("stableBand"), positive);
    addRow(0, 1, tr("May differ by"), m_stableBand,
           tr("How far those samples may differ; 0: equal as printed."));
    m_stableMarker = field(QStringLiteral("stableMarker"), nullptr);
    addRow(1, 0, tr("Stable mark"), m_stableMarker,
           tr("Text every stable sample carries, such as ST or S S; empty: none."));
    m_unstableMarker = field(QStringLiteral("unstableMarker"), nullptr);
    addRow(1, 1, tr("Motion mark"), m_unstableMarker,
           tr("Text a sample in motion carries, such as US, S D or ?; empty: none."));
    m_minLoad = field(QStringLiteral("minLoad"), number);
    addRow(2, 0, tr("Least load"), m_minLoad,
           tr("A load weighs more than this; at or below it the scale counts as unloaded."));
    m_recapture = new QCheckBox(tr("A new stable weight is a new load"), group);
    m_recapture->setObjectName(QStringLiteral("recaptureOnChange"));
    m_recapture->setToolTip(tr("Take a reading whenever the stable weight changes by more than the "
                               "difference allowed, without unloading (adding to a pallet)."));
    // Takes the second label/widget column pair of row 2.
    grid->addWidget(m_recapture, 2, 2, 1, 2);
    m_stableGroup = group;
    const QSize groupSize = group->sizeHint();
    needed = std::max(needed, groupSize.width());

    // The settings column is the template width, or wider when a measured row needs it.
    const int columnWidth = std::max(area.width(), needed);
    captureLine->setGeometry(area.left(), area.bottom() + 1 + gap, columnWidth, du.y(2));
    // The group is at least kStableGroupHeight dialog units tall, or taller when its layout asks
    // for more.
    const int groupHeight = std::max(du.y(kStableGroupHeight), groupSize.height());
    group->setGeometry(area.left(), y, columnWidth, groupHeight);
    // Hidden until updateCaptureMode sees stable-load mode.
    group->setVisible(false);
    // The content bottom in each-printout mode: just past the checkbox row and its gap.
    const int bottomEach = y;
    // The content bottom in stable mode, which adds the group and a gap.
    const int bottomStable = y + groupHeight + gap;

    // The printout pane, beside the settings it reads the printout with; as tall
    // as the settings and never less than its own content needs.
    const int paneX = area.left() + columnWidth + du.x(kPaneGap);
    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::VLine);
    m_divider->setFrameShadow(QFrame::Sunken);
    m_printout = new CPrintoutPane(printouts, storedCodePage, automaticCodePage, this);
    m_printout->setObjectName(QStringLiteral("printoutPane"));
    const int paneWidth = std::max(du.x(kPaneWidth), m_printout->minimumSizeHint().width());
    const int paneLeast = m_printout->minimumSizeHint().height();
    // Each height runs from the area's top to that mode's content bottom, less the trailing gap,
    // but never below the pane's minimum height.
    m_paneHeights = {std::max(bottomEach - area.top() - gap, paneLeast),
                     std::max(bottomStable - area.top() - gap, paneLeast)};
    m_printout->setGeometry(paneX, area.top(), paneWidth, m_paneHeights.first);

    // The window width includes the right border.
    const int width = paneX + paneWidth + du.x(kMargin);
    const int margin = du.y(kMargin);
    // Both sizes share the width and add the top offset and the bottom border to the pane height.
    m_sizeEach = QSize(width, area.top() + m_paneHeights.first + margin);
    m_sizeStable = QSize(width, area.top() + m_paneHeights.second + margin);
    // Centered in the gap between the settings column and the pane.
    m_divider->setGeometry(paneX - du.x(kPaneGap) / 2 - 1, area.top(), du.x(2), m_paneHeights.first);
    // The window starts in each-printout size; updateCaptureMode switches between the two fixed
    // sizes.
    setFixedSize(m_sizeEach);
}

void CTarelogSetDlg::setCapture(const SCaptureSetting& capture)
{
    // Stored first, so capture() returns it even if the operator later cancels.
    m_capture = capture;
    // Only the mode list is blocked. The single updateCaptureMode call at the end applies the
    // whole setting.
    const QSignalBlocker quiet(m_captureMode);
    // findData gives -1 for a mode no item carries, and max turns that into index 0. Mode 7, for
    // example, shows as each printout.
    m_captureMode->setCurrentIndex(std::max(0, m_captureMode->findData(capture.mode)));
    m_stableCount->setValue(capture.stable.count);
    // Twelve significant digits in the shortest form, so 0.5 shows as 0.5 and not as
    // 0.500000000000.
    m_stableBand->setText(QString::number(capture.stable.band, 'g', 12));
    m_stableMarker->setText(capture.stable.stableMarker);
    m_unstableMarker->setText(capture.stable.unstableMarker);
    m_minLoad->setText(QString::number(capture.stable.minLoad, 'g', 12));
    m_recapture->setChecked(capture.stable.recaptureOnChange);
    updateCaptureMode();
}

// Reads the widgets, not m_capture, so it reflects unconfirmed edits; updateCaptureMode and OnOK
// both rely on that.
SCaptureSetting CTarelogSetDlg::captureChoices() const
{
    // Trims the text and turns a comma into a dot before parsing, so "0,5" gives 0.5. Text that
    // does not parse, including an empty field, gives def.
    const auto number = [](const QLineEdit* edit, double def) {
        QString text = edit->text().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? value : def;
    };
    SCaptureSetting c;
    // The item data stored when the mode list was filled: 0 or 1.
    c.mode = m_captureMode->currentData().toInt();
    c.stable.count = m_stableCount->value();
    // A negative or unreadable difference becomes 0.
    c.stable.band = std::max(0.0, number(m_stableBand, 0));
    c.stable.stableMarker = m_stableMarker->text();
    c.stable.unstableMarker = m_unstableMarker->text();
    c.stable.minLoad = number(m_minLoad, 0);
    c.stable.recaptureOnChange = m_recapture->isChecked();
    return c;
}

void CTarelogSetDlg::updateCaptureMode()
{
    // The mode and stable settings come straight from the widgets, so every field edit reaches the
    // pane.
    const SCaptureSetting c = captureChoices();
    m_stableGroup->setVisible(c.stableLoad());
    const QSize size = c.stableLoad() ? m_sizeStable : m_sizeEach;
    const int paneHeight = c.stableLoad() ? m_paneHeights.second : m_paneHeights.first;
    // The pane and divider heights change together with the window, so each stays as tall as the
    // settings column.
    m_printout->resize(m_printout->width(), paneHeight);
    m_divider->resize(m_divider->width(), paneHeight);
    setFixedSize(size);
    // The pane learns the mode and the stable settings along with the layout that updatePrintout
    // sends it.
    m_printout->setCaptureChoices(c.stableLoad(), c.stable);
}

void CTarelogSetDlg::OnInitDialog()
{
    // A value with no matching item (a hand-edited store) leaves its list empty.
    m_modeList->setCurrentIndex(-1);
    selectIfPresent(m_skipList, m_layout.skipLines);
    // Item i stands for i + 1 lines; a count below one (any number, from a
    // hand-edited store) selects nothing.
    selectIfPresent(m_dataLineList, m_layout.dataLines > 0 ? m_layout.dataLines - 1 : -1);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        m_names[slot]->setText(m_layout.lineName[slot]);
        selectIfPresent(m_types[slot], m_layout.lineType[slot]);
    }
    for (int k = 0; k < kUserParamCount; ++k)
        m_params[k]->setText(m_layout.userName[k]);
    m_showSavedAt->setChecked(m_layout.showSavedAt);
    // At construction m_capture still holds its defaults; a later setCapture call from the caller
    // replaces them.
    setCapture(m_capture);
    // Connected after the initial values are set, so filling the fields above does not trigger
    // these handlers.
    connect(m_captureMode, &QComboBox::currentIndexChanged, this, &CTarelogSetDlg::updateCaptureMode);
    connect(m_stableCount, &QSpinBox::valueChanged, this, &CTarelogSetDlg::updateCaptureMode);
    for (QLineEdit* edit : {m_stableBand, m_stableMarker, m_unstableMarker, m_minLoad})
        connect(edit, &QLineEdit::textChanged, this, &CTarelogSetDlg::updateCaptureMode);
    connect(m_recapture, &QCheckBox::toggled, this, &CTarelogSetDlg::updateCaptureMode);

    // From here on, every change of a choice the decoder reads shows in the printout.
    for (QComboBox* list : {m_skipList, m_dataLineList})
        connect(list, &QComboBox::currentIndexChanged, this, &CTarelogSetDlg::updatePrintout);
    for (QComboBox* type : m_types)
        connect(type, &QComboBox::currentIndexChanged, this, &CTarelogSetDlg::updatePrintout);
    // Called once so the pane shows the stored layout before any change.
    updatePrintout();
}

void CTarelogSetDlg::updatePrintout()
{
    m_printout->setChoices(choices());
}

void CTarelogSetDlg::OnModeSelected(int mode)
{
    // Anything outside the preset table is ignored.
    if (mode < 0 || mode >= kModeCount)
        return;
    const SModePreset& preset = kModePresets[mode];
    selectIfPresent(m_skipList, preset.skipLines);
    selectIfPresent(m_dataLineList, preset.dataLines - 1);
    // Every column takes its name from the printout again; the parameters stay.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Index 0 of each type list is text and index 1 is number, following kTypeItems.
        m_types[slot]->setCurrentIndex(slot < preset.textSlots ? Text : Number);
        // The hint above says a blank name takes its name from the received data.
        m_names[slot]->clear();
    }
}

// Only the layout controls return to a default-constructed SLineLayout. The mode list, the
// encoding and the capture fields keep what they show.
void CTarelogSetDlg::OnRestoreDefaults()
{
    const SLineLayout defaults;
    selectIfPresent(m_skipList, defaults.skipLines);
    selectIfPresent(m_dataLineList, defaults.dataLines - 1);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        selectIfPresent(m_types[slot], defaults.lineType[slot]);
        m_names[slot]->setText(defaults.lineName[slot]);
    }
    for (int k = 0; k < kUserParamCount; ++k)
        m_params[k]->setText(defaults.userName[k]);
    // Each change above passes through the controls' own signals, so the pane and the window
    // update as if the operator had made the change.
    m_showSavedAt->setChecked(defaults.showSavedAt);
}

SLineLayout CTarelogSetDlg::choices() const
{
    // Taken as shown, unvalidated; a list without a selection gives -1 (no data lines: 0).
    SLineLayout layout = m_layout;
    layout.skipLines = m_skipList->currentIndex();
    const int dataIndex = m_dataLineList->currentIndex();
    // No selection means 0 data lines; otherwise item i means i + 1 lines.
    layout.dataLines = dataIndex < 0 ? 0 : dataIndex + 1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        layout.lineName[slot] = m_names[slot]->text();
        // An unselected type list gives -1.
        layout.lineType[slot] = m_types[slot]->currentIndex();
    }
    for (int k = 0; k < kUserParamCount; ++k)
        layout.userName[k] = m_params[k]->text();
    layout.showSavedAt = m_showSavedAt->isChecked();
    return layout;
}

void CTarelogSetDlg::OnOK()
{
    // All three are written before accept(), so the caller reads the new values once exec returns.
    // Cancel leaves every one of them untouched.
    m_layout = choices();
    m_capture = captureChoices();
    if (m_encoding)
        m_encoding->stored = m_printout->codePageChoice();
    accept();
}
