// SPDX-License-Identifier: GPL-3.0-or-later
#include "MFCListCtrlEx.h"

#include "controls/CellCompare.h"
#include "controls/ComboBoxMCExt.h"
#include "controls/EditEx.h"
#include "controls/MonthCalCtrlEx.h"
#include "controls/RichEditCtrlEx.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

// Sends all cell painting to drawCell, which handles colours, the block, check boxes and hosted
// windows.
class CMFCListCtrlEx::CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(CMFCListCtrlEx* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_list->drawCell(painter, option, index);
    }

private:
    CMFCListCtrlEx* m_list;
};

namespace {

// One row's sort key with its item data and original position.
template<typename Key>
struct SortEntry
{
    // Rows are sorted by this key, and row is the old position, which applyOrder reads back.
    Key key;
    qint64 itemData;
    int row;
};

struct TextKey
{
    // The first eight bytes as a number; the full text is compared only when two prefixes are
    // equal.
    quint64 prefix;
    QByteArrayView text;
};

// Returns the old row numbers in their new order, the form applyOrder takes. Descending order only
// flips the comparison's sign, so rows that compare equal keep their order either way.
template<typename Key, typename Compare>
std::vector<int> sortedOrder(std::vector<SortEntry<Key>>& entries, Qt::SortOrder order, Compare compare)
{
    // Rows with equal item data compare equal. That is no strict ordering when
    // only some rows share item data, so only a merge sort, which stays within
    // bounds whatever the comparison says, may run it; it also keeps equal
    // rows in their order.
    const int sign = order == Qt::AscendingOrder ? 1 : -1;
    std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry<Key>& a, const SortEntry<Key>& b) {
        if (a.itemData == b.itemData)
            return false;
        return sign * compare(a.key, b.key) < 0;
    });
    std::vector<int> result(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        result[i] = entries[i].row;
    return result;
}

} // namespace

CMFCListCtrlEx::CMFCListCtrlEx(QWidget* parent)
    : QTableView(parent)
    , m_model(new CListModel(this))
{
    // The model is parented to the list, so it is destroyed with it.
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view never opens an editor of its own; openEditor starts one on a left mouse press.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    // The view's own scrolling during a drag is off; mouseMoveEvent scrolls through
    // scrollRowIntoView.
    setAutoScroll(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    // With per-item scrolling the vertical bar's value is a row number, which scrollRowIntoView
    // relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(RowHeight);
    rows->setDefaultSectionSize(RowHeight);
    // Every row has the height RowHeight; cellRect and paintEvent compute positions as row ×
    // RowHeight.
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // No sort mark at first; a column index of -1 shows none.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, &CMFCListCtrlEx::onHeaderClicked);
    // A double-click on a divider fits the column to its texts (the view's own
    // handling); either way, a width the operator sets is announced.
    header->viewport()->installEventFilter(this);
    // Resizes made by code, in InsertColumn or fitContent, come while no header button is held, so
    // they are not announced and leave fitting on.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_operatorOnHeader)
            return;
        // -1 in m_fittedLength switches automatic widening off for that column.
        if (column >= 0 && column < m_fittedLength.size())
            m_fittedLength[column] = -1;
        emit columnWidthSet(column, width);
    });

    // Scrolling takes the focus, which ends an open editor.
    auto takeFocus = [this] {
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
    };
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, takeFocus);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, takeFocus);
    // The connection is kept so that the destructor can cut it.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &CMFCListCtrlEx::onFocusChanged);
}

CMFCListCtrlEx::~CMFCListCtrlEx()
{
    // The children go after this part of the object; their focus changes must
    // not reach it.
    disconnect(m_focusConnection);
}

// ---- columns ----

int CMFCListCtrlEx::InsertColumn(int index, const QString& heading, int width, const QString& sample)
{
    index = std::clamp(index, 0, m_model->columnCount());
    m_model->insertColumnAt(index, heading);
    // 0 means nothing fitted yet, with fitting on.
    m_fittedLength.insert(index, 0);
    int pixels = ScaledWidth(width);
    if (!sample.isEmpty())
        pixels = std::max(pixels, ContentWidth(index, WidestDigitSample(sample)));
    horizontalHeader()->resizeSection(index, pixels);
    return index;
}

int CMFCListCtrlEx::ContentWidth(int column, QStringView text) const
{
    // As drawCell lays a cell out: the grid line takes a pixel of the section,
    // the text starts 2 (column 0) or 6 pixels in and ends a pixel short of the
    // edge; one pixel more for the rounding of the text's advance.
    const QFontMetricsF metrics(QApplication::font());
    const int left = column == 0 ? 2 : 6;
    // For example, text 50.3 px wide in column 1 takes ceil 51, plus 6 and 3, which gives 60.
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text.toString()))) + left + 1 + 1 + 1;
}

bool CMFCListCtrlEx::IsDateOrTime(QStringView text)
{
    // 2026-12-17, 17/12/2026, 17.12.26, 2026年12月17日; 02:13, 02:13:55, 02:13:55.250;
    // a date and a time with a space or a T between them.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(?:(?:\\d{1,4}([-/.])\\d{1,2}\\1\\d{1,4}|\\d{2,4}年\\d{1,2}月\\d{1,2}日)"
                       "(?:[ T]+\\d{1,2}:\\d{2}(?::\\d{2}(?:[.,]\\d+)?)?)?"
                       "|\\d{1,2}:\\d{2}(?::\\d{2}(?:[.,]\\d+)?)?)\\s*$"));
    // Longer or empty texts are rejected before the regular expression runs.
    if (text.size() > 40 || text.isEmpty())
        return false;
    return shape.match(text.toString()).hasMatch();
}

