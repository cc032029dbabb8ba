// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/ListModel.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTableView>

#include <memory>

class QMenu;
class CEditEx;
class CRichEditCtrlEx;
class CComboBoxExt;
class CMonthCalCtrlEx;

// Context-menu commands of the list.
inline constexpr int ID_LIST_COPY = 1025;
inline constexpr int ID_LIST_COPYROW = 1026;
inline constexpr int ID_LIST_PASTE = 1027;

// Sort kind of one column (CellCompare::Kind); a column without an entry sorts as text.
struct SColumnTypes
{
    int kind = 0;
    int column = 0;
};

// Colours of one row. The row is first looked up as item data, then as a row index.
struct SColoredRow
{
    int row = 0;
    QColor text;
    QColor background;
};

// The in-place editor of one cell, or (row kAnyRow) of every cell of a column.
struct SEditCtrl
{
    static constexpr int kAnyRow = -1;

    enum Kind
    {
        SingleLineEdit = 0,
        MultiLineEdit = 1,
        EditableCombo = 2,
        FixedCombo = 3,     // dropped down at once
        DescribedCombo = 4, // items "word|description" or "word<TAB>description"
        HostedWindow = 5,   // the caller's window, kept over the cell
        MonthCalendar = 6,
        RichEdit = 7,
        CheckBox = 8, // drawn by the list, toggled by a click
    };

    int row = 0;
    int column = 0;
    int lastColumn = -1; // when greater than column, the editor reaches to this column's right edge
    QString choices;     // combo items separated by "$"
    int checked = 0;     // check box: 1 checked
    int readOnly = 0;    // check box: 1 ignores clicks; any non-zero value draws it pale
    int kind = SingleLineEdit;
    QPointer<QWidget> hostedWindow; // destroyed with the record's row
};

