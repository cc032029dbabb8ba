// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quality/LotReport.h"

// The lot report as a PDF (Qt's own writer): the product and its limits, the
// lot, the period, the station, the statistics, the verdict, the run chart and
// the histogram, and the list of readings below T1. In the interface language.
// Needs a QApplication (the charts are drawn by Qt Charts).
bool WriteLotReportPdf(const SLotData& lot, const QString& station, const QString& file, QString* error);
