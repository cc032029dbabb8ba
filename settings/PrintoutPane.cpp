// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PrintoutPane.h"

#include "capture/BurstReplay.h"
#include "capture/StableLoadDetector.h"
#include "controls/SaveFileDialog.h"
#include "store/TextCodec.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// hexDump and showRaw both cut rows at this width. showRaw slices the bytes by row index, so the
// two must stay in step.
constexpr int kBytesPerRow = 8;               // narrow enough for the pane in a fixed font
// Adding a control byte gives its picture. For example, LF 0x0A maps to U+240A ␊.
constexpr char16_t kControlPictures = 0x2400; // ␀ .. ␟, one per control character
constexpr char16_t kDeletePicture = 0x2421;   // ␡
// Stands in for any byte of 0x80 or more, which has no character of its own one byte at a time.
constexpr char16_t kHighByte = 0x00B7;        // ·

// The encodings' own names read the same in every language.
QString encodingName(int codePage)
{
    // The default case covers 1252 and any other value.
    switch (codePage) {
    case 936:
        return QStringLiteral("GBK, 936");
    case 950:
        return QStringLiteral("Big5, 950");
    case 65001:
        return QStringLiteral("UTF-8");
    default:
        return QStringLiteral("Windows-1252");
    }
}

// The control characters' short names, NUL to US, as the ASCII table writes them.
const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                       "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                       "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

QChar visibleChar(char16_t c)
{
    // Only control characters and DEL are replaced. Every other character, non-ASCII included,
    // passes through.
    if (c < 0x20)
        return QChar(static_cast<char16_t>(kControlPictures + c));
    if (c == 0x7F)
        return QChar(kDeletePicture);
    return QChar(c);
}
} // namespace

