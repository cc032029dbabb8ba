// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/ListExport.h"

#include <QString>

#include <functional>

class ITableSource;
class QWidget;

// What the export asks the operator and the system. An empty hook uses the
// real thing (file dialog, message box, the system's opener); tests replace them.
struct SExportHooks
{
    // The save dialog; returns the chosen path, empty when cancelled, and the
    // filter chosen in selectedFilter (which holds the one to preselect).
    std::function<QString(QWidget* parent, const QString& initialName, const QString& filters,
                          QString* selectedFilter)>
        chooseFile;
    // A Yes/No question with the question icon; true for Yes.
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)> ask;
    // A message about a failure, with an OK button.
    std::function<void(QWidget* parent, const QString& caption, const QString& text)> showError;
    // Opens the saved workbook in the program the system associates with it;
    // false when the system has none or it would not start.
    std::function<bool(const QString& path)> openFile;
    // Lists with more rows than this are written behind a progress dialog.
    int progressRows = 2000;
};

// The file name the .xls export writes for a chosen one: ".xls" is appended
// unless the name already contains ".xls" somewhere (case-sensitive), so
// "report" becomes "report.xls" and "data.xls.old" stays as it is.
QString ExportPathFor(const QString& chosen);

struct SExportTarget
{
    QString path;
    EExportFormat format = EExportFormat::Xls;
    friend bool operator==(const SExportTarget&, const SExportTarget&) = default;
};
// What the export writes for a name chosen with a filter: a suffix the name
// ends in (.xls, .xlsx, .csv, any case) picks the format, otherwise the filter
// does and its suffix is appended. An .xls name follows ExportPathFor.
SExportTarget ExportTargetFor(const QString& chosen, EExportFormat filterFormat);

// The save dialog's filters, ";;"-separated, .xlsx first; and the format each names.
QString ExportFilters();
EExportFormat ExportFormatForFilter(const QString& filter);

// The progress dialog's line: "Writing report.xlsx: row 12,000 of 300,000", then
// the file's closing step ("Closing and compressing the workbook report.xlsx…").
QString ExportProgressText(const SExportProgress& progress, EExportFormat format, const QString& fileName);

// Writes what list shows into a new file titled title: asks for the file and
// its format (.xlsx, .xls or .csv), asks before replacing one, writes, then
// offers to open it, saying first what the format changed (cells cut to what a
// cell holds). Returns 1 when the file was written, 0 when the operator
// cancelled, the list is too long for the chosen format, or writing failed
// (the failure is shown).
int ExportListToExcel(QWidget* parent, const ITableSource& list, const QString& title,
                      const SExportHooks& hooks = {});
