// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/ListExport.h"

#include <QString>

class ITableSource;

// A sheet of an Excel workbook has 1,048,576 rows; the title and the header take two.
constexpr int kXlsxMaxDataRows = 1048576 - 2;

// Writes list as an Excel workbook (.xlsx) laid out as the .xls export is: one
// sheet named after title, the title in B1 merged over B1:E1, the headings in
// row 2 (20 pt, wrapped, blue fill, white font), the rows from row 3, thin
// borders on every cell of the table, columns fitted as the .xls fits them.
// Values of Number columns that are plain decimals of at most 15 digits are
// numbers, shown with the decimals they were printed with; everything else is
// text. Rows stream to disk as they are read, so memory stays flat however
// long the list is; the temporary files live in path's folder.
//
// A list longer than a sheet holds is refused before anything is written. On
// failure returns false with the reason in error; when progress stopped it,
// returns false with error empty. Either way nothing is written at path
// unless the final write of the file itself fails.
bool WriteXlsxWorkbook(const ITableSource& list, const QString& title, const QString& path, QString* error,
                       const ExportProgress& progress = {});
