// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/XlsWorkbook.h"

#include <QCoreApplication>
#include <QString>

// Builds a workbook of one sheet in memory, cell by cell and range by range, and
// saves it as an Excel 97-2003 file (.xls). No spreadsheet program is needed.
//
// Rows and columns are 1-based, as in the sheet. An operation the format cannot
// hold (a cell beyond the last row or column) is remembered, and the next
// SaveWorkbookAs fails with that reason instead of writing a partial file.
class ExcelHelper
{
    Q_DECLARE_TR_FUNCTIONS(ExcelHelper)

public:
    // An Excel 97-2003 sheet has 65,536 rows; the title and the header take two.
    static constexpr int kMaxDataRows = CXlsWorkbook::kMaxRows - 2;

    ExcelHelper();
    virtual ~ExcelHelper();
    ExcelHelper(const ExcelHelper&) = delete;
    ExcelHelper& operator=(const ExcelHelper&) = delete;

    // Closes a saved workbook still open and starts an empty one with the sheet "Sheet1".
    void NewWorkbook();
    // NewWorkbook, with its only sheet named after name (see SheetNameFor).
    void NewSingleSheetWorkbook(const QString& name);
    // Makes the named sheet current; false when the workbook has no such sheet.
    bool SelectSheet(const QString& name);

    // Every value is stored as text, digits included ("00123" stays "00123").
    void SetCell(const QString& text, int row, int column);
    // Merges B1:E1, the title's cells.
    void MergeTitleRange();
    // Height of row 2 in points.
    void SetHeaderRowHeight(float points);
    // These three format A2 to the header's last cell, and do nothing for lastColumn 0.
    void WrapHeaderRow(int lastColumn);
    void FillHeaderRow(int lastColumn);   // RGB(83,141,221)
    void ColorHeaderFont(int lastColumn); // white
    // Thin continuous borders on every cell from A2 to (lastRow, lastColumn),
    // empty cells included. Runs only for lastRow >= 2 and lastColumn > 0;
    // returns whether it ran.
    bool DrawGridBorders(int lastRow, int lastColumn);
    // Fits every column to its texts; the merged title is left out, as it
    // spans several columns.
    void AutoFitColumns();

    // Writes the workbook to path, replacing a file there. On failure returns
    // false, leaves an existing file as it was, and lastError() tells why.
    bool SaveWorkbookAs(const QString& path);
    // Closes the saved workbook; nothing when none has been saved.
    void CloseWorkbook();

    const QString& lastError() const { return m_error; }
    const QString& workbookPath() const { return m_workbookPath; }
    const CXlsWorkbook& workbook() const { return m_book; }

    // Column letters for columns 1 to 702 (A to Z, then AA to ZZ); empty beyond.
    static QString ColumnLetters(int column);
    // A sheet name every spreadsheet program accepts: each of the characters
    // [ ] : * ? / \ becomes '_', an apostrophe at either end too, and the name
    // is cut to 31 characters; an empty name gives "Sheet1".
    static QString SheetNameFor(const QString& title);

    // Kept for the export command, which sets it when the operator opens the
    // saved file; the writer runs no outside program, so nothing depends on it.
    bool m_keepRunning = false;

private:
    bool requireWorkbook();
    void formatRange(const SXlsRange& range, quint8 formats);
    void rememberError(const QString& error);

    CXlsWorkbook m_book;
    bool m_open = false;
    QString m_workbookPath;
    QString m_fault; // the first operation the format could not hold
    QString m_error;
};
