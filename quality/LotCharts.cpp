// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/LotCharts.h"

#include "quality/ZoneStyle.h"

#include <QAreaSeries>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LotCharts", text);
}

void clear(QChart* chart)
{
    // Charts are filled again in place, so earlier series and axes go first.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
}

QPen markPen(const QColor& colour, Qt::PenStyle style = Qt::DashLine)
{
    QPen pen(colour);
    pen.setWidthF(1.5);
    pen.setStyle(style);
    return pen;
}

void attach(QChart* chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y)
{
    // The series joins the chart before it is attached to axes the chart already holds. Callers
    // add the axes first.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// A horizontal line across [x0, x1] at y.
QLineSeries* level(const QString& name, double y, double x0, double x1, const QPen& pen)
{
    auto* s = new QLineSeries;
    s->setName(name);
    s->append(x0, y);
    s->append(x1, y);
    s->setPen(pen);
    return s;
}

// A vertical line at x from y0 to y1.
QLineSeries* mark(const QString& name, double x, double y0, double y1, const QPen& pen)
{
    auto* s = new QLineSeries;
    s->setName(name);
    s->append(x, y0);
    s->append(x, y1);
    s->setPen(pen);
    return s;
}

struct SMark
{
    QString name;
    double value;
    QPen pen;
};

// Qn, T1, T2 and the upper limit, as the charts draw them.
std::vector<SMark> limitMarks(const SLotData& lot)
{
    // Qn always comes first. T1 and T2 follow only when the limits are valid, and the upper limit
    // only when one is set. This order is also the order in the legend.
    std::vector<SMark> marks;
    marks.push_back({tr("Qn %1").arg(FormatQuantity(lot.product.nominal)), lot.product.nominal,
                     markPen(QColor(0x20, 0x20, 0x20), Qt::SolidLine)});
    if (lot.limits.valid) {
        marks.push_back(
            {tr("T1 %1").arg(FormatQuantity(lot.limits.t1)), lot.limits.t1, markPen(ZoneColour(EZone::T1))});
        marks.push_back(
            {tr("T2 %1").arg(FormatQuantity(lot.limits.t2)), lot.limits.t2, markPen(ZoneColour(EZone::T2))});
        if (lot.limits.upper)
            marks.push_back({tr("Upper %1").arg(FormatQuantity(*lot.limits.upper)), *lot.limits.upper,
                             markPen(ZoneColour(EZone::Over))});
    }
    return marks;
}

// A range around the values and the marks, with a little room.
std::pair<double, double> span(double lo, double hi)
{
    // Equal bounds are first widened by 1 each side, then 5 % of the range is added: lo = hi = 500
    // gives 499..501, room 0.1, so the range is 498.9..501.1.
    if (hi <= lo) {
        lo -= 1;
        hi += 1;
    }
    const double room = (hi - lo) * 0.05;
    return {lo - room, hi + room};
}

QValueAxis* axis(const QString& title, double lo, double hi, bool integers = false)
{
    auto* a = new QValueAxis;
    a->setTitleText(title);
    a->setRange(lo, hi);
    if (integers)
        a->setLabelFormat(QStringLiteral("%d"));
    return a;
}

} // namespace

