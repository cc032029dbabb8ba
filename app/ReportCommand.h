// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

// tarelog report --product NAME [--lot VALUE] [--from YYYY-MM-DD --to YYYY-MM-DD] (--json | --pdf FILE)
// The lot's statistics and verdict from Tarelog.db in the working directory:
// one JSON object on out, or the lot report as a PDF (which needs a
// QApplication). --lot picks the readings whose lot parameter holds VALUE.
struct SReportContext
{
    int lotParameter = 0; // 1..3: the operator parameter that names lots; 0: none chosen
    QString station;      // named in the PDF
};
// Returns 0 on a report, 2 on bad arguments, 1 when the product or the lot is
// unknown or the file cannot be read or written.
int RunReportCommand(const QStringList& args, const SReportContext& context, QTextStream& out,
                     QTextStream& err);
// Whether the arguments ask for a PDF (the caller then makes a QApplication).
bool ReportWantsPdf(const QStringList& args);
