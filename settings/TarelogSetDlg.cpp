// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarelogSetDlg.h"

#include "controls/DialogUnits.h"
#include "settings/PrintoutPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
// The window's area in dialog units (wider when the top row needs it), and the
// border kept around it.
constexpr int kWidth = 303;
constexpr int kHeight = 204;
constexpr int kMargin = 7;
// The printout pane, right of the settings.
constexpr int kPaneGap = 10;
constexpr int kPaneWidth = 280;

constexpr int kFieldHeight = 14;
constexpr int kTextHeight = 8;

// The slots sit in three rows of three, numbered left to right, then top to bottom.
constexpr std::array<int, 3> kSlotRowY{36, 67, 99};
constexpr std::array<int, 3> kSlotNameX{0, 102, 203};
constexpr std::array<int, 3> kSlotTypeX{59, 161, 263};
constexpr std::array<int, kUserParamCount> kParamX{1, 101, 206};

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
    const char* name;
    int skipLines;
    int dataLines;
    int textSlots;
};
const SModePreset kModePresets[CTarelogSetDlg::kModeCount] = {
    {QT_TRANSLATE_NOOP("CTarelogSetDlg", "Weighing&Time"), 0, 5, 2},
    {QT_TRANSLATE_NOOP("CTarelogSetDlg", "Counting&Time"), 0, 5, 2},
    {QT_TRANSLATE_NOOP("CTarelogSetDlg", "Counting&Sku&Time"), 0, 7, 4},
};