void FillRunChart(QChart* chart, const SLotData& lot)
{
    clear(chart);
    chart->setTitle(tr("Run chart"));
    const int n = static_cast<int>(lot.nets.size());
    const std::vector<SMark> marks = limitMarks(lot);
    // An empty lot centres the range on the nominal quantity. The marks below widen it so every
    // limit line stays in view.
    double lo = lot.nets.empty() ? lot.product.nominal : *std::min_element(lot.nets.begin(), lot.nets.end());
    double hi = lot.nets.empty() ? lot.product.nominal : *std::max_element(lot.nets.begin(), lot.nets.end());
    for (const SMark& m : marks) {
        lo = std::min(lo, m.value);
        hi = std::max(hi, m.value);
    }
    const auto [ylo, yhi] = span(lo, hi);
    // The axis runs to at least 2, so a lot of one pack still has a range of nonzero width.
    auto* x = axis(tr("Pack"), 1, std::max(2, n), true);
    auto* y = axis(lot.product.unit, ylo, yhi);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    QList<QPointF> line;
    line.reserve(n);
    for (int i = 0; i < n; ++i)
        line.append(QPointF(i + 1, lot.nets[static_cast<size_t>(i)]));
    auto* nets = new QLineSeries;
    nets->setName(tr("Net"));
    nets->setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    nets->replace(line);
    attach(chart, nets, x, y);

    // Above kRunChartAllPoints packs, in-zone points are not marked and the markers shrink from 7
    // to 5. Only out-of-zone packs stand out over the grey line.
    const bool allPoints = n <= kRunChartAllPoints;
    for (const EZone zone : {EZone::OK, EZone::T1, EZone::T2, EZone::Over}) {
        if (zone == EZone::OK && !allPoints)
            continue;
        QList<QPointF> points;
        for (int i = 0; i < n; ++i)
            if (ClassifyNet(lot.nets[static_cast<size_t>(i)], lot.limits) == zone)
                points.append(line.at(i));
        // Zones with no packs are skipped, so the legend lists only zones that occur. OK stays,
        // even when empty, whenever all points are drawn.
        if (points.isEmpty() && zone != EZone::OK)
            continue;
        auto* s = new QScatterSeries;
        s->setName(ZoneWords(zone));
        s->setColor(ZoneColour(zone));
        s->setBorderColor(ZoneColour(zone));
        s->setMarkerSize(allPoints ? 7 : 5);
        s->replace(points);
        attach(chart, s, x, y);
    }
    for (const SMark& m : marks)
        attach(chart, level(m.name, m.value, 1, std::max(2, n), m.pen), x, y);
}

void FillHistogram(QChart* chart, const SLotData& lot)
{
    clear(chart);
    chart->setTitle(tr("Histogram"));
    const SHistogram h = Histogram(lot.nets, lot.limits, lot.product.nominal);
    const std::vector<SMark> marks = limitMarks(lot);
    // The top is at least 1, so an empty histogram still has a y range.
    const int top = h.counts.empty() ? 1 : std::max(1, *std::max_element(h.counts.begin(), h.counts.end()));
    double lo = h.lo;
    // The right edge is the end of the last bin, and the marks may widen the range further.
    double hi = h.lo + h.width * static_cast<double>(h.counts.size());
    for (const SMark& m : marks) {
        lo = std::min(lo, m.value);
        hi = std::max(hi, m.value);
    }
    const auto [xlo, xhi] = span(lo, hi);
    auto* x = axis(lot.product.unit, xlo, xhi);
    auto* y = axis(tr("Packs"), 0, top * 1.1, true);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    if (!h.counts.empty()) {
        auto* outline = new QLineSeries;
        // Builds a staircase. Counts {2, 5} give (lo,0) (lo,2) (lo+w,2) (lo+w,5) (lo+2w,5)
        // (lo+2w,0), so each bin is a flat top between vertical edges.
        for (size_t b = 0; b < h.counts.size(); ++b) {
            const double left = h.lo + h.width * static_cast<double>(b);
            outline->append(left, b == 0 ? 0 : h.counts[b - 1]);
            outline->append(left, h.counts[b]);
        }
        const double right = h.lo + h.width * static_cast<double>(h.counts.size());
        outline->append(right, h.counts.back());
        outline->append(right, 0);
        auto* area = new QAreaSeries(outline);
        outline->setParent(area); // an area series does not own its line
        area->setName(tr("Packs"));
        area->setColor(QColor(0x7A, 0xA6, 0xD6));
        area->setBorderColor(QColor(0x2A, 0x6B, 0xB5));
        attach(chart, area, x, y);
    }
    for (const SMark& m : marks)
        attach(chart, mark(m.name, m.value, 0, top * 1.1, m.pen), x, y);
}