QString CMFCListCtrlEx::WidestDigitSample(QStringView text) const
{
    const QFontMetricsF metrics(QApplication::font());
    QChar widest = u'0';
    qreal widestAdvance = 0;
    // A later digit replaces the current widest only if it is strictly wider, so among equal
    // widths the lowest digit stays.
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        const qreal advance = metrics.horizontalAdvance(QChar(d));
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = QChar(d);
        }
    }
    QString sample = text.toString();
    for (QChar& c : sample)
        if (c >= u'0' && c <= u'9')
            c = widest;
    return sample;
}

void CMFCListCtrlEx::SetOperatorColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_fittedLength.size())
        return;
    // The operator's width wins: the column is no longer widened for its texts.
    m_fittedLength[column] = -1;
    horizontalHeader()->resizeSection(column, width);
}

void CMFCListCtrlEx::fitContent(int column, QStringView text)
{
    // Only a text longer than the one fitted to so far can need more room.
    if (column < 0 || column >= m_fittedLength.size() || m_fittedLength.at(column) < 0 ||
        text.size() <= m_fittedLength.at(column) || !IsDateOrTime(text))
        return;
    // The length is the text's size in UTF-16 units. It only grows, and the column is only ever
    // widened, never narrowed. For example, after "02:13" (5) a "2026-12-17 02:13" (16) is
    // measured again.
    m_fittedLength[column] = static_cast<int>(text.size());
    const int needed = ContentWidth(column, WidestDigitSample(text));
    if (horizontalHeader()->sectionSize(column) < needed)
        horizontalHeader()->resizeSection(column, needed);
}

void CMFCListCtrlEx::fitRow(int row)
{
    // Only columns still being fitted are measured.
    for (int c = 0; c < m_fittedLength.size(); ++c)
        if (m_fittedLength.at(c) >= 0)
            fitContent(c, m_model->text(row, c));
}

int CMFCListCtrlEx::ScaledWidth(int classicPixels) const
{
    // The cells are drawn in the application's font.
    constexpr int kClassicCharWidth = 6;
    const int charWidth = QFontMetrics(QApplication::font()).averageCharWidth();
    // Rounded scaling from a 6-pixel character width, never below the given width. For example,
    // 100 px with a 7-pixel font gives (700 + 3) / 6 = 117.
    return std::max(classicPixels, (classicPixels * charWidth + kClassicCharWidth / 2) / kClassicCharWidth);
}

bool CMFCListCtrlEx::DeleteColumn(int column)
{
    // The fitting entry goes even when the model later refuses; the model itself rejects an index
    // out of range.
    if (column >= 0 && column < m_fittedLength.size())
        m_fittedLength.removeAt(column);
    return m_model->removeColumnAt(column);
}

int CMFCListCtrlEx::GetHeaderItemCount() const
{
    return m_model->columnCount();
}

QString CMFCListCtrlEx::headerText(int column) const
{
    return m_model->heading(column);
}

bool CMFCListCtrlEx::SetColumnHeading(int column, const QString& heading)
{
    // Only the caption changes; width and alignment stay.
    return m_model->setHeading(column, heading);
}

// ---- rows ----

bool CMFCListCtrlEx::DeleteAllItems()
{
    // Every hosted window is deleted along with the editor records.
    for (const SEditCtrl& editor : std::as_const(m_editors))
        delete editor.hostedWindow.data();
    m_editors.clear();
    m_rowColors.clear();
    m_notes.clear();
    m_block = SCellBlock();
    m_previousValid = false;
    m_dragging = false;
    m_model->clearRows();
    invalidateItemDataIndex();
    viewport()->update();
    return true;
}

void CMFCListCtrlEx::rowsInserted(int first, int count)
{
    // Records at or after first move down by count. For example, one row inserted at 3 moves an
    // editor on row 5 to row 6.
    for (SColoredRow& entry : m_rowColors) {
        if (entry.row >= first)
            entry.row += count;
    }
    for (SEditCtrl& editor : m_editors) {
        if (editor.row >= first)
            editor.row += count;
    }
    invalidateItemDataIndex();
}

int CMFCListCtrlEx::InsertItem(int row, const QString& text)
{
    const int inserted = m_model->insertRowAt(row, text);
    rowsInserted(inserted, 1);
    // Only the first cell has text after an insert, so only column 0 is measured.
    fitContent(0, text);
    return inserted;
}

void CMFCListCtrlEx::removeEditorsOfRow(int row)
{
    // Walking backwards keeps removeAt from skipping the record after a removed one.
    for (qsizetype i = m_editors.size() - 1; i >= 0; --i) {
        if (m_editors.at(i).row == row) {
            delete m_editors.at(i).hostedWindow.data();
            m_editors.removeAt(i);
        }
    }
}

bool CMFCListCtrlEx::DeleteItem(int row)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    // The row's own editors and colours go first; the records after it then shift up by one.
    removeEditorsOfRow(row);
    m_rowColors.removeIf([row](const SColoredRow& entry) { return entry.row == row; });
    for (SColoredRow& entry : m_rowColors) {
        if (entry.row > row)
            --entry.row;
    }
    for (SEditCtrl& editor : m_editors) {
        if (editor.row > row)
            --editor.row;
    }
    m_model->removeRowAt(row);
    invalidateItemDataIndex();
    return true;
}

bool CMFCListCtrlEx::SetItemText(int row, int column, const QString& text)
{
    if (!m_model->setText(row, column, text))
        return false;
    // Only text that the model accepted is measured.
    fitContent(column, text);
    return true;
}

QString CMFCListCtrlEx::GetItemText(int row, int column) const
{
    return m_model->text(row, column);
}

bool CMFCListCtrlEx::SetItemData(int row, qint64 data)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    // Any change of item data can move which row a colour or note belongs to.
    invalidateItemDataIndex();
    return m_model->setItemData(row, data);
}

