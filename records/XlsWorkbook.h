// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/StringPool.h"

#include <QString>

#include <map>
#include <vector>

// Cell formats a range operation can give. A cell's format is the union of the
// formats of every range that covers it.
enum XlsFormat : quint8
{
    XlsWrap = 0x1,
    XlsFill = 0x2, // solid fill in the header blue
    XlsWhiteFont = 0x4,
    XlsBorder = 0x8, // thin continuous line on all four sides
};

// Rows and columns 0-based, both ends included.
struct SXlsRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    friend bool operator==(const SXlsRange&, const SXlsRange&) = default;
};

// A workbook of one sheet as the .xls writer needs it: texts, formatted ranges,
// merges, row heights and column widths. Nothing here knows the file format.
class CXlsWorkbook
{
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    // Excel keeps at most this many characters in a cell.
    static constexpr int kMaxTextLength = 32767;
    static constexpr int kMaxSheetName = 31;
    static constexpr quint32 kNoText = 0;

    void clear();

    const QString& sheetName() const { return m_sheetName; }
    void setSheetName(const QString& name) { m_sheetName = name; }

    // Writes text into a cell (an empty text empties it). False when the cell
    // lies outside the sheet. Lone surrogates become U+FFFD, and a text longer
    // than a cell holds is cut.
    bool setCell(int row, int column, QStringView text);
    // kNoText, or the text's pool id + 1.
    quint32 cellRef(int row, int column) const;
    QStringView cellText(int row, int column) const;

    // Rows that hold at least one text: 0 to rowsWithCells() - 1 may.
    int rowsWithCells() const { return static_cast<int>(m_rows.size()); }
    // The cell references of a row, by column; may be shorter than the sheet.
    const std::vector<quint32>& rowRefs(int row) const { return m_rows[row]; }

    void addFormat(const SXlsRange& range, quint8 formats);
    quint8 formatAt(int row, int column) const;
    const std::vector<std::pair<SXlsRange, quint8>>& formats() const { return m_formats; }

    void addMerge(const SXlsRange& range);
    const std::vector<SXlsRange>& merges() const { return m_merges; }

    // Height in twips (1/20 pt); rows without one use the default height.
    void setRowHeight(int row, int twips) { m_rowHeights[row] = twips; }
    const std::map<int, int>& rowHeights() const { return m_rowHeights; }

    // Width in 1/256 of a character; 0 leaves the column at the default width.
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    const std::vector<int>& columnWidths() const { return m_columnWidths; }

    const CStringPool& strings() const { return m_strings; }

    // The text a cell holds: cut to kMaxTextLength (never inside a surrogate
    // pair), lone surrogates replaced by U+FFFD.
    static QString cellTextFor(QStringView text);

    static bool isInside(int row, int column)
    {
        return row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns;
    }

private:
    QString m_sheetName;
    CStringPool m_strings;
    std::vector<std::vector<quint32>> m_rows;
    std::vector<std::pair<SXlsRange, quint8>> m_formats;
    std::vector<SXlsRange> m_merges;
    std::map<int, int> m_rowHeights;
    std::vector<int> m_columnWidths;
};
