// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/LotReportPdf.h"

#include "quality/LotCharts.h"
#include "quality/ZoneStyle.h"

#include <QChart>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <memory>

namespace {

// Translates in the "LotReport" context, so all of this report's texts share one context, whoever
// calls them; n picks the plural form for "%n".
QString tr(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("LotReport", text, disambiguation, n);
}

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// The C locale always uses a dot and no group separators, so figures read the same in any
// interface language; for example, 499.5 gives "499.500".
QString number(double v, int decimals = 3)
{
    return QLocale::c().toString(v, 'f', decimals);
}

// Both cells are HTML-escaped, so callers pass plain text; a name holding "<" or "&" prints as
// typed.
QString row(const QString& name, const QString& value)
{
    return QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>").arg(esc(name), esc(value));
}

// The chart as an image of the document, and the tag that shows it.
QString chartImage(QTextDocument& doc, const QString& name, void (*fill)(QChart*, const SLotData&),
                   const SLotData& lot)
{
    // The chart lives only for this call: it is rendered into an image before the unique_ptr frees
    // it, and the document keeps only that image. Animation is off so that the series are drawn in
    // their final place when the chart is rendered at once.
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    fill(chart.get(), lot);
    const QSize size(640, 300);
    // The resource's "chart:" URL is the one the returned img tag points to, so each chart in a
    // document needs a distinct name.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:") + name),
                    RenderChart(chart.get(), size, 2));
    return QStringLiteral("<img width=\"%1\" height=\"%2\" src=\"chart:%3\">")
        .arg(size.width())
        .arg(size.height())
        .arg(name);
}

} // namespace