CPrintoutPane::CPrintoutPane(const CPrintoutHistory* history, int storedCodePage, int automaticCodePage,
                             QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_automaticCodePage(automaticCodePage)
{
    // The widgets must exist before render runs, since render fills the table, status and raw
    // view.
    createControls(storedCodePage);
    // In stable-load mode this single-shot 200 ms timer gathers a burst of history changes into
    // one redraw.
    m_sampleTimer = new QTimer(this);
    m_sampleTimer->setSingleShot(true);
    m_sampleTimer->setInterval(200);
    connect(m_sampleTimer, &QTimer::timeout, this, &CPrintoutPane::render);
    if (m_history) {
        // Queued when a burst is kept on another thread, direct on this one.
        connect(m_history, &CPrintoutHistory::changed, this, &CPrintoutPane::onHistoryChanged);
        // This picks up whatever the history already holds before the first render. Without a
        // history, m_shown stays empty and render shows the waiting text.
        takeNewest();
    }
    render();
}

void CPrintoutPane::createControls(int storedCodePage)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(tr("Last printout from the scale"), this);
    outer->addWidget(group);
    auto* column = new QVBoxLayout(group);

    auto* encodingRow = new QHBoxLayout;
    auto* encodingLabel = new QLabel(tr("Scale encoding"), group);
    m_codePageList = new QComboBox(group);
    m_codePageList->setObjectName(QStringLiteral("codePageList"));
    for (int codePage : kCodePages)
        m_codePageList->addItem(codePageName(codePage), codePage);
    const int stored = m_codePageList->findData(storedCodePage);
    // findData gives -1 for a code page not in the list, and that case, like index 0, selects the
    // first entry.
    m_codePageList->setCurrentIndex(stored > 0 ? stored : 0); // anything unknown reads as automatic
    encodingLabel->setBuddy(m_codePageList);
    encodingRow->addWidget(encodingLabel);
    encodingRow->addWidget(m_codePageList, 1);
    column->addLayout(encodingRow);
    // Changing the encoding redraws at once from the kept bytes.
    connect(m_codePageList, &QComboBox::currentIndexChanged, this, &CPrintoutPane::render);

    m_status = new QLabel(group);
    m_status->setObjectName(QStringLiteral("printoutStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_status);

    m_tabs = new QTabWidget(group);
    m_tabs->setObjectName(QStringLiteral("printoutTabs"));
    m_lines = new QTableWidget(0, ColCount, m_tabs);
    m_lines->setObjectName(QStringLiteral("printoutLines"));
    m_lines->setHorizontalHeaderLabels({tr("Printed"), tr("Use"), tr("Name"), tr("Value")});
    // The table only shows decoded results, so it cannot be edited.
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->setWordWrap(false);
    m_lines->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QHeaderView* header = m_lines->horizontalHeader();
    // The printed lines are what the operator compares with the scale: their
    // column is as wide as the longest (the table scrolls sideways if need be).
    header->setSectionResizeMode(ColPrinted, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColUse, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColName, QHeaderView::ResizeToContents);
    // The value column takes the width left over once the other columns fit their contents.
    header->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    m_tabs->addTab(m_lines, tr("Lines"));

    m_raw = new QPlainTextEdit(m_tabs);
    m_raw->setObjectName(QStringLiteral("printoutRaw"));
    m_raw->setReadOnly(true);
    m_raw->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_raw->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_tabs->addTab(m_raw, tr("Raw bytes"));
    column->addWidget(m_tabs, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(tr("Save printout..."), group);
    m_save->setObjectName(QStringLiteral("savePrintout"));
    // Without auto-default the button cannot become a dialog's default and answer Enter.
    m_save->setAutoDefault(false);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &CPrintoutPane::onSave);
}

QString CPrintoutPane::codePageName(int codePage) const
{
    switch (codePage) {
    case 936:
        return tr("Simplified Chinese (%1)").arg(encodingName(codePage));
    case 950:
        return tr("Traditional Chinese (%1)").arg(encodingName(codePage));
    case 1252:
        return tr("Western (%1)").arg(encodingName(codePage));
    case 65001:
        return tr("Unicode (%1)").arg(encodingName(codePage));
    default:
        // Any other value, 0 included, is shown with the automatic page's name. For example, an
        // automatic 950 shows as "Automatic (Big5, 950)".
        return tr("Automatic (%1)").arg(encodingName(m_automaticCodePage));
    }
}

void CPrintoutPane::setChoices(const SLineLayout& layout)
{
    m_choices = layout;
    render();
}

void CPrintoutPane::setCaptureChoices(bool stableLoad, const SStableSettings& stable)
{
    // An unchanged call returns early, so the headers are not reset and nothing is redrawn.
    if (stableLoad == m_stableLoad && stable == m_stable)
        return;
    m_stableLoad = stableLoad;
    m_stable = stable;
    m_lines->setHorizontalHeaderLabels(
        stableLoad ? QStringList{tr("Printed"), tr("Sample"), tr("Name"), tr("Weight")}
                   : QStringList{tr("Printed"), tr("Use"), tr("Name"), tr("Value")});
    // Stable-load rows fill only the Printed, Use and Value columns, so Name is hidden.
    m_lines->setColumnHidden(ColName, stableLoad);
    render();
}

int CPrintoutPane::codePageChoice() const
{
    return m_codePageList->currentData().toInt();
}

int CPrintoutPane::codePage() const
{
    const int choice = codePageChoice();
    // A choice of 0 means automatic and resolves to the code page given at construction.
    return choice == 0 ? m_automaticCodePage : choice;
}

bool CPrintoutPane::takeNewest()
{
    // The last burst ended; before the first one, whatever has come so far.
    CPrintoutHistory::SPrintout next = m_history->last();
    // Serial 0 means no burst has ended yet, so the bytes still arriving are shown instead.
    if (next.serial == 0)
        next = m_history->pending();
    // The same serial, size and drop count count as no change. Pending bytes grow in size, so each
    // arrival still counts as new.
    if (next.serial == m_shown.serial && next.bytes.size() == m_shown.bytes.size() &&
        next.droppedBytes == m_shown.droppedBytes)
        return false;
    m_shown = next;
    return true;
}

void CPrintoutPane::onHistoryChanged()
{
    // In stable-load mode, the first change starts the timer and later ones are absorbed while it
    // runs. When it fires, render rereads the whole history.
    if (m_stableLoad) {
        if (!m_sampleTimer->isActive())
            m_sampleTimer->start();
        return;
    }
    // In burst mode the pane redraws only when takeNewest found something different.
    if (takeNewest())
        render();
}

void CPrintoutPane::renderSamples()
{
    // Every sample kept, in order: the rule needs the run before the ones shown.
    QList<QByteArray> lines;
    if (m_history) {
        for (const CPrintoutHistory::SPrintout& p : m_history->printouts())
            for (const QByteArray& line : p.bytes.split('\n'))
                if (!line.isEmpty())
                    lines << line;
    }
    QByteArray all;
    for (const QByteArray& line : lines)
        all += line + '\n';
    // In this mode savePrintout writes these bytes: every kept sample, one LF-ended line each, not
    // only the rows on screen.
    m_samplesShown = all;
    m_save->setEnabled(!all.isEmpty());
    if (lines.isEmpty()) {
        m_lines->setRowCount(0);
        m_status->setText(tr("No sample has come from the scale yet. A scale that streams its weight "
                             "sends a line several times a second: each appears here as it comes."));
        m_raw->clear();
        return;
    }
    // A fresh detector is fed every line from the oldest, so its marks on the shown rows match
    // what a live run would give.
    CStableLoadDetector detector(m_stable);
    struct SRow
    {
        QString printed;
        QString mark;
        QString weight;
    };
    std::vector<SRow> rows;
    const int codePage = this->codePage();
    for (QByteArray line : lines) {
        // The CR is stripped so CRLF and LF lines decode alike.
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = CTextCodec::decode(codePage, line.constData(), static_cast<int>(line.size()));
        const CStableLoadDetector::SResult r = detector.addLine(text);
        QString mark;
        // The marks take precedence in order: no weight, taken, stable, then in motion.
        if (!r.sample)
            mark = tr("no weight");
        else if (r.taken)
            mark = tr("taken");
        else if (r.stable)
            mark = tr("stable");
        else
            mark = tr("in motion");
        rows.push_back({visibleText(text), mark, r.text});
    }
    // Only the newest kSamplesShown rows reach the table. first is the index of the oldest of
    // them, or 0 when there are fewer rows.
    const int first = std::max(0, static_cast<int>(rows.size()) - kSamplesShown);
    m_lines->setRowCount(static_cast<int>(rows.size()) - first);
    for (int i = first; i < static_cast<int>(rows.size()); ++i) {
        m_lines->setItem(i - first, ColPrinted, new QTableWidgetItem(rows[size_t(i)].printed));
        m_lines->setItem(i - first, ColUse, new QTableWidgetItem(rows[size_t(i)].mark));
        m_lines->setItem(i - first, ColValue, new QTableWidgetItem(rows[size_t(i)].weight));
    }
    m_lines->scrollToBottom();
    // %n picks the plural form from the number of rows actually shown.
    m_status->setText(tr("The last %n sample(s), newest at the bottom, marked as the settings on the left "
                         "read them.",
                         nullptr, m_lines->rowCount()));
    // The raw view gets a budget of 32 bytes per shown sample from the end of the text, so it may
    // start partway through a line.
    showRaw(all.right(kSamplesShown * 32));
}

void CPrintoutPane::render()
{
    if (m_stableLoad) {
        renderSamples();
        return;
    }
    // Clearing first drops the items of a longer earlier burst before the new count is set.
    m_lines->setRowCount(0);
    m_save->setEnabled(!m_shown.bytes.isEmpty());
    if (m_shown.bytes.isEmpty()) {
        m_status->setText(tr("Nothing has been received from the scale yet. Connect the scale, then "
                             "press Print on it: its printout appears here."));
        m_raw->clear();
        return;
    }

    // The stored bytes are replayed with the current choices and code page on every render, so any
    // setting change shows at once.
    CBurstReplay replay(m_choices, codePage());
    const SReplayedBurst burst = replay.replay(m_shown.bytes);
    const QColor skippedColor = palette().color(QPalette::Disabled, QPalette::Text);
    m_lines->setRowCount(static_cast<int>(burst.lines.size()));
    for (int row = 0; row < burst.lines.size(); ++row) {
        const SReplayedLine& line = burst.lines.at(row);
        auto* printed = new QTableWidgetItem(visibleText(line.text));
        auto* use = new QTableWidgetItem;
        // The slot is kept on the item. A negative slot marks a line the layout skips.
        use->setData(Qt::UserRole, line.slot);
        m_lines->setItem(row, ColPrinted, printed);
        m_lines->setItem(row, ColUse, use);
        // Skipped lines are greyed and get no name or value.
        if (line.slot < 0) {
            use->setText(tr("skipped"));
            printed->setForeground(skippedColor);
            use->setForeground(skippedColor);
            continue;
        }
        use->setText(line.slot < m_choices.shownSlots() ? tr("line %1").arg(line.slot + 1)
                                                        : tr("line %1 (not shown)").arg(line.slot + 1));
        m_lines->setItem(row, ColName,
                         new QTableWidgetItem(line.hasLabel ? visibleText(line.label) : QString()));
        m_lines->setItem(row, ColValue, new QTableWidgetItem(visibleText(line.value)));
    }

    QString status;
    const qsizetype size = m_shown.bytes.size();
    // A finished burst (serial not 0) shows its time and counts. Pending bytes show either that no
    // LF has arrived yet or the lines so far.
    if (m_shown.serial != 0)
        status = tr("Printed at %1: %2 bytes, %3 lines.")
                     .arg(m_shown.time.toString(QStringLiteral("HH:mm:ss")))
                     .arg(size)
                     .arg(burst.lines.size());
    else if (burst.lines.isEmpty())
        status = tr("%1 bytes received, but no line has ended yet: lines end with LF (␊). The raw bytes "
                    "show what the scale sends.")
                     .arg(size);
    else
        status = tr("Receiving: %1 bytes, %2 lines so far.").arg(size).arg(burst.lines.size());
    // The second status line is the truncation note when bytes were dropped, or the adjustment
    // hint otherwise.
    if (m_shown.droppedBytes > 0)
        status += QLatin1Char('\n') + tr("Only its first %1 bytes are kept.").arg(size);
    else
        status += QLatin1Char('\n') + tr("Adjust the settings on the left until every line reads right.");
    m_status->setText(status);
    showRaw(m_shown.bytes);
}

bool CPrintoutPane::savePrintout(const QString& path, QString* error) const
{
    // Stable-load mode saves the sample lines built by renderSamples. Otherwise it saves the raw
    // burst.
    const QByteArray& bytes = m_stableLoad ? m_samplesShown : m_shown.bytes;
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The error is reported only when the caller asked for it.
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void CPrintoutPane::onSave()
{
    const QString path = CSaveFileDialog::getSaveFileName(
        this, tr("Save printout"), QDir::home().filePath(QStringLiteral("printout.txt")),
        tr("Printouts (*.txt);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!savePrintout(path, &error)) {
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("The printout could not be saved to %1: %2").arg(path, error));
        return;
    }
    // The path is shown with native separators.
    m_status->setText(tr("Saved to %1; \"tarelog decode\" reads it.").arg(QDir::toNativeSeparators(path)));
}

QString CPrintoutPane::visibleText(const QString& text)
{
    QString out = text;
    // Each UTF-16 unit is mapped on its own.
    for (QChar& c : out)
        c = visibleChar(c.unicode());
    return out;
}

QString CPrintoutPane::controlName(unsigned char byte)
{
    // Only 0x00 to 0x1F and 0x7F have names. The empty string tells showRaw to print the byte
    // itself.
    if (byte < 0x20)
        return QLatin1String(kControlNames[byte]);
    if (byte == 0x7F)
        return QStringLiteral("DEL");
    return QString();
}

void CPrintoutPane::showRaw(const QByteArray& bytes)
{
    // The control characters' symbols are specks at the usual sizes: the view
    // names each control byte in a shaded box in the view's own font instead.
    m_raw->clear();
    // For each hexDump row the offset and hex are kept as text, and the text column is rebuilt
    // from the bytes so control bytes get named boxes.
    QTextCursor cursor(m_raw->document());
    QTextCharFormat plain;
    QTextCharFormat box;
    box.setBackground(palette().color(QPalette::AlternateBase).darker(115));
    box.setForeground(palette().color(QPalette::Text));
    box.setFontWeight(QFont::Bold);
    const QStringList rows = hexDump(bytes).split(QLatin1Char('\n'));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (row > 0)
            cursor.insertBlock();
        // The dump's text column starts after the offset and the hex of a full row.
        constexpr int textColumn = 4 + 1 + 3 * kBytesPerRow + 2;
        cursor.insertText(rows.at(row).left(textColumn), plain);
        // row times kBytesPerRow is the same offset hexDump printed for that row.
        const QByteArray rowBytes = bytes.mid(row * kBytesPerRow, kBytesPerRow);
        for (const char b : rowBytes) {
            const auto byte = static_cast<unsigned char>(b);
            const QString name = controlName(byte);
            if (name.isEmpty()) {
                // Printable ASCII shows as itself and bytes of 0x80 or more as the middle dot.
                cursor.insertText(QString(byte < 0x80 ? QChar(byte) : QChar(kHighByte)), plain);
                continue;
            }
            cursor.insertText(name, box);
            cursor.insertText(QStringLiteral("\u2009"), plain); // a thin space between boxes
        }
    }
    // Without this the view would be left scrolled to the end of what was inserted.
    m_raw->moveCursor(QTextCursor::Start);
}

QString CPrintoutPane::hexDump(const QByteArray& bytes)
{
    QString out;
    for (qsizetype row = 0; row < bytes.size(); row += kBytesPerRow) {
        if (row > 0)
            out += QLatin1Char('\n');
        // The offset is at least 4 uppercase hex digits. For example, the second row starts "0008
        // ".
        out += QStringLiteral("%1 ").arg(row, 4, 16, QLatin1Char('0')).toUpper();
        QString text;
        for (int i = 0; i < kBytesPerRow; ++i) {
            if (row + i >= bytes.size()) {
                // A short last row is padded by three spaces per missing byte, so its text column
                // lines up with full rows.
                out += QLatin1String("   ");
                continue;
            }
            const auto byte = static_cast<unsigned char>(bytes.at(row + i));
            // For example, byte 0x0A adds " 0A" to the hex and ␊ to the text.
            out += QStringLiteral(" %1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
            text += byte < 0x80 ? visibleChar(byte) : QChar(kHighByte);
        }
        out += QLatin1String("  ") + text;
    }
    return out;
}
