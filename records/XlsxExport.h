// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/ExportRules.h"

#include <QString>

class ITableSource;

// Writes list as an Excel workbook (.xlsx) laid out as the .xls export is: one
// sheet named after title, the title in B1 merged over B1:E1, the headings in
// row 2 (20 pt, wrapped, blue fill, white font), the rows from row 3, thin
// borders on every cell of the table, columns fitted as the .xls fits them.
// Values of Number columns that are plain decimals of at most 15 digits are
// numbers, shown with the decimals they were printed with; everything else is
// text, a signed zero (-0, -0.0) too, whose sign a number would lose. A text
// longer than a cell holds is cut, and counted in report. Rows stream to disk as they are read, so memory
// stays flat however long the list is; the temporary files live in path's folder.
//
// A list longer than a sheet holds is refused before anything is written. On
// failure returns false with the reason in error; when progress stopped it,
// returns false with error empty. Either way nothing is written at path
// unless the final write of the file itself fails.
//
// Progress tells the rows, then the workbook's closing (the sheet's XML put
// together and compressed, as long as the rows took or longer), which the
// library does without telling how far it is: that step's progress is an
// estimate from the time the rows took, always moving, never at its end
// before the file is written.
bool WriteXlsxWorkbook(const ITableSource& list, const QString& title, const QString& path, QString* error,
                       const ExportProgress& progress = {}, SExportReport* report = nullptr);