namespace {

void fillControlChart(QChart* chart, const QString& title, const QString& unit,
                      const std::vector<double>& values, double centre, double ucl, double lcl)
{
    clear(chart);
    chart->setTitle(title);
    const int n = static_cast<int>(values.size());
    // The range starts from the control limits and the centre, then widens to every plotted value.
    double lo = std::min(lcl, centre);
    double hi = std::max(ucl, centre);
    for (const double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const auto [ylo, yhi] = span(lo, hi);
    auto* x = axis(QCoreApplication::translate("LotCharts", "Subgroup of five"), 1, std::max(2, n), true);
    auto* y = axis(unit, ylo, yhi);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto* line = new QLineSeries;
    line->setName(title);
    // Markers are shown only up to 200 subgroups, where they can still be told apart.
    line->setPointsVisible(n <= 200);
    line->setPen(QPen(QColor(0x2A, 0x6B, 0xB5), 1.5));
    QList<QPointF> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i)
        points.append(QPointF(i + 1, values[static_cast<size_t>(i)]));
    line->replace(points);
    attach(chart, line, x, y);
    // The level lines end where the x axis ends.
    const double x1 = std::max(2, n);
    attach(chart,
           level(QCoreApplication::translate("LotCharts", "Centre %1").arg(FormatQuantity(centre)), centre, 1,
                 x1, markPen(QColor(0x20, 0x20, 0x20), Qt::SolidLine)),
           x, y);
    attach(chart,
           level(QCoreApplication::translate("LotCharts", "UCL %1").arg(FormatQuantity(ucl)), ucl, 1, x1,
                 markPen(ZoneColour(EZone::T2))),
           x, y);
    attach(chart,
           level(QCoreApplication::translate("LotCharts", "LCL %1").arg(FormatQuantity(lcl)), lcl, 1, x1,
                 markPen(ZoneColour(EZone::T2))),
           x, y);
}

double rounded(double v)
{
    // Rounds to four decimals, so 500.123456 becomes 500.1235. The label and the drawn line then
    // carry the same value.
    return std::round(v * 1e4) / 1e4;
}

} // namespace

void FillXbarChart(QChart* chart, const SLotData& lot)
{
    // The subgroup means are plotted against the grand mean and its control limits, all from
    // XbarS.
    const SXbarS x = XbarS(lot.nets);
    std::vector<double> means;
    for (const SSubgroup& g : x.groups)
        means.push_back(g.mean);
    fillControlChart(chart, tr("Mean of five (X̄)"), lot.product.unit, means, rounded(x.grandMean),
                     rounded(x.xUcl), rounded(x.xLcl));
}

void FillSChart(QChart* chart, const SLotData& lot)
{
    // The same subgroups as FillXbarChart, here their standard deviations against the mean
    // deviation and its limits.
    const SXbarS x = XbarS(lot.nets);
    std::vector<double> sds;
    for (const SSubgroup& g : x.groups)
        sds.push_back(g.sd);
    fillControlChart(chart, tr("Standard deviation of five (s)"), lot.product.unit, sds, rounded(x.meanSd),
                     rounded(x.sUcl), rounded(x.sLcl));
}

QImage RenderChart(QChart* chart, const QSize& size, qreal scale)
{
    QGraphicsScene scene;
    // The chart needs a scene to be painted, so it is added to a temporary one.
    scene.addItem(chart);
    chart->resize(size);
    chart->setBackgroundRoundness(0);
    // The image is scale times the logical size, and its device pixel ratio lets the chart draw at
    // logical coordinates with sharper detail.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source and target are both the logical rectangle, so the chart fills the image one to one.
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    // Taking the chart back out keeps the scene from deleting it when the scene goes out of scope.
    scene.removeItem(chart);
    return image;
}