qint64 CMFCListCtrlEx::GetItemData(int row) const
{
    return m_model->itemData(row);
}

int CMFCListCtrlEx::GetItemCount() const
{
    return m_model->rowCount();
}

QList<int> CMFCListCtrlEx::SelectedRows() const
{
    QList<int> rows;
    // Ranges can cover the same row in several columns; sorting and unique leave each row once, in
    // ascending order.
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// ---- bulk ----

void CMFCListCtrlEx::BeginBulk(qsizetype rowsHint)
{
    m_model->beginBulk(rowsHint);
}

void CMFCListCtrlEx::AppendRow(qint64 itemData, const QByteArrayView* utf8Cells, int count)
{
    m_model->appendRow(itemData, utf8Cells, count);
}

void CMFCListCtrlEx::AppendRow(qint64 itemData, const QList<QByteArrayView>& utf8Cells)
{
    m_model->appendRow(itemData, utf8Cells.data(), static_cast<int>(utf8Cells.size()));
}

void CMFCListCtrlEx::AppendRow(qint64 itemData, const QStringList& cells)
{
    m_model->appendRow(itemData, cells);
}

void CMFCListCtrlEx::AppendEncodedRows(const char* data, const quint32* rowEnds, const qint64* itemData,
                                       int rows)
{
    m_model->appendEncoded(data, rowEnds, itemData, rows);
}

int CMFCListCtrlEx::EndBulk()
{
    // Read before endBulk, since rowCount only counts published rows; this is where the new rows
    // begin.
    const int before = m_model->rowCount();
    const int added = m_model->endBulk();
    if (added > 0) {
        rowsInserted(before, added);
        // Rows of one search share their shape: the first of each batch speaks for it.
        fitRow(before);
    }
    return added;
}

// ---- sorting ----

void CMFCListCtrlEx::SetColumnType(int column, int kind)
{
    for (qsizetype i = 0; i < m_columnTypes.size(); ++i) {
        if (m_columnTypes.at(i).column == column) {
            m_columnTypes.removeAt(i);
            break;
        }
    }
    // A column has at most one type; a later call replaces the earlier one.
    m_columnTypes.append({kind, column});
    if (column == m_lastComparedColumn)
        m_lastComparedColumn = -1;
}

void CMFCListCtrlEx::RemoveSortMark()
{
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void CMFCListCtrlEx::onHeaderClicked(int column)
{
    // The header may have flipped its mark itself; ours is the one that counts.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    SortByColumn(column, order);
    emit columnClicked(column);
}

void CMFCListCtrlEx::settleComparedColumn(int column)
{
    if (column == m_lastComparedColumn)
        return;
    // Moving to another column also hides the cell block.
    m_block.active = false;
    m_lastComparedColumn = column;
    m_cachedKind = 0;
    for (const SColumnTypes& type : std::as_const(m_columnTypes)) {
        if (type.column == column) {
            // Negative kinds count as Text, and a column without a type is Text too.
            m_cachedKind = std::max(type.kind, 0);
            break;
        }
    }
}

int CMFCListCtrlEx::CompareItems(int rowA, int rowB, int column)
{
    // Rows with the same item data are always equal, whatever their texts.
    if (GetItemData(rowA) == GetItemData(rowB))
        return 0;
    settleComparedColumn(column);
    return CellCompare::compare(m_cachedKind, m_model->textUtf8(rowA, column),
                                m_model->textUtf8(rowB, column));
}

void CMFCListCtrlEx::SortByColumn(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    // The mark is set even when nothing is sorted below.
    horizontalHeader()->setSortIndicator(column, order);
    const int n = GetItemCount();
    if (n < 2 || column < 0 || column >= GetHeaderItemCount())
        return;
    // When every row has the same item data all rows compare equal before
    // their texts are even looked at: nothing moves, and the block stays.
    const qint64 first = GetItemData(0);
    bool differ = false;
    for (int row = 1; row < n && !differ; ++row)
        differ = GetItemData(row) != first;
    if (!differ)
        return;
    settleComparedColumn(column);

    std::vector<int> rowOrder;
    // The keys hold views into the model, which stay valid because the model does not change until
    // applyOrder.
    auto fill = [&](auto& entries, auto key) {
        entries.resize(static_cast<size_t>(n));
        for (int row = 0; row < n; ++row)
            entries[static_cast<size_t>(row)] = {key(m_model->textUtf8(row, column)), GetItemData(row), row};
    };
    switch (m_cachedKind) {
    case CellCompare::Text:
    case CellCompare::ReversedText: {
        std::vector<SortEntry<TextKey>> entries;
        fill(entries, [](QByteArrayView text) { return TextKey{CellCompare::textPrefixKey(text), text}; });
        // ReversedText negates every comparison, so its ascending order is Text's descending
        // order.
        const int sign = m_cachedKind == CellCompare::Text ? 1 : -1;
        rowOrder = sortedOrder(entries, order, [sign](const TextKey& a, const TextKey& b) {
            // Unequal prefixes decide alone. Equal prefixes fall back to the full comparison, as
            // the prefix only agrees with compareText when keys differ.
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix ? -sign : sign;
            return sign * CellCompare::compareText(a.text, b.text);
        });
        break;
    }
    case CellCompare::Integer: {
        std::vector<SortEntry<qint64>> entries;
        fill(entries, CellCompare::leadingInteger);
        rowOrder =
            sortedOrder(entries, order, [](qint64 a, qint64 b) { return a == b ? 0 : (a < b ? -1 : 1); });
        break;
    }
    case CellCompare::Real: {
        std::vector<SortEntry<double>> entries;
        fill(entries, CellCompare::leadingReal);
        rowOrder =
            sortedOrder(entries, order, [](double a, double b) { return a == b ? 0 : (a < b ? -1 : 1); });
        break;
    }
    case CellCompare::DateTime: {
        std::vector<SortEntry<std::optional<double>>> entries;
        fill(entries, CellCompare::dateTimeSeconds);
        rowOrder = sortedOrder(entries, order, CellCompare::compareDateTimes);
        break;
    }
    default:
        // Every pair compares equal: the order stays.
        return;
    }
    m_model->applyOrder(rowOrder);
    // Rows have moved, so anything looked up by row from item data must be found again.
    invalidateItemDataIndex();
    viewport()->update();
}

// ---- colours and editors ----

void CMFCListCtrlEx::SetRowColors(int row, const QColor& text, const QColor& background)
{
    // A row value has one entry; setting it again replaces the colours.
    m_rowColors.removeIf([row](const SColoredRow& entry) { return entry.row == row; });
    m_rowColors.append({row, text, background});
    viewport()->update();
}

const SColoredRow* CMFCListCtrlEx::rowColorFor(int row) const
{
    if (m_rowColors.isEmpty())
        return nullptr;
    if (!m_itemDataIndexValid) {
        m_itemDataIndex.clear();
        const int n = GetItemCount();
        // Filled from the last row to the first, so when several rows share item data the lowest
        // row is kept.
        for (int i = n - 1; i >= 0; --i)
            m_itemDataIndex.insert(GetItemData(i), i);
        m_itemDataIndexValid = true;
    }
    for (const SColoredRow& entry : m_rowColors) {
        const auto found = m_itemDataIndex.constFind(entry.row);
        // An entry's row value is first looked up as item data, and the matching row is coloured.
        // Only when no row has that item data is it taken as a row number.
        const int resolved = found != m_itemDataIndex.constEnd() ? found.value() : entry.row;
        if (resolved == row)
            return &entry;
    }
    return nullptr;
}

void CMFCListCtrlEx::AddEditor(const SEditCtrl& editor)
{
    // Records are not merged; a second record for a cell is found only if the first no longer
    // matches.
    m_editors.append(editor);
    viewport()->update();
}

bool CMFCListCtrlEx::ReplaceEditor(const SEditCtrl& editor)
{
    for (SEditCtrl& e : m_editors) {
        // Only an exact row and column match is replaced; a kAnyRow record matches only another
        // kAnyRow record.
        if (e.row == editor.row && e.column == editor.column) {
            e = editor;
            return true;
        }
    }
    return false;
}

const SEditCtrl* CMFCListCtrlEx::FindEditor(int row, int column) const
{
    for (const SEditCtrl& editor : m_editors) {
        // The first matching record in the list wins. A kAnyRow record covers every existing row,
        // but not rows beyond the last.
        if ((editor.row == row || (editor.row == SEditCtrl::kAnyRow && row >= 0 && row < GetItemCount())) &&
            editor.column == column)
            return &editor;
    }
    return nullptr;
}

SEditCtrl* CMFCListCtrlEx::findEditor(int row, int column)
{
    for (SEditCtrl& editor : m_editors) {
        if ((editor.row == row || (editor.row == SEditCtrl::kAnyRow && row >= 0 && row < GetItemCount())) &&
            editor.column == column)
            return &editor;
    }
    return nullptr;
}

void CMFCListCtrlEx::SetCellNote(qint64 itemData, int column, const QString& note)
{
    // Notes are keyed by item data, so a note stays with its row through sorting and inserts; an
    // empty note removes the key.
    if (note.isEmpty())
        m_notes.remove({itemData, column});
    else
        m_notes.insert({itemData, column}, note);
    viewport()->update();
}

QString CMFCListCtrlEx::CellNote(int row, int column) const
{
    if (m_notes.isEmpty() || row < 0 || row >= GetItemCount())
        return {};
    return m_notes.value({GetItemData(row), column});
}

void CMFCListCtrlEx::ClearCellNotes()
{
    m_notes.clear();
    viewport()->update();
}

void CMFCListCtrlEx::toggleCheckBox(int row, int column)
{
    SEditCtrl* editor = findEditor(row, column);
    // A read-only value of 1 blocks the toggle; other nonzero values only draw the box pale.
    if (!editor || editor->kind != SEditCtrl::CheckBox || editor->readOnly == 1)
        return;
    editor->checked = editor->checked ? 0 : 1;
    // The cell's text records the state, so it is stored, sorted and copied like any other text.
    SetItemText(row, column, editor->checked ? QStringLiteral("√") : QStringLiteral("×"));
    // The whole width of the row is repainted, not only the box.
    viewport()->update(QRect(0, cellRect(row, column).y(), viewport()->width(), RowHeight));
    emit cellEdited(row, column);
}

// ---- painting ----

QRect CMFCListCtrlEx::cellRect(int row, int column) const
{
    // Rows all have the same height, so rows beyond the last have a place too.
    const int y = row * RowHeight - verticalHeader()->offset();
    const int x = columnViewportPosition(column);
    const int w = column >= 0 && column < GetHeaderItemCount() ? columnWidth(column) : 0;
    return QRect(x, y, w, RowHeight);
}

void CMFCListCtrlEx::drawCell(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const int row = index.row();
    const int column = index.column();
    const SEditCtrl* editor = FindEditor(row, column);
    if (editor && editor->kind == SEditCtrl::HostedWindow) {
        // A hosted window is kept on its cell: each paint moves it there, mapping into its
        // parent's coordinates when the viewport is not that parent.
        if (QWidget* window = editor->hostedWindow.data()) {
            QRect target = option.rect;
            if (window->parentWidget() && window->parentWidget() != viewport())
                target.moveTopLeft(viewport()->mapTo(window->parentWidget(), target.topLeft()));
            if (window->geometry() != target)
                window->setGeometry(target);
        }
        return;
    }

    const SColoredRow* colors = rowColorFor(row);
    QColor textColor = colors && colors->text.isValid() ? colors->text : palette().color(QPalette::Text);
    QColor background;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // A selected row uses the highlight only while the list has focus; otherwise it gets the
    // disabled text colour as background and keeps its own text colour.
    if (selected && hasFocus()) {
        background = palette().color(QPalette::Active, QPalette::Highlight);
        textColor = palette().color(QPalette::Active, QPalette::HighlightedText);
    } else if (selected) {
        background = palette().color(QPalette::Disabled, QPalette::Text);
    } else if (m_block.active && m_block.contains(row, column)) {
        background = QColor(BlockColor);
    } else {
        background =
            colors && colors->background.isValid() ? colors->background : palette().color(QPalette::Base);
    }
    painter->fillRect(option.rect, background);

    // These insets are what ContentWidth adds to a text's width.
    const QRect textRect = option.rect.adjusted(column == 0 ? 2 : 6, 1, -1, -1);
    if (editor && editor->kind == SEditCtrl::CheckBox) {
        drawCheckBox(painter, textRect, *editor);
        return;
    }
    const QFont font = QApplication::font();
    painter->setFont(font);
    painter->setPen(textColor);
    const QString text = m_model->text(row, column);
    // A text too long for the cell ends in an ellipsis.
    const QString shown =
        QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width(), Qt::TextSingleLine);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (!m_notes.isEmpty() && !CellNote(row, column).isEmpty()) {
        // A small triangle in the upper right corner, as spreadsheets mark a comment.
        const QRect r = option.rect;
        const QPoint corner[] = {{r.right() - 6, r.top()}, {r.right(), r.top()}, {r.right(), r.top() + 6}};
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(NoteColor));
        painter->drawPolygon(corner, 3);
        painter->restore();
    }
}

