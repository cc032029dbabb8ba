// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ExcelHelper.h"

#include "records/BiffWriter.h"
#include "records/ColumnWidth.h"
#include "records/CompoundFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this the compound file's 32-bit sizes and offsets no longer hold.
constexpr qsizetype kMaxStreamSize = 0x7FF00000;
constexpr int kMaxRowTwips = 8192;

} // namespace

ExcelHelper::ExcelHelper() = default;

// Only a workbook that was saved is closed here; an unsaved one is simply destroyed along with
// m_book.
ExcelHelper::~ExcelHelper()
{
    if (!m_workbookPath.isEmpty())
        CloseWorkbook();
}

void ExcelHelper::NewWorkbook()
{
    // A saved workbook is closed first. The clears below run in every case, so an open but unsaved
    // workbook is discarded too, along with any remembered fault that would otherwise keep failing
    // every later save.
    if (!m_workbookPath.isEmpty())
        CloseWorkbook();
    m_workbookPath.clear();
    m_book.clear();
    m_book.setSheetName(QStringLiteral("Sheet1"));
    m_fault.clear();
    m_error.clear();
    m_open = true;
}

void ExcelHelper::NewSingleSheetWorkbook(const QString& name)
{
    NewWorkbook();
    m_book.setSheetName(SheetNameFor(name));
}

bool ExcelHelper::SelectSheet(const QString& name)
{
    // The workbook only ever holds one sheet, so selecting succeeds only when name matches it
    // ignoring case, e.g. "sheet1" for the default "Sheet1".
    return m_open && m_book.sheetName().compare(name, Qt::CaseInsensitive) == 0;
}

void ExcelHelper::SetCell(const QString& text, int row, int column)
{
    if (!requireWorkbook())
        return;
    // The sheet's 1-based row and column become the workbook's 0-based indexes. A position the
    // sheet cannot hold is not stored; it is recorded so that the next save fails.
    if (!m_book.setCell(row - 1, column - 1, text))
        rememberError(tr("Row %1, column %2 lies outside an Excel 97-2003 sheet, which has %3 rows and %4 "
                         "columns.")
                          .arg(row)
                          .arg(column)
                          .arg(CXlsWorkbook::kMaxRows)
                          .arg(CXlsWorkbook::kMaxColumns));
}

void ExcelHelper::MergeTitleRange()
{
    if (requireWorkbook())
        m_book.addMerge({0, 1, 0, 4});
}

void ExcelHelper::SetHeaderRowHeight(float points)
{
    if (!requireWorkbook())
        return;
    // A NaN or infinite height becomes 0, and the clamp raises it to 1 twip. For example, 15
    // points gives 300 twips. Index 1 is the sheet's row 2.
    const double twips = std::isfinite(points) ? std::round(points * 20.0) : 0.0;
    m_book.setRowHeight(1, static_cast<int>(std::clamp(twips, 1.0, double(kMaxRowTwips))));
}

void ExcelHelper::WrapHeaderRow(int lastColumn)
{
    if (lastColumn > 0)
        formatRange({1, 0, 1, lastColumn - 1}, XlsWrap);
}

void ExcelHelper::FillHeaderRow(int lastColumn)
{
    if (lastColumn > 0)
        formatRange({1, 0, 1, lastColumn - 1}, XlsFill);
}

void ExcelHelper::ColorHeaderFont(int lastColumn)
{
    if (lastColumn > 0)
        formatRange({1, 0, 1, lastColumn - 1}, XlsWhiteFont);
}

bool ExcelHelper::DrawGridBorders(int lastRow, int lastColumn)
{
    // A lastRow of 1 would leave only the title row, which gets no borders. The range starts at
    // 0-based row 1, the header.
    if (lastRow < 2 || lastColumn <= 0)
        return false;
    formatRange({1, 0, lastRow - 1, lastColumn - 1}, XlsBorder);
    return true;
}