void selectIfPresent(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

QFrame* etchedLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

CTarelogSetDlg::CTarelogSetDlg(SLineLayout& layout, QWidget* parent)
    : QDialog(parent)
    , m_layout(layout)
{
    const SScaleEncoding encoding;
    createControls(encoding.stored, encoding.automatic, nullptr);
    OnInitDialog();
}

CTarelogSetDlg::CTarelogSetDlg(SLineLayout& layout, SScaleEncoding& encoding,
                               const CPrintoutHistory* printouts, QWidget* parent)
    : QDialog(parent)
    , m_layout(layout)
    , m_encoding(&encoding)
{
    createControls(encoding.stored, encoding.automatic, printouts);
    OnInitDialog();
}

bool CTarelogSetDlg::chineseTemplate()
{
    // The English text of this label stays as it is only in the English windows.
    return tr("lines valid data") != QLatin1String("lines valid data");
}

void CTarelogSetDlg::createControls(int storedCodePage, int automaticCodePage,
                                    const CPrintoutHistory* printouts)
{
    setWindowTitle(tr("Data logging settings"));
    const bool chinese = chineseTemplate();

    const CDialogUnits du(font());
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
    const int charWidth = std::max(1, metrics.averageCharWidth());
    auto textWidth = [&](const QString& text) {
        return (metrics.horizontalAdvance(text) * 4 + charWidth - 1) / charWidth + 1;
    };

    const int modeWidth = chinese ? 120 : 115;
    m_modeList = new QComboBox(this);
    m_modeList->setObjectName(QStringLiteral("modeList"));
    for (const SModePreset& preset : kModePresets)
        m_modeList->addItem(tr(preset.name));
    place(m_modeList, 0, 0, modeWidth, kFieldHeight);
    connect(m_modeList, &QComboBox::activated, this, &CTarelogSetDlg::OnModeSelected);

    const QString skipText = tr("jump over");
    const int skipX = std::max(154, modeWidth + 4 + textWidth(skipText));
    label(skipText, modeWidth + 2, 3, skipX - modeWidth - 4, Qt::AlignRight);
    m_skipList = new QComboBox(this);
    m_skipList->setObjectName(QStringLiteral("skipList"));
    for (int i = 0; i < kSkipChoices; ++i)
        m_skipList->addItem(QString::number(i));
    place(m_skipList, skipX, 0, 31, kFieldHeight);

    const QString linesText = tr("lines");
    const int linesX = skipX + 34;
    const int linesWidth = textWidth(linesText);
    label(linesText, linesX, 3, linesWidth);

    // Only the Chinese windows have a word before the data-line count.
    const QString countText = chinese ? tr("共") : QString();
    const int countWidth = chinese ? textWidth(countText) : 0;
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
    const int dialogWidth = std::max(kWidth, dataLabelX + textWidth(dataText));
    label(dataText, dataLabelX, 3, dialogWidth - dataLabelX);

    place(etchedLine(this), 0, 18, dialogWidth, 2);

    // Nine slots: a label above, the name field and the type list to its right.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const int y = kSlotRowY[slot / 3];
        const int nameX = kSlotNameX[slot % 3];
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

    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));

    m_nameHint = new QLabel(tr("The name indicates the name of the received data, and if left blank, "
                               "the name is received"),
                            this);
    m_nameHint->setWordWrap(true);
    m_nameHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_nameHint->setPalette(red);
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
    if (chinese)
        place(m_paramHint, 0, 174, dialogWidth, kTextHeight);
    else
        place(m_paramHint, 0, 171, dialogWidth, 2 * kTextHeight);

    // These three read in Chinese in every language.
    m_restoreDefaults = new QPushButton(tr("恢复默认参数"), this);
    m_restoreDefaults->setObjectName(QStringLiteral("restoreDefaults"));
    place(m_restoreDefaults, 0, 190, 70, kFieldHeight);
    connect(m_restoreDefaults, &QPushButton::clicked, this, &CTarelogSetDlg::OnRestoreDefaults);

    // The server panel has its own OK: it stores its two settings whatever this window ends with.
    m_serverButton = new QPushButton(tr("Server…"), this);
    m_serverButton->setObjectName(QStringLiteral("serverButton"));
    m_serverButton->setAutoDefault(false);
    place(m_serverButton, 74, 190, 60, kFieldHeight);
    connect(m_serverButton, &QPushButton::clicked, this, &CTarelogSetDlg::serverRequested);

    m_showSavedAt = new QCheckBox(tr("Show the time each reading was saved"), this);
    m_showSavedAt->setObjectName(QStringLiteral("showSavedAt"));
    place(m_showSavedAt, 138, 190, dialogWidth - 105 - 142, kFieldHeight);

    m_ok = new QPushButton(tr("确定"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    place(m_ok, dialogWidth - 105, 190, 50, kFieldHeight);
    connect(m_ok, &QPushButton::clicked, this, &CTarelogSetDlg::OnOK);

    m_cancel = new QPushButton(tr("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    place(m_cancel, dialogWidth - 50, 190, 50, kFieldHeight);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The printout pane, beside the settings it reads the printout with.
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    place(divider, dialogWidth + kPaneGap / 2 - 1, 0, 2, kHeight);
    m_printout = new CPrintoutPane(printouts, storedCodePage, automaticCodePage, this);
    m_printout->setObjectName(QStringLiteral("printoutPane"));
    place(m_printout, dialogWidth + kPaneGap, 0, kPaneWidth, kHeight);

    setFixedSize(du.x(dialogWidth + kPaneGap + kPaneWidth + 2 * kMargin), du.y(kHeight + 2 * kMargin));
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

    // From here on, every change of a choice the decoder reads shows in the printout.
    for (QComboBox* list : {m_skipList, m_dataLineList})
        connect(list, &QComboBox::currentIndexChanged, this, &CTarelogSetDlg::updatePrintout);
    for (QComboBox* type : m_types)
        connect(type, &QComboBox::currentIndexChanged, this, &CTarelogSetDlg::updatePrintout);
    updatePrintout();
}

void CTarelogSetDlg::updatePrintout()
{
    m_printout->setChoices(choices());
}

void CTarelogSetDlg::OnModeSelected(int mode)
{
    if (mode < 0 || mode >= kModeCount)
        return;
    const SModePreset& preset = kModePresets[mode];
    selectIfPresent(m_skipList, preset.skipLines);
    selectIfPresent(m_dataLineList, preset.dataLines - 1);
    // Every column takes its name from the printout again; the parameters stay.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        m_types[slot]->setCurrentIndex(slot < preset.textSlots ? Text : Number);
        m_names[slot]->clear();
    }
}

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
    m_showSavedAt->setChecked(defaults.showSavedAt);
}

SLineLayout CTarelogSetDlg::choices() const
{
    // Taken as shown, unvalidated; a list without a selection gives -1 (no data lines: 0).
    SLineLayout layout = m_layout;
    layout.skipLines = m_skipList->currentIndex();
    const int dataIndex = m_dataLineList->currentIndex();
    layout.dataLines = dataIndex < 0 ? 0 : dataIndex + 1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        layout.lineName[slot] = m_names[slot]->text();
        layout.lineType[slot] = m_types[slot]->currentIndex();
    }
    for (int k = 0; k < kUserParamCount; ++k)
        layout.userName[k] = m_params[k]->text();
    layout.showSavedAt = m_showSavedAt->isChecked();
    return layout;
}

void CTarelogSetDlg::OnOK()
{
    m_layout = choices();
    if (m_encoding)
        m_encoding->stored = m_printout->codePageChoice();
    accept();
}