// Report-style table of text rows over a compact model: 18-pixel rows, grid
// lines, full-row selection of several rows, a rectangular cell block marked
// with the mouse and copied as tab-separated text, tooltips with the cell
// text, header-click sorting by a per-column kind, a row-colour table and a
// cell-editor table kept in step with row insertions and deletions.
class CMFCListCtrlEx : public QTableView
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 18;
    static constexpr QRgb BlockColor = qRgb(198, 214, 239);
    static constexpr int ToolTipLength = 79;

    struct SCellBlock
    {
        int anchorRow = -1;
        int anchorColumn = -1;
        int endRow = -1;
        int endColumn = -1;
        bool active = false;

        int top() const { return std::min(anchorRow, endRow); }
        int bottom() const { return std::max(anchorRow, endRow); }
        int left() const { return std::min(anchorColumn, endColumn); }
        int right() const { return std::max(anchorColumn, endColumn); }
        bool contains(int row, int column) const
        {
            return row >= top() && row <= bottom() && column >= left() && column <= right();
        }
    };

    explicit CMFCListCtrlEx(QWidget* parent = nullptr);
    ~CMFCListCtrlEx() override;

    // Columns (headings left-aligned). width is in pixels of the classic 8-point
    // dialog font (6 pixels a character on average) and is scaled to the list's
    // font. A sample of what the column will hold (a date and time, say) makes
    // it at least as wide as that sample needs.
    int InsertColumn(int index, const QString& heading, int width, const QString& sample = QString());
    int ScaledWidth(int classicPixels) const;
    // The width a column needs to show text whole in its cells: the text in the
    // cells' font, the cell's margins and the grid line.
    int ContentWidth(int column, QStringView text) const;
    // Dates and times: a column whose cells hold them grows, as their rows
    // arrive, to show them whole (the average character width underrates
    // digits), unless the operator has given it a width. Other texts leave the
    // width alone.
    static bool IsDateOrTime(QStringView text);
    // text with every digit replaced by the widest digit of the cells' font: a
    // sample as wide as any date or time of its shape.
    QString WidestDigitSample(QStringView text) const;
    // A width the operator chose (dragged, or kept from an earlier run): the
    // column keeps it whatever its cells hold.
    void SetOperatorColumnWidth(int column, int width);
    bool DeleteColumn(int column);
    int GetHeaderItemCount() const;
    QString headerText(int column) const;
    bool SetColumnHeading(int column, const QString& heading);

    // Rows.
    bool DeleteAllItems();
    int InsertItem(int row, const QString& text);
    bool DeleteItem(int row);
    bool SetItemText(int row, int column, const QString& text);
    // Empty for a cell that does not exist.
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, qint64 data);
    qint64 GetItemData(int row) const;
    int GetItemCount() const;
    // Selected rows, ascending.
    QList<int> SelectedRows() const;

    // Fast path for big results: rows appended between BeginBulk and EndBulk
    // reach the view in one step. Cells are UTF-8; cells beyond the column
    // count are dropped. Nothing else may be called on the list in between.
    void BeginBulk(qsizetype rowsHint = 0);
    void AppendRow(qint64 itemData, const QByteArrayView* utf8Cells, int count);
    void AppendRow(qint64 itemData, const QList<QByteArrayView>& utf8Cells);
    void AppendRow(qint64 itemData, const QStringList& cells);
    // Rows encoded on a worker with CListModel::encodeRow, taken over in one copy.
    void AppendEncodedRows(const char* data, const quint32* rowEnds, const qint64* itemData, int rows);
    // Returns the number of rows added.
    int EndBulk();

    // Sorting. A header click sorts by the clicked column (ascending, or the
    // other way round when it is already the sorted column), sets the header's
    // sort mark and then emits columnClicked.
    void SetColumnType(int column, int kind);
    const QList<SColumnTypes>& columnTypes() const { return m_columnTypes; }
    void RemoveSortMark();
    void SortByColumn(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The comparison of two rows by a column: 0 for equal item data, else by
    // the column's kind.
    int CompareItems(int rowA, int rowB, int column);

    // Row colours. Replaces an entry of the same row.
    void SetRowColors(int row, const QColor& text, const QColor& background);
    const QList<SColoredRow>& rowColors() const { return m_rowColors; }

    // Cell editors. The first record of a cell counts; a record for kAnyRow
    // serves every row of its column.
    void AddEditor(const SEditCtrl& editor);
    // Replaces the first record of the same row and column; false when there is none.
    bool ReplaceEditor(const SEditCtrl& editor);
    const QList<SEditCtrl>& editors() const { return m_editors; }
    const SEditCtrl* FindEditor(int row, int column) const;
    // The cell most recently left-clicked, and the editor open on it (none
    // when closed). A left click on a cell with a record of an editor kind
    // opens the editor over the cell; it closes on Enter (single-line and
    // combo kinds), Escape (dropping the value), choosing an item or a date,
    // or losing the focus. A changed value is written and cellEdited sent.
    int editRow() const { return m_editRow; }
    int editColumn() const { return m_editColumn; }
    // The cell's text when its editor opened: what a changed cell held before.
    QString editStartText() const { return m_editStartText; }
    bool isEditorOpen() const { return m_editorOpen; }
    QWidget* activeEditor() const { return m_activeEditor; }

    // Notes on cells: a mark in the cell's upper right corner and a line of its
    // tooltip. Kept by the row's item data and the column, so they stay with
    // their rows when the list is sorted; cleared with the rows.
    void SetCellNote(qint64 itemData, int column, const QString& note);
    QString CellNote(int row, int column) const;
    void ClearCellNotes();
    static constexpr QRgb NoteColor = qRgb(230, 120, 0);

    // The cell block.
    const SCellBlock& block() const { return m_block; }
    void SetBlock(int anchorRow, int anchorColumn, int endRow, int endColumn);
    // The block's cells joined by TAB, rows by CR LF; wholeRows takes every
    // column of the block's rows. Empty without a block.
    QString BlockText(bool wholeRows) const;

    // Commands 1025, 1026, 1027.
    void OnCopy();
    void OnCopyRow();
    void OnPaste();
    void OnCommand(int id);

    // The tooltip of the cell under a viewport point: its text cut to 79
    // characters; empty off the cells.
    QString ToolTipTextAt(const QPoint& viewportPos) const;
    // The context menu for a right click at a viewport point; none below the
    // last row. The caller owns it.
    QMenu* CreateContextMenu(const QPoint& viewportPos);

    // A cell's rectangle in viewport coordinates, grid line included.
    QRect cellRect(int row, int column) const;

signals:
    void columnClicked(int column);
    void cellEdited(int row, int column);
    // The operator set a column's width: dragged its divider, or double-clicked
    // it to fit the column to its texts. Widths the program sets say nothing.
    void columnWidthSet(int column, int width);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CellDelegate;
    friend class CellDelegate;

    void drawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void drawCheckBox(QPainter* painter, const QRect& rect, const SEditCtrl& editor) const;
    const SColoredRow* rowColorFor(int row) const;
    SEditCtrl* findEditor(int row, int column);
    void setBlockEnd(int row, int column, bool newAnchor);
    QRect blockRect(const SCellBlock& block) const;
    void drawBlockFrame(QPainter& painter) const;
    void onHeaderClicked(int column);
    void settleComparedColumn(int column);
    void scrollRowIntoView(int row);
    void copyText(const QString& text);
    void removeEditorsOfRow(int row);
    void rowsInserted(int first, int count);
    void invalidateItemDataIndex() { m_itemDataIndexValid = false; }
    void toggleCheckBox(int row, int column);
    void openEditor(int row, int column);
    void finishEditor();
    void onFocusChanged(QWidget* old, QWidget* now);
    bool isInsideEditor(const QWidget* widget) const;
    // Widens the column for a date or time in its cells (see IsDateOrTime).
    void fitContent(int column, QStringView text);
    void fitRow(int row);

    CListModel* m_model;

    int m_editRow = -1;
    int m_editColumn = -1;
    QPointer<CEditEx> m_edit;
    QPointer<CRichEditCtrlEx> m_richEdit;
    QPointer<CComboBoxExt> m_combo;
    QPointer<CMonthCalCtrlEx> m_calendar;
    QPointer<QWidget> m_activeEditor;
    int m_editKind = -1;
    QMetaObject::Connection m_focusConnection;
    QList<SColoredRow> m_rowColors;
    QList<SEditCtrl> m_editors;
    QString m_editStartText;
    QHash<QPair<qint64, int>, QString> m_notes;
    QList<SColumnTypes> m_columnTypes;
    // Per column: the longest date or time its width was fitted to so far, or
    // -1 once the operator set its width.
    QList<int> m_fittedLength;
    int m_lastComparedColumn = -1;
    int m_cachedKind = 0;
    SCellBlock m_block;
    SCellBlock m_previousBlock;
    bool m_previousValid = false;
    bool m_dragging = false;
    bool m_editorOpen = false;
    bool m_operatorOnHeader = false; // a mouse button is down on the header
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QModelIndex m_pressedCell;

    // Item data -> first row holding it, for the row-colour lookup; built on
    // demand while the row-colour table is in use.
    mutable QHash<qint64, int> m_itemDataIndex;
    mutable bool m_itemDataIndexValid = false;
};