void CMFCListCtrlEx::drawCheckBox(QPainter* painter, const QRect& rect, const SEditCtrl& editor) const
{
    const int w = rect.width();
    const int h = rect.height();
    // A box 16 wide and 15 high is centred when there is room. For example, a width of 30 puts x0
    // at left + 7.
    const int x0 = w > 15 ? rect.left() + (w - 16) / 2 : rect.left();
    const int y0 = h > 14 ? rect.top() + (h - 15) / 2 : rect.top();
    const bool pale = editor.readOnly != 0;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Outer square (x0, y0)-(x0 + 15, y0 + 15), right and bottom exclusive.
    painter->fillRect(QRect(x0, y0, 15, 15), Qt::white);
    painter->setPen(pale ? QColor(212, 213, 213) : QColor(142, 143, 143));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(x0, y0, 14, 14));
    // Inner square (x0 + 2, y0 + 2)-(x0 + 13, y0 + 13).
    painter->fillRect(QRect(x0 + 2, y0 + 2, 11, 11), QColor(230, 230, 240));
    painter->setPen(QColor(184, 187, 191));
    painter->drawRect(QRect(x0 + 2, y0 + 2, 10, 10));
    if (editor.checked == 1) {
        QPen tick(pale ? QColor(163, 221, 152) : QColor(113, 171, 22), 2);
        painter->setPen(tick);
        const QPoint points[] = {{x0 + 1, y0 + 8}, {x0 + 5, y0 + 13}, {x0 + 13, y0 + 1}};
        painter->drawPolyline(points, 3);
    }
    painter->restore();
}

