// SPDX-License-Identifier: GPL-3.0-or-later
// Filling control over a lot of N readings (default 100,000) of one product:
// reading the lot and working out its statistics; opening the Statistics
// window until it is painted; drawing its charts again; the same charts over
// 10,000 readings; and the live check's cost per reading (the main window's
// lot and panel, and the Statistics window taking the reading in). Prints
// figures; asserts nothing.
//   bench_filling [N]
#include "BenchUtil.h"

#include "quality/LiveCheckPanel.h"
#include "quality/LiveLot.h"
#include "quality/LotReport.h"
#include "quality/StatisticsDlg.h"
#include "store/Products.h"
#include "store/Readings.h"

#include <QApplication>
#include <QChart>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdlib>

using namespace bench;

namespace {

// Nets near 503 g with a few short packs, as a packing line weighs them.
QString netOf(int i)
{
    int tenths = 5030 + (i * 7919) % 121 - 60;
    if (i % 97 == 0)
        tenths = 4830;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

void fill(CDbConnection* db, const SProduct& product, const QString& lot, int n)
{
    const SFillLimits limits = ProductLimits(product);
    DbExec(QStringLiteral("BEGIN"), db);
    const QDateTime start = QDateTime::currentDateTime().addSecs(-n);
    for (int i = 0; i < n; ++i) {
        SReading r;
        r.addTime = formatTimestamp(start.addSecs(i));
        r.lineValue[0] = QLatin1Char(' ') + netOf(i) + QLatin1Char('g');
        r.userVar[1] = lot;
        r.product = product.name;
        r.net = netOf(i);
        r.zone = ZoneCode(ClassifyNet(r.net.toDouble(), limits));
        InsertReading(db, r);
    }
    DbExec(QStringLiteral("COMMIT"), db);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    const int n = argc > 1 ? std::max(100, std::atoi(argv[1])) : 100000;
    const int small = std::min(n, 10000);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QApplication app(argc, argv);
    QDir::setCurrent(dir.path());
    DbConnection db = DbOpen(QStringLiteral("Tarelog.db"));
    CreateReadingsTable(db.get());
    CreateProductsTable(db.get());
    SProduct coffee;
    coffee.name = QStringLiteral("Coffee");
    coffee.nominal = 500;
    SaveProduct(db.get(), coffee);
    CStep step;
    fill(db.get(), coffee, QStringLiteral("BIG"), n);
    fill(db.get(), coffee, QStringLiteral("SMALL"), small);
    step.report("fill the file");
    figure("filling_readings", n);

    SLotQuery query;
    query.product = coffee.name;
    query.lotParameter = 1;
    query.lotValue = QStringLiteral("BIG");
    step.restart();
    SLotData lot;
    LoadLot(db.get(), query, &lot);
    step.report("read the lot and its statistics", "filling_load");

    SLineLayout layout;
    layout.userName[0] = QStringLiteral("Batch");
    CStatisticsDlg::SOptions options;
    options.product = coffee.name;
    options.lotParameter = 1;
    options.lotValue = QStringLiteral("BIG");
    step.restart();
    auto* statistics = new CStatisticsDlg(db.get(), layout, options);
    statistics->resize(1000, 700);
    statistics->show();
    statistics->repaint();
    settle();
    step.report("open the Statistics window", "filling_open");
    figure("filling_open_n", statistics->lot().statistics.n);

    for (int t = 0; t < statistics->tabs()->count(); ++t) {
        statistics->tabs()->setCurrentIndex(t);
        step.restart();
        statistics->drawCharts();
        statistics->repaint();
        settle();
        char key[64];
        std::snprintf(key, sizeof key, "filling_draw%d", t);
        step.report(t == 0   ? "draw the run chart"
                    : t == 1 ? "draw the histogram"
                             : "draw the X-bar/s chart",
                    key);
    }

    // The same charts over the lot of 10,000 readings.
    delete statistics;
    options.lotValue = QStringLiteral("SMALL");
    step.restart();
    statistics = new CStatisticsDlg(db.get(), layout, options);
    statistics->resize(1000, 700);
    statistics->show();
    statistics->repaint();
    settle();
    step.report("open it over 10,000 readings", "filling_open_small");

    // The live check: each reading as the main window takes it (the lot and
    // the panel), and the Statistics window of the big lot taking it in.
    delete statistics;
    options.lotValue = QStringLiteral("BIG");
    statistics = new CStatisticsDlg(db.get(), layout, options);
    statistics->show();
    settle();
    CLiveLot live;
    live.setProduct(coffee, 1);
    live.load(db.get(), QStringLiteral("BIG"), QDate::currentDate());
    CLiveCheckPanel panel;
    panel.setProduct(coffee, live.limits());
    panel.show();
    const int updates = 2000;
    step.restart();
    for (int i = 0; i < updates; ++i) {
        SReading r;
        r.product = coffee.name;
        r.net = netOf(i);
        r.zone = ZoneCode(ClassifyNet(r.net.toDouble(), live.limits()));
        r.userVar[1] = QStringLiteral("BIG");
        live.add(db.get(), r, QDate::currentDate());
        panel.showReading(r.net, ZoneFromCode(r.zone));
        panel.showLot(live.lotValue(), live.statistics());
    }
    figure("filling_live_us", step.cpu() * 1e6 / updates);
    std::printf("live check, main window: %.1f us CPU per reading\n", step.cpu() * 1e6 / updates);
    step.restart();
    for (int i = 0; i < updates; ++i) {
        SReading r;
        r.product = coffee.name;
        r.net = netOf(i);
        r.userVar[1] = QStringLiteral("BIG");
        r.addTime = formatTimestamp(QDateTime::currentDateTime());
        statistics->addReading(n + small + i + 1, r);
    }
    statistics->drawCharts(); // what the window's timer does after a burst of readings
    settle();
    figure("filling_window_us", step.cpu() * 1e6 / updates);
    std::printf(
        "live check, Statistics window over %d readings: %.1f us CPU per reading (one redraw at the end)\n",
        n, step.cpu() * 1e6 / updates);
    delete statistics;
    return 0;
}