void ExcelHelper::AutoFitColumns()
{
    if (!requireWorkbook())
        return;
    // Many cells share a text; measure each distinct text once.
    std::vector<float> measured(static_cast<size_t>(m_book.strings().size()), -1.0f);
    std::vector<double> widest;
    for (int r = 0; r < m_book.rowsWithCells(); ++r) {
        const std::vector<quint32>& refs = m_book.rowRefs(r);
        for (int c = 0; c < static_cast<int>(refs.size()); ++c) {
            if (refs[c] == CXlsWorkbook::kNoText)
                continue;
            // Any cell inside a merge is skipped, so the title in B1 never widens column B.
            const bool merged = std::any_of(m_book.merges().begin(), m_book.merges().end(),
                                            [&](const SXlsRange& m) { return m.contains(r, c); });
            if (merged)
                continue;
            float& width = measured[refs[c] - 1];
            if (width < 0)
                width = static_cast<float>(TextWidthInDigits(m_book.strings().at(refs[c] - 1)));
            // widest grows on demand, and -1 stands for a column with no text so far.
            if (c >= static_cast<int>(widest.size()))
                widest.resize(c + 1, -1.0);
            widest[c] = std::max(widest[c], double(width));
        }
    }
    // Every column is visited, not only those with text, so a column given a width earlier that
    // now has no text has its width set to 0 again.
    for (int c = 0; c < CXlsWorkbook::kMaxColumns; ++c) {
        const bool hasText = c < static_cast<int>(widest.size()) && widest[c] >= 0;
        if (hasText || m_book.columnWidth(c) != 0)
            m_book.setColumnWidth(c, hasText ? ColumnWidthFor(widest[c]) : 0);
    }
}

bool ExcelHelper::SaveWorkbookAs(const QString& path)
{
    if (!m_open) {
        m_error = tr("No workbook is open.");
        return false;
    }
    // A fault recorded by any earlier call takes precedence over writing, so a workbook that is
    // missing cells is never saved.
    if (!m_fault.isEmpty()) {
        m_error = m_fault;
        return false;
    }
    const QByteArray stream = CBiffWriter::workbookStream(m_book);
    // The whole stream is built in memory before any file is touched.
    if (stream.size() > kMaxStreamSize) {
        m_error = tr("The workbook is too large for an Excel 97-2003 file.");
        return false;
    }
    QString error;
    if (!WriteCompoundFile(path, QStringLiteral("Workbook"), stream, &error)) {
        m_error = error;
        return false;
    }
    // Only a successful save records the path, and that path is what makes CloseWorkbook and the
    // destructor act.
    m_workbookPath = path;
    return true;
}

void ExcelHelper::CloseWorkbook()
{
    if (m_workbookPath.isEmpty())
        return;
    m_book.clear();
    m_open = false;
    m_workbookPath.clear();
}

QString ExcelHelper::ColumnLetters(int column)
{
    // 64 + column maps 1..26 onto 'A'..'Z'. For example, 28 gives 27 / 26 = 1 → 'A' and 27 % 26 =
    // 1 → 'B', so "AB"; 702 gives "ZZ".
    if (column >= 1 && column <= 26)
        return QString(QChar(64 + column));
    if (column >= 27 && column <= 702)
        return QString(QChar(64 + (column - 1) / 26)) + QChar(65 + (column - 1) % 26);
    return {};
}

QString ExcelHelper::SheetNameFor(const QString& title)
{
    QString name = title;
    for (QChar& c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    }
    if (name.size() > CXlsWorkbook::kMaxSheetName) {
        qsizetype length = CXlsWorkbook::kMaxSheetName;
        // A cut that would split a surrogate pair drops its high half too, leaving one character
        // fewer.
        if (name[length - 1].isHighSurrogate())
            --length;
        name.truncate(length);
    }
    // The empty check comes after the cut, and the apostrophe checks apply to the ends of the cut
    // name.
    if (name.isEmpty())
        return QStringLiteral("Sheet1");
    if (name.front() == u'\'')
        name.front() = u'_';
    if (name.back() == u'\'')
        name.back() = u'_';
    return name;
}

bool ExcelHelper::requireWorkbook()
{
    if (m_open)
        return true;
    rememberError(tr("No workbook is open."));
    return false;
}

void ExcelHelper::formatRange(const SXlsRange& range, quint8 formats)
{
    if (!requireWorkbook())
        return;
    if (!CXlsWorkbook::isInside(range.lastRow, range.lastColumn)) {
        rememberError(tr("Row %1, column %2 lies outside an Excel 97-2003 sheet, which has %3 rows and %4 "
                         "columns.")
                          .arg(range.lastRow + 1)
                          .arg(range.lastColumn + 1)
                          .arg(CXlsWorkbook::kMaxRows)
                          .arg(CXlsWorkbook::kMaxColumns));
        return;
    }
    m_book.addFormat(range, formats);
}

void ExcelHelper::rememberError(const QString& error)
{
    // The first fault explains the rest.
    if (m_fault.isEmpty())
        m_fault = error;
    // lastError always shows the first fault, even when later calls fail for other reasons.
    m_error = m_fault;
}