QRect CMFCListCtrlEx::blockRect(const SCellBlock& block) const
{
    // The union of the two corner cells, whichever corner is the anchor.
    return cellRect(block.anchorRow, block.anchorColumn) | cellRect(block.endRow, block.endColumn);
}

void CMFCListCtrlEx::drawBlockFrame(QPainter& painter) const
{
    // The header sits above the viewport, so its bottom edge is y = 0 here.
    constexpr int headerBottom = 0;
    const QRect r = blockRect(m_block);
    const int left = r.x();
    const int right = r.x() + r.width();
    const int top = r.y();
    const int bottom = r.y() + r.height();
    // Nothing is drawn when the block lies wholly above the viewport or has no width.
    if (bottom <= headerBottom || r.width() <= 0)
        return;
    QPen pen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawLine(left, bottom, right, bottom);
    if (top < headerBottom) {
        // The block's top lies behind the header: no top edge.
        painter.drawLine(right, bottom, right, headerBottom);
        painter.drawLine(left, headerBottom, left, bottom);
    } else if (top == headerBottom) {
        painter.drawLine(right, bottom, right, top);
        painter.drawLine(left, top, left, bottom);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(left, top, right, top);
    } else {
        painter.drawLine(right, bottom, right, top);
        painter.drawLine(right, top, left, top);
        painter.drawLine(left, top, left, bottom);
    }
}

void CMFCListCtrlEx::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // Runs after the view has painted, so the strip and the block frame lie over the cells.
    if (m_sortColumn >= 0 && m_sortColumn < GetHeaderItemCount()) {
        // The sorted column's strip is tinted below the last row.
        const int top = GetItemCount() * RowHeight - verticalHeader()->offset();
        if (top < viewport()->height()) {
            QPainter painter(viewport());
            const QRect strip(columnViewportPosition(m_sortColumn), std::max(top, 0),
                              columnWidth(m_sortColumn), viewport()->height() - std::max(top, 0));
            // The strip's colour is the base colour, slightly darkened.
            painter.fillRect(strip, palette().color(QPalette::Base).darker(104));
        }
    }
    if (m_block.active) {
        QPainter painter(viewport());
        drawBlockFrame(painter);
    }
}

// ---- the cell block ----