// Builds the whole report as one HTML string, then lays it out in a QTextDocument and prints it
// into a QPdfWriter. It returns false with error set when the file cannot be opened or committed,
// so error must point somewhere.
bool WriteLotReportPdf(const SLotData& lot, const QString& station, const QString& file, QString* error)
{
    const SProduct& p = lot.product;
    const SLotStatistics& s = lot.statistics;
    const QString unit = p.unit;
    QTextDocument doc;
    QString html = QStringLiteral("<html><body style=\"font-size: 10pt\">");
    html += QStringLiteral("<h2>%1</h2>").arg(esc(tr("Lot report: %1").arg(p.name)));
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    // The code is shown in brackets only when it is set; for example, name "Flour" and code "F12"
    // give "Flour (F12)".
    html += row(tr("Product"), p.code.isEmpty() ? p.name : QStringLiteral("%1 (%2)").arg(p.name, p.code));
    html += row(tr("Nominal quantity Qn"), FormatQuantity(p.nominal) + QLatin1Char(' ') + unit);
    if (lot.limits.tne)
        html += row(lot.limits.tneFromTable ? tr("TNE (legal table)") : tr("TNE"),
                    FormatQuantity(*lot.limits.tne) + QLatin1Char(' ') + unit);
    html += row(tr("T1"), FormatQuantity(lot.limits.t1) + QLatin1Char(' ') + unit);
    html += row(tr("T2"), FormatQuantity(lot.limits.t2) + QLatin1Char(' ') + unit);
    if (lot.limits.upper)
        html += row(tr("Upper limit"), FormatQuantity(*lot.limits.upper) + QLatin1Char(' ') + unit);
    if (p.tare != 0)
        html += row(tr("Tare"), FormatQuantity(p.tare) + QLatin1Char(' ') + unit);
    // The lot's name is chosen by priority: chosen readings first, then the lot parameter's value,
    // then a date range, and otherwise all readings. A query that holds both ids and a range is
    // named by its ids.
    QString lotName;
    if (!lot.query.ids.isEmpty())
        lotName = tr("%n chosen reading(s)", nullptr, static_cast<int>(lot.query.ids.size()));
    else if (lot.query.lotParameter > 0)
        lotName = lot.query.lotValue;
    else if (!lot.query.from.isEmpty())
        lotName = tr("%1 to %2").arg(lot.query.from, lot.query.to);
    else
        lotName = tr("All readings of the product");
    html += row(tr("Lot"), lotName);
    html += row(tr("Period"), lot.readings.empty() ? QStringLiteral("—")
                                                   : tr("%1 to %2").arg(lot.firstTime(), lot.lastTime()));
    html += row(tr("Station"), station);
    // The print time is the local time at writing, so two reports of the same lot differ here.
    html += row(tr("Printed"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    html += QStringLiteral("</table>");

    const QColor verdictColour = ZoneColour(s.pass ? EZone::OK : EZone::T2);
    const QString verdict =
        s.pass ? tr("PASS: the lot meets the rules")
               : tr("FAIL: %1").arg(s.n == 0 ? tr("the lot holds no pack") : FailedRulesText(s.failed));
    html += QStringLiteral("<h3 style=\"color: %1\">%2</h3>").arg(verdictColour.name(), esc(verdict));

    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\" border=\"1\">");
    html += row(tr("Packs (n)"), QString::number(s.n));
    // The spread figures are shown only for a non-empty lot. With a single pack the standard
    // deviation is unset and shows as a dash.
    if (s.n > 0) {
        html += row(tr("Mean"), number(s.mean) + QLatin1Char(' ') + unit);
        html += row(tr("Standard deviation"), s.sd ? number(*s.sd) : QStringLiteral("—"));
        html += row(tr("Minimum"), number(s.min));
        html += row(tr("Maximum"), number(s.max));
        html += row(tr("Range"), number(s.range));
    }
    // Shows a count with its share of n to one decimal; for example, 3 of 120 gives "3 (2.5 %)".
    // When n is zero the share is 0 instead of a division by zero.
    const auto share = [&](int count) {
        return QStringLiteral("%1 (%2 %)").arg(count).arg(number(s.n > 0 ? 100.0 * count / s.n : 0, 1));
    };
    html += row(ZoneWords(EZone::OK), share(s.ok));
    // belowT1 includes the T2 packs, so this row overlaps the T2 row; it is ok, belowT1 and over
    // together that make up n.
    html += row(tr("Below T1 (T2 included)"), share(s.belowT1));
    html += row(ZoneWords(EZone::T2), share(s.belowT2));
    if (lot.limits.upper)
        html += row(ZoneWords(EZone::Over), share(s.over));
    html += row(tr("Cpk"), s.cpk ? number(*s.cpk, 2) : QStringLiteral("—"));
    html += QStringLiteral("</table>");
    // Each rule line takes its ✓ or ✗ from the statistics' own flags, so the lines agree with the
    // verdict and its failed rules.
    html += QStringLiteral("<p>%1<br>%2<br>%3</p>")
                .arg(esc((s.meanMet ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) +
                         tr("The mean is at least Qn")),
                     esc((s.t1Met ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) +
                         tr("No more than 2.5 % of the packs below T1")),
                     esc((s.t2Met ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + tr("No pack below T2")));

    // Both charts are drawn while the HTML is being built, because chartImage adds their images to
    // doc, and doc must hold them before setHtml resolves the img tags.
    html += QStringLiteral("<p>%1</p><p>%2</p>")
                .arg(chartImage(doc, QStringLiteral("run"), &FillRunChart, lot),
                     chartImage(doc, QStringLiteral("histogram"), &FillHistogram, lot));

    html += QStringLiteral("<h3>%1</h3>").arg(esc(tr("Readings below T1")));
    if (s.belowT1 == 0) {
        html += QStringLiteral("<p>%1</p>").arg(esc(tr("None.")));
    } else {
        html += QStringLiteral(
                    "<table cellspacing=\"0\" cellpadding=\"2\" border=\"1\"><tr><th>%1</th><th>%2</th>"
                    "<th>%3</th><th>%4</th></tr>")
                    .arg(esc(tr("No.")), esc(tr("Time")), esc(tr("Net")), esc(tr("Zone")));
        // Walks every reading and classifies each net with the same ClassifyNet the statistics
        // counted with, so the rows match belowT1. The number is the reading's 1-based position in
        // the lot, and the net is the reading's own text.
        for (size_t i = 0; i < lot.readings.size(); ++i) {
            const SLotReading& r = lot.readings[i];
            const EZone zone = ClassifyNet(r.net, lot.limits);
            if (zone != EZone::T1 && zone != EZone::T2)
                continue;
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3 %4</td><td>%5</td></tr>")
                        .arg(i + 1)
                        .arg(esc(r.addTime), esc(r.netText), esc(unit), esc(ZoneWords(zone)));
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>");

    // Written beside the target and renamed at the end: a failed report leaves no half file.
    QSaveFile out(file);
    // Returning before commit discards the QSaveFile's temporary file when out goes out of scope,
    // so the target stays as it was.
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(tr("Lot report: %1").arg(p.name));
        pdf.setCreator(QStringLiteral("Tarelog"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setResolution(150);
        // No ligatures, so that a reader of the PDF finds "ff" and "fi" as the
        // letters they are (a search for the product's name finds it).
        QFont font = doc.defaultFont();
        font.setStyleStrategy(QFont::PreferNoShaping);
        // The default font is set before setHtml, so the no-shaping strategy reaches all of the
        // laid-out text.
        doc.setDefaultFont(font);
        doc.setHtml(html);
        doc.print(&pdf);
    }
    // A failed commit leaves the target file unchanged and reports the save file's error.
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}
