// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quality/LotReport.h"

#include <QImage>

class QChart;

// The lot's charts, drawn into a chart of Qt Charts (made anew each time: a
// lot that grows is drawn again, its series replaced in one step).
//
// Run chart: the nets in the order they were weighed, with lines at Qn, T1,
// T2 (and the upper limit) and points coloured by zone. Above a few thousand
// packs only the packs outside the good zone get a point of their own; the
// line shows the others.
void FillRunChart(QChart* chart, const SLotData& lot);
// Histogram of the nets with the same lines.
void FillHistogram(QChart* chart, const SLotData& lot);
// X-bar and s charts of subgroups of five, with centre lines and control
// limits from the data (A3, B3, B4).
void FillXbarChart(QChart* chart, const SLotData& lot);
void FillSChart(QChart* chart, const SLotData& lot);

// Above this many packs the run chart marks only the packs outside the good zone.
inline constexpr int kRunChartAllPoints = 2000;

// The chart drawn into an image of that size (for the report).
QImage RenderChart(QChart* chart, const QSize& size, qreal scale = 2);