void CMFCListCtrlEx::SetBlock(int anchorRow, int anchorColumn, int endRow, int endColumn)
{
    // The anchor is set first, and then the end, each with its own repaint.
    setBlockEnd(anchorRow, anchorColumn, true);
    setBlockEnd(endRow, endColumn, false);
}

void CMFCListCtrlEx::setBlockEnd(int row, int column, bool newAnchor)
{
    if (m_block.active) {
        // The old block is kept so that its frame is repainted away too.
        m_previousBlock = m_block;
        m_previousValid = true;
    }
    if (newAnchor) {
        m_block.anchorRow = row;
        m_block.anchorColumn = column;
    } else if (m_block.endRow == row && m_block.endColumn == column) {
        return;
    }
    m_block.endRow = row;
    m_block.endColumn = column;
    m_block.active = true;
    QRect dirty = blockRect(m_block);
    if (m_previousValid)
        dirty |= blockRect(m_previousBlock);
    // The 2-pixel margin covers the width of the frame's pen.
    viewport()->update(dirty.adjusted(-2, -2, 2, 2));
}

QString CMFCListCtrlEx::BlockText(bool wholeRows) const
{
    if (m_block.anchorRow < 0)
        return QString();
    // top(), bottom(), left() and right() are taken from the block, not the raw anchor and end
    // fields. With wholeRows every column is included.
    const int first = wholeRows ? 0 : m_block.left();
    const int last = wholeRows ? GetHeaderItemCount() - 1 : m_block.right();
    QString text;
    for (int row = m_block.top(); row <= m_block.bottom(); ++row) {
        // Rows end with CRLF and cells are separated by TABs, so a 2×2 block gives "a\tb\r\nc\td".
        if (row > m_block.top())
            text += QLatin1String("\r\n");
        for (int column = first; column <= last; ++column) {
            if (column > first)
                text += QLatin1Char('\t');
            text += GetItemText(row, column);
        }
    }
    return text;
}

void CMFCListCtrlEx::copyText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void CMFCListCtrlEx::OnCopy()
{
    if (m_block.anchorRow >= 0)
        copyText(BlockText(false));
}

void CMFCListCtrlEx::OnCopyRow()
{
    if (m_block.anchorRow >= 0)
        copyText(BlockText(true));
}

void CMFCListCtrlEx::OnPaste()
{
    if (m_block.anchorRow < 0)
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // Lines may end in CRLF or LF; a '\r' is removed from each line before its fields are split.
    const QStringList lines = clipboard->text().split(QLatin1Char('\n'));
    const int rows = GetItemCount();
    const int columns = GetHeaderItemCount();
    for (int n = 0; n < lines.size(); ++n) {
        // Pasting starts at the block's top-left cell and stops at the last row; columns beyond
        // the last are dropped.
        const int row = m_block.top() + n;
        if (row >= rows)
            break;
        QString line = lines.at(n);
        line.remove(QLatin1Char('\r'));
        const QStringList fields = line.split(QLatin1Char('\t'));
        int f = 0;
        int column = m_block.left();
        while (f < fields.size() && column < columns) {
            const SEditCtrl* editor = FindEditor(row, column);
            const bool textKind =
                editor &&
                (editor->kind == SEditCtrl::SingleLineEdit || editor->kind == SEditCtrl::MultiLineEdit ||
                 editor->kind == SEditCtrl::EditableCombo || editor->kind == SEditCtrl::RichEdit);
            // Only cells with a text editor take a field, each followed by a cellEdited signal.
            if (textKind) {
                SetItemText(row, column, fields.at(f));
                emit cellEdited(row, column);
                ++f;
                ++column;
            } else {
                f += 2;
                column += 2;
            }
        }
    }
}

void CMFCListCtrlEx::OnCommand(int id)
{
    switch (id) {
    case ID_LIST_COPY:
        OnCopy();
        break;
    case ID_LIST_COPYROW:
        OnCopyRow();
        break;
    case ID_LIST_PASTE:
        OnPaste();
        break;
    default:
        break;
    }
}

// ---- tooltips and context menu ----

QString CMFCListCtrlEx::ToolTipTextAt(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return QString();
    QString text = GetItemText(index.row(), index.column());
    if (text.size() > ToolTipLength) {
        // Never leave half a surrogate pair behind.
        const int cut = text.at(ToolTipLength - 1).isHighSurrogate() ? ToolTipLength - 1 : ToolTipLength;
        text.truncate(cut);
    }
    // A cell's note follows its text, whole.
    if (const QString note = CellNote(index.row(), index.column()); !note.isEmpty())
        text = text.isEmpty() ? note : text + QLatin1Char('\n') + note;
    return text;
}

QMenu* CMFCListCtrlEx::CreateContextMenu(const QPoint& viewportPos)
{
    const int row = rowAt(viewportPos.y());
    // A point below the last row gets no menu.
    if (row < 0)
        return nullptr;
    const int column = columnAt(viewportPos.x());
    auto* menu = new QMenu(this);
    // These texts are the same in every language.
    auto add = [this, menu](const QString& text, int id) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    add(QStringLiteral("复制"), ID_LIST_COPY);
    add(QStringLiteral("复制整行"), ID_LIST_COPYROW);
    const SEditCtrl* editor = FindEditor(row, column);
    // Paste is offered only on cells that OnPaste would fill.
    if (editor && (editor->kind == SEditCtrl::SingleLineEdit || editor->kind == SEditCtrl::MultiLineEdit ||
                   editor->kind == SEditCtrl::EditableCombo || editor->kind == SEditCtrl::RichEdit))
        add(QStringLiteral("粘贴"), ID_LIST_PASTE);
    return menu;
}

