// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/XlsWorkbook.h"

#include <algorithm>

// Readers decode every stored piece of a string on its own and choke on lone
// surrogates, so those become U+FFFD. The cut never separates a pair.
QString CXlsWorkbook::cellTextFor(QStringView text)
{
    qsizetype length = text.size();
    if (length > CXlsWorkbook::kMaxTextLength) {
        length = CXlsWorkbook::kMaxTextLength;
        // A cut just after a high surrogate would strand it, so it goes too: a text whose unit
        // 32766 starts a pair keeps 32766 units.
        if (text[length - 1].isHighSurrogate())
            --length;
    }
    QString out = text.first(length).toString();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // A complete pair is stepped over whole; any other surrogate, a low one alone or a high
        // one without its partner, becomes U+FFFD.
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar::ReplacementCharacter;
        }
    }
    return out;
}

void CXlsWorkbook::clear()
{
    m_sheetName.clear();
    m_strings.clear();
    m_rows.clear();
    m_formats.clear();
    m_merges.clear();
    m_rowHeights.clear();
    m_columnWidths.clear();
}

bool CXlsWorkbook::setCell(int row, int column, QStringView text)
{
    if (!isInside(row, column))
        return false;
    quint32 ref = kNoText;
    if (!text.isEmpty()) {
        // Only texts that need changing go through cellTextFor; the rest are interned without a
        // copy.
        const bool clean = text.size() <= kMaxTextLength &&
                           std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
        // Refs are pool ids plus one so that kNoText, 0, marks an empty cell.
        ref = (clean ? m_strings.intern(text) : m_strings.intern(cellTextFor(text))) + 1;
    }
    // Emptying a cell never adds rows or columns, and never shrinks them either, so a row may end
    // up holding no text.
    if (ref == kNoText && row >= rowsWithCells())
        return true;
    if (row >= rowsWithCells())
        m_rows.resize(row + 1);
    std::vector<quint32>& cells = m_rows[row];
    if (column >= static_cast<int>(cells.size())) {
        if (ref == kNoText)
            return true;
        cells.resize(column + 1, kNoText);
    }
    cells[column] = ref;
    return true;
}

quint32 CXlsWorkbook::cellRef(int row, int column) const
{
    if (row < 0 || row >= rowsWithCells() || column < 0)
        return kNoText;
    const std::vector<quint32>& cells = m_rows[row];
    return column < static_cast<int>(cells.size()) ? cells[column] : kNoText;
}

QStringView CXlsWorkbook::cellText(int row, int column) const
{
    const quint32 ref = cellRef(row, column);
    return ref == kNoText ? QStringView() : m_strings.at(ref - 1);
}

void CXlsWorkbook::addFormat(const SXlsRange& range, quint8 formats)
{
    for (auto& [r, f] : m_formats) {
        // Formats for an equal range are joined into its one entry; overlapping unequal ranges
        // stay apart, and formatAt joins them per cell by scanning every entry.
        if (r == range) {
            f |= formats;
            return;
        }
    }
    m_formats.emplace_back(range, formats);
}

quint8 CXlsWorkbook::formatAt(int row, int column) const
{
    quint8 formats = 0;
    for (const auto& [range, f] : m_formats) {
        if (range.contains(row, column))
            formats |= f;
    }
    return formats;
}

void CXlsWorkbook::addMerge(const SXlsRange& range)
{
    // An equal range is added once; overlapping unequal ones are all kept.
    if (std::find(m_merges.begin(), m_merges.end(), range) == m_merges.end())
        m_merges.push_back(range);
}

void CXlsWorkbook::setColumnWidth(int column, int width)
{
    // Widths outside the sheet's columns are ignored; columns skipped over when the list grows get
    // 0, the default width.
    if (column < 0 || column >= kMaxColumns)
        return;
    if (column >= static_cast<int>(m_columnWidths.size()))
        m_columnWidths.resize(column + 1, 0);
    m_columnWidths[column] = width;
}

int CXlsWorkbook::columnWidth(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columnWidths.size()) ? m_columnWidths[column] : 0;
}