void CMFCListCtrlEx::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(event->pos());
    if (!menu)
        return;
    // The menu is deleted when it closes; popup() returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool CMFCListCtrlEx::eventFilter(QObject* watched, QEvent* event)
{
    // A button held on the header marks the resizes that follow as the operator's, for the
    // sectionResized handler.
    if (watched == horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_operatorOnHeader = true;
            break;
        case QEvent::MouseButtonRelease:
            m_operatorOnHeader = false;
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

bool CMFCListCtrlEx::viewportEvent(QEvent* event)
{
    // Every tooltip event is handled here, so the view's own tooltip never shows.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipTextAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            const QModelIndex index = indexAt(help->pos());
            QRect rect = cellRect(index.row(), index.column());
            // The tooltip's area is kept within the visible width of the viewport.
            rect.setRight(std::min(rect.right(), viewport()->width() - 1));
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

// ---- mouse and keys ----

void CMFCListCtrlEx::scrollRowIntoView(int row)
{
    QScrollBar* bar = verticalScrollBar();
    const int y = cellRect(row, 0).y();
    // Above the top, the bar moves up by whole rows, rounding a partial row up. With a row height
    // of 20, y = -30 moves the bar by -2.
    if (y < 0)
        bar->setValue(bar->value() + y / RowHeight - (y % RowHeight ? 1 : 0));
    else if (y + RowHeight > viewport()->height())
        bar->setValue(row - std::max(1, viewport()->height() / RowHeight) + 1);
}

void CMFCListCtrlEx::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Remembered so that the release can tell a click on one cell from a drag.
    m_pressedCell = index;
    if (index.isValid() && !m_editorOpen) {
        const int row = index.row();
        const int column = index.column();
        const bool right = event->button() == Qt::RightButton;
        // A right click inside the block keeps it, so the menu copies what was marked. Shift
        // extends from the existing anchor.
        if (event->button() == Qt::LeftButton || (right && !m_block.contains(row, column))) {
            m_dragging = true;
            setFocus(Qt::MouseFocusReason);
            const bool extend = event->modifiers().testFlag(Qt::ShiftModifier) && m_block.anchorRow >= 0;
            setBlockEnd(row, column, !extend);
        }
    }
    QTableView::mousePressEvent(event);
    // The editor opens after the view's own handling, so the press has already updated the
    // selection.
    if (event->button() == Qt::LeftButton && index.isValid() && !m_editorOpen)
        openEditor(index.row(), index.column());
}

void CMFCListCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && !m_editorOpen && GetItemCount() > 0 && GetHeaderItemCount() > 0) {
        QPoint pos = event->position().toPoint();
        // The point is clamped to the last column's left edge and the last row's top, so dragging
        // past them still hits a cell.
        pos.setX(std::min(pos.x(), columnViewportPosition(GetHeaderItemCount() - 1)));
        pos.setY(std::min(pos.y(), cellRect(GetItemCount() - 1, 0).y()));
        const QModelIndex index = indexAt(pos);
        if (index.isValid()) {
            setBlockEnd(index.row(), index.column(), false);
            // Near the top or bottom edge, within one row height, the drag scrolls the row into
            // view.
            if (pos.y() > viewport()->height() - RowHeight || pos.y() < RowHeight)
                scrollRowIntoView(index.row());
        }
        // A drag marks the cell block only: the view's own handling would also
        // select every row the pointer crosses.
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void CMFCListCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A check box toggles only when press and release land on the same cell.
    if (index.isValid() && index == m_pressedCell)
        toggleCheckBox(index.row(), index.column());
}

void CMFCListCtrlEx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_C && event->modifiers().testFlag(Qt::ControlModifier)) {
        // The view's own copy would put only the current cell on the clipboard.
        OnCopy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CMFCListCtrlEx::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Selected cells are painted differently with and without focus.
    viewport()->update();
}

void CMFCListCtrlEx::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // Losing focus ends a drag.
    m_dragging = false;
    viewport()->update();
}

void CMFCListCtrlEx::wheelEvent(QWheelEvent* event)
{
    // Taking focus on the wheel ends an open editor, as scrolling by the bar does.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    QTableView::wheelEvent(event);
}

// ---- in-place editors ----

void CMFCListCtrlEx::openEditor(int row, int column)
{
    // The cell is recorded even when no editor record is found.
    m_editRow = row;
    m_editColumn = column;
    QRect rect = cellRect(row, column);
    const SEditCtrl* record = FindEditor(row, column);
    if (!record)
        return;
    // A record with a later lastColumn widens the editor across that many columns.
    if (record->lastColumn > column && record->lastColumn < GetHeaderItemCount()) {
        const QRect last = cellRect(row, record->lastColumn);
        rect.setWidth(last.x() + last.width() - rect.x());
    }
    if (m_block.active) {
        m_block.active = false;
        viewport()->update();
    }
    const int kind = record->kind;
    const QString choices = record->choices;
    const QString text = GetItemText(row, column);
    m_editStartText = text;
    auto dropOld = [this](QWidget* old) {
        // Focus goes to the list before the old editor is hidden; deleteLater frees it once
        // control returns to the event loop.
        if (old) {
            setFocus(Qt::OtherFocusReason);
            old->hide();
            old->deleteLater();
        }
    };

    switch (kind) {
    case SEditCtrl::SingleLineEdit: {
        m_editorOpen = true;
        dropOld(m_edit);
        auto* edit = new CEditEx(viewport());
        connect(edit, &CEditEx::finishRequested, this, &CMFCListCtrlEx::finishEditor);
        edit->setFont(font());
        edit->setGeometry(rect);
        // At most 254 UTF-16 units of the cell's text go into the editor.
        edit->setText(text.left(254));
        edit->selectAll();
        m_edit = edit;
        break;
    }
    case SEditCtrl::MultiLineEdit:
    case SEditCtrl::RichEdit: {
        m_editorOpen = true;
        dropOld(m_richEdit);
        auto* edit = new CRichEditCtrlEx(viewport());
        connect(edit, &CRichEditCtrlEx::finishRequested, this, &CMFCListCtrlEx::finishEditor);
        // The object name is the control id of the kind of editor.
        edit->setObjectName(QString::number(kind == SEditCtrl::RichEdit
                                                ? CRichEditCtrlEx::RichEditControlId
                                                : CRichEditCtrlEx::MultiLineControlId));
        edit->setFont(font());
        edit->setGeometry(rect);
        edit->setVerticalScrollBarPolicy(kind == SEditCtrl::RichEdit ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
        edit->setPlainText(text.left(254));
        if (kind == SEditCtrl::MultiLineEdit)
            edit->selectAll();
        m_richEdit = edit;
        break;
    }
    case SEditCtrl::EditableCombo:
    case SEditCtrl::FixedCombo:
    case SEditCtrl::DescribedCombo: {
        m_editorOpen = true;
        dropOld(m_combo);
        CComboBoxExt* combo =
            kind == SEditCtrl::DescribedCombo ? new CComboBoxMCExt(viewport()) : new CComboBoxExt(viewport());
        connect(combo, &CComboBoxExt::finishRequested, this, &CMFCListCtrlEx::finishEditor);
        if (kind == SEditCtrl::EditableCombo)
            combo->makeEditable();
        combo->setFont(font());
        combo->setGeometry(rect);
        combo->setChoices(choices, text);
        m_combo = combo;
        break;
    }
    case SEditCtrl::MonthCalendar: {
        m_editorOpen = true;
        dropOld(m_calendar);
        auto* calendar = new CMonthCalCtrlEx(viewport());
        connect(calendar, &CMonthCalCtrlEx::finishRequested, this, &CMFCListCtrlEx::finishEditor);
        calendar->setFont(font());
        const int right = rect.x() + rect.width();
        // The calendar has a fixed size and is aligned to the right edge of the editor area.
        calendar->setGeometry(
            QRect(QPoint(right - CMonthCalCtrlEx::Size.width(), rect.y()), CMonthCalCtrlEx::Size));
        const QByteArray utf8 = text.toUtf8();
        // Whole days of the key are taken as a Julian day number. A text that is no date-time
        // leaves the calendar's date as it was.
        if (const auto seconds = CellCompare::dateTimeSeconds(utf8))
            calendar->setSelectedDate(
                QDate::fromJulianDay(static_cast<qint64>(std::floor(*seconds / 86400.0))));
        m_calendar = calendar;
        break;
    }
    default:
        // Check boxes, hosted windows and unknown kinds open nothing.
        return;
    }

    m_editKind = kind;
    QWidget* editor = kind == SEditCtrl::SingleLineEdit ? static_cast<QWidget*>(m_edit.data())
                      : kind == SEditCtrl::MultiLineEdit || kind == SEditCtrl::RichEdit
                          ? static_cast<QWidget*>(m_richEdit.data())
                      : kind == SEditCtrl::MonthCalendar ? static_cast<QWidget*>(m_calendar.data())
                                                         : static_cast<QWidget*>(m_combo.data());
    m_activeEditor = editor;
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    // Fixed lists drop down at once, since there is nothing to type.
    if ((kind == SEditCtrl::FixedCombo || kind == SEditCtrl::DescribedCombo) && m_combo)
        m_combo->showPopup();
}

bool CMFCListCtrlEx::isInsideEditor(const QWidget* widget) const
{
    const QWidget* editor = m_activeEditor.data();
    if (!editor || !widget)
        return false;
    if (widget == editor || editor->isAncestorOf(widget))
        return true;
    // The combo's drop-down list is a window of its own.
    if (editor == m_combo.data() && m_combo->view() && widget->window() == m_combo->view()->window())
        return true;
    return false;
}

void CMFCListCtrlEx::onFocusChanged(QWidget*, QWidget* now)
{
    // Focus leaving the application (a null widget) keeps the editor open; focus anywhere else
    // outside it closes it.
    if (!m_editorOpen || !m_activeEditor || !now || isInsideEditor(now))
        return;
    finishEditor();
}

void CMFCListCtrlEx::finishEditor()
{
    if (!m_editorOpen || !m_activeEditor)
        return;
    QWidget* editor = m_activeEditor.data();
    QString value;
    bool commit = false;
    switch (m_editKind) {
    case SEditCtrl::SingleLineEdit:
        value = m_edit->text();
        commit = m_edit->commit();
        // The commit flag is cleared once it has been read.
        m_edit->setCommit(false);
        break;
    case SEditCtrl::MultiLineEdit:
    case SEditCtrl::RichEdit:
        value = m_richEdit->toPlainText();
        commit = m_richEdit->commit();
        m_richEdit->setCommit(false);
        break;
    case SEditCtrl::MonthCalendar:
        value = m_calendar->value();
        commit = m_calendar->commit();
        m_calendar->setCommit(false);
        break;
    default:
        value = m_combo->value();
        commit = m_combo->commit();
        m_combo->setCommit(false);
        m_combo->hidePopup();
        break;
    }
    const int row = m_editRow;
    const int column = m_editColumn;
    // The cell is written only when committed and changed, and the short-circuit skips SetItemText
    // otherwise.
    const bool changed = commit && value != GetItemText(row, column) && SetItemText(row, column, value);

    // The state is cleared before setFocus, so the focus change it causes finds no open editor and
    // does not call this again.
    m_editorOpen = false;
    m_activeEditor = nullptr;
    // Focus comes back to the list only if the editor held it.
    if (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    editor->hide();
    if (changed)
        emit cellEdited(row, column);
}
