// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/FillingCheck.h"
#include "quality/LotStatistics.h"

#include <QtTest>

#include <cmath>

namespace {

SProduct product(double nominal, const QString& unit = QStringLiteral("g"))
{
    SProduct p;
    p.name = QStringLiteral("Coffee");
    p.nominal = nominal;
    p.unit = unit;
    p.slot = 1;
    return p;
}

std::array<QString, kSlotCount> printedValues(const QString& first)
{
    std::array<QString, kSlotCount> values;
    values[0] = first;
    return values;
}

// n packs of `net`, then the given exceptions.
std::vector<double> lot(int n, double net, std::initializer_list<double> others = {})
{
    std::vector<double> nets(static_cast<size_t>(n), net);
    nets.insert(nets.end(), others);
    return nets;
}

} // namespace

Q_DECLARE_METATYPE(SProduct)
Q_DECLARE_METATYPE(std::vector<double>)

class TestFilling : public QObject
{
    Q_OBJECT

private slots:
    void tneTable_data()
    {
        QTest::addColumn<double>("nominal");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("tne"); // -1: the table gives none
        // At and around every band's edge; a percentage rounds up to the next tenth.
        QTest::newRow("4.9 g") << 4.9 << "g" << -1.0;
        QTest::newRow("5 g") << 5.0 << "g" << 0.5;     // 0.45
        QTest::newRow("49.9 g") << 49.9 << "g" << 4.5; // 4.491
        QTest::newRow("50 g") << 50.0 << "g" << 4.5;
        QTest::newRow("50.1 g") << 50.1 << "g" << 4.5;
        QTest::newRow("99.9 g") << 99.9 << "g" << 4.5;
        QTest::newRow("100 g") << 100.0 << "g" << 4.5;   // 4.5 % of 100, not 4.6
        QTest::newRow("100.1 g") << 100.1 << "g" << 4.6; // 4.5045
        QTest::newRow("150 g") << 150.0 << "g" << 6.8;   // 6.75
        QTest::newRow("199.9 g") << 199.9 << "g" << 9.0; // 8.9955
        QTest::newRow("200 g") << 200.0 << "g" << 9.0;
        QTest::newRow("299.9 g") << 299.9 << "g" << 9.0;
        QTest::newRow("300 g") << 300.0 << "g" << 9.0;
        QTest::newRow("300.1 g") << 300.1 << "g" << 9.1;  // 9.003
        QTest::newRow("499.9 g") << 499.9 << "g" << 15.0; // 14.997
        QTest::newRow("500 g") << 500.0 << "g" << 15.0;
        QTest::newRow("999 g") << 999.0 << "g" << 15.0;
        QTest::newRow("1000 g") << 1000.0 << "g" << 15.0;
        QTest::newRow("1000.1 g") << 1000.1 << "g" << 15.1; // 15.0015
        QTest::newRow("9999 g") << 9999.0 << "g" << 150.0;  // 149.985
        QTest::newRow("10000 g") << 10000.0 << "g" << 150.0;
        QTest::newRow("14999 g") << 14999.0 << "g" << 150.0;
        QTest::newRow("15000 g") << 15000.0 << "g" << 150.0;
        QTest::newRow("15001 g") << 15001.0 << "g" << 150.1; // 150.01
        QTest::newRow("20000 g") << 20000.0 << "g" << 200.0;
        // Kilograms and litres: computed in grams and millilitres, converted back.
        QTest::newRow("0.0049 kg") << 0.0049 << "kg" << -1.0;
        QTest::newRow("0.1 kg") << 0.1 << "kg" << 0.0045;
        QTest::newRow("0.1001 kg") << 0.1001 << "kg" << 0.0046;
        QTest::newRow("0.5 kg") << 0.5 << "kg" << 0.015;
        QTest::newRow("1.2 kg") << 1.2 << "kg" << 0.018;
        QTest::newRow("25 kg") << 25.0 << "kg" << 0.25;
        QTest::newRow("250 ml") << 250.0 << "ml" << 9.0;
        QTest::newRow("1.5 l") << 1.5 << "L" << 0.0225;
        QTest::newRow("a unit without a table") << 500.0 << "pcs" << -1.0;
    }
    void tneTable()
    {
        QFETCH(double, nominal);
        QFETCH(QString, unit);
        QFETCH(double, tne);
        const std::optional<double> got = TableTne(nominal, unit);
        if (tne < 0) {
            QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
            return;
        }
        QVERIFY(got);
        QVERIFY2(std::fabs(*got - tne) < 1e-12, qPrintable(QString::number(*got, 'g', 17)));
    }

    void limits_data()
    {
        QTest::addColumn<SProduct>("product");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("t1");
        QTest::addColumn<double>("t2");
        SProduct p = product(500);
        QTest::newRow("from the table") << p << true << 485.0 << 470.0;
        p.tne = 10;
        QTest::newRow("own TNE") << p << true << 490.0 << 480.0;
        p = product(2);
        QTest::newRow("below 5 g without T1, T2") << p << false << 0.0 << 0.0;
        p.t1 = 1.9;
        QTest::newRow("T1 without T2") << p << false << 0.0 << 0.0;
        p.t2 = 1.8;
        QTest::newRow("below 5 g with T1, T2") << p << true << 1.9 << 1.8;
        p.tne = 0.1;
        QTest::newRow("TNE and T1, T2") << p << false << 0.0 << 0.0;
        p = product(500);
        p.t1 = 480;
        p.t2 = 490;
        QTest::newRow("T2 above T1") << p << false << 0.0 << 0.0;
        p = product(500);
        p.upper = 499;
        QTest::newRow("upper below nominal") << p << false << 0.0 << 0.0;
        p = product(0);
        QTest::newRow("no nominal") << p << false << 0.0 << 0.0;
    }
    void limits()
    {
        QFETCH(SProduct, product);
        QFETCH(bool, valid);
        QFETCH(double, t1);
        QFETCH(double, t2);
        const SFillLimits l = ProductLimits(product);
        QCOMPARE(l.valid, valid);
        QCOMPARE(l.problem.isEmpty(), valid);
        if (!valid)
            return;
        QCOMPARE(l.t1, t1);
        QCOMPARE(l.t2, t2);
    }

    void zones_data()
    {
        QTest::addColumn<SProduct>("product");
        QTest::addColumn<QString>("printed"); // the slot's value as the scale printed it
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("zone");
        SProduct g = product(500); // T1 485, T2 470
        g.upper = 520;
        QTest::newRow("below T2") << g << "469.9"
                                  << "469.9"
                                  << "T2";
        QTest::newRow("at T2") << g << "470.0"
                               << "470.0"
                               << "T1";
        QTest::newRow("just below T1") << g << "484.9"
                                       << "484.9"
                                       << "T1";
        QTest::newRow("at T1") << g << "485"
                               << "485"
                               << "OK";
        QTest::newRow("at the upper limit") << g << " 520.0 g"
                                            << "520.0"
                                            << "OK";
        QTest::newRow("above the upper limit") << g << "520.1"
                                               << "520.1"
                                               << "OVER";
        SProduct noUpper = product(500);
        QTest::newRow("no upper limit") << noUpper << "900"
                                        << "900"
                                        << "OK";
        // Kilograms, with a tare: 0.512 - 0.027 is 0.485 only up to a double's last bit.
        SProduct kg = product(0.5, QStringLiteral("kg")); // T1 0.485, T2 0.47
        kg.tare = 0.027;
        QTest::newRow("kg at T1 after the tare") << kg << "ST,GS,+0.512kg"
                                                 << "0.485"
                                                 << "OK";
        QTest::newRow("kg below T1") << kg << "+0.511kg"
                                     << "0.484"
                                     << "T1";
        QTest::newRow("kg at T2") << kg << "+0.497kg"
                                  << "0.470"
                                  << "T1";
        QTest::newRow("kg below T2") << kg << "+0.496kg"
                                     << "0.469"
                                     << "T2";
        SProduct tare = product(500);
        tare.tare = 12.25;
        QTest::newRow("decimals of the tare") << tare << "510.1"
                                              << "497.85"
                                              << "OK";
    }
    void zones()
    {
        QFETCH(SProduct, product);
        QFETCH(QString, printed);
        QFETCH(QString, net);
        QFETCH(QString, zone);
        SReading r;
        r.lineValue = printedValues(printed);
        ApplyProduct(product, r);
        QCOMPARE(r.product, product.name);
        QCOMPARE(r.net, net);
        QCOMPARE(r.zone, zone);
    }

    void readingsWithoutProductOrWeight()
    {
        SReading r;
        r.lineValue = printedValues(QStringLiteral("503.1"));
        ApplyProduct(SProduct(), r);
        QCOMPARE(r.product, QString());
        QCOMPARE(r.net, QString());
        QCOMPARE(r.zone, QString());
        // The product's slot holds no number: the product is stored, no net, no zone.
        SProduct p = product(500);
        p.slot = 3;
        ApplyProduct(p, r);
        QCOMPARE(r.product, QStringLiteral("Coffee"));
        QCOMPARE(r.net, QString());
        QCOMPARE(r.zone, QString());
    }

    void verdict_data()
    {
        QTest::addColumn<std::vector<double>>("nets");
        QTest::addColumn<QStringList>("failed");
        // Qn 500 g: T1 485, T2 470.
        QTest::newRow("passes") << lot(40, 503, {501, 507}) << QStringList();
        QTest::newRow("mean below Qn alone") << lot(40, 499.9) << QStringList{"mean"};
        QTest::newRow("mean at Qn") << lot(40, 500) << QStringList();
        QTest::newRow("too many below T1 alone") << lot(38, 505, {480, 480}) << QStringList{"t1"};
        QTest::newRow("one below T2 alone") << lot(39, 505, {460}) << QStringList{"t2"};
        QTest::newRow("2.5 %: one in forty below T1") << lot(39, 505, {484}) << QStringList();
        QTest::newRow("two in forty below T1") << lot(38, 505, {484, 484}) << QStringList{"t1"};
        QTest::newRow("every rule") << lot(3, 480, {460}) << QStringList{"mean", "t1", "t2"};
    }
    void verdict()
    {
        QFETCH(std::vector<double>, nets);
        QFETCH(QStringList, failed);
        const SProduct p = product(500);
        const SFillLimits limits = ProductLimits(p);
        const SLotStatistics s = LotStatistics(nets, limits, p.nominal);
        QCOMPARE(s.failed, failed);
        QCOMPARE(s.pass, failed.isEmpty());
        // The live check adds one at a time and must come to the same verdict and counts.
        CLotAccumulator live(limits, p.nominal);
        for (const double v : nets)
            live.add(v);
        const SLotStatistics l = live.statistics();
        QCOMPARE(l.failed, failed);
        QCOMPARE(l.n, s.n);
        QCOMPARE(l.belowT1, s.belowT1);
        QCOMPARE(l.belowT2, s.belowT2);
        QVERIFY(std::fabs(l.mean - s.mean) < 1e-9);
        QVERIFY(std::fabs(*l.sd - *s.sd) < 1e-9);
    }

    void figures()
    {
        SProduct p = product(500);
        p.upper = 510;
        const SLotStatistics s = LotStatistics({495, 505, 470, 480, 515}, ProductLimits(p), p.nominal);
        QCOMPARE(s.n, 5);
        QCOMPARE(s.mean, 493.0);
        QCOMPARE(s.min, 470.0);
        QCOMPARE(s.max, 515.0);
        QCOMPARE(s.range, 45.0);
        QVERIFY(std::fabs(*s.sd - std::sqrt(1330.0 / 4)) < 1e-9);
        // 470 is T2 itself, so below T1 but not below T2; 480 below T1; 515 over.
        QCOMPARE(s.belowT1, 2);
        QCOMPARE(s.belowT2, 0);
        QCOMPARE(s.zoneT1, 2);
        QCOMPARE(s.over, 1);
        QCOMPARE(s.ok, 2);
        QCOMPARE(s.shareBelowT1, 0.4);
        // Cpk: the nearer of T1 and the upper limit, in three standard deviations.
        QVERIFY(std::fabs(*s.cpk - (493.0 - 485.0) / (3 * *s.sd)) < 1e-9);
        p.upper.reset();
        const SLotStatistics one = LotStatistics({501}, ProductLimits(p), p.nominal);
        QVERIFY(!one.sd);
        QVERIFY(!one.cpk);
        QVERIFY(one.pass);
        const SLotStatistics none = LotStatistics({}, ProductLimits(p), p.nominal);
        QVERIFY(!none.pass);
    }

    void xbarS()
    {
        // Two subgroups of five; the eleventh value starts a third that is left out.
        const SXbarS x = XbarS({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        QCOMPARE(x.groups.size(), size_t(2));
        QCOMPARE(x.groups[0].mean, 3.0);
        QCOMPARE(x.groups[1].mean, 8.0);
        const double s = std::sqrt(2.5);
        QVERIFY(std::fabs(x.groups[1].sd - s) < 1e-12);
        QCOMPARE(x.grandMean, 5.5);
        QVERIFY(std::fabs(x.xUcl - (5.5 + 1.427 * s)) < 1e-12);
        QVERIFY(std::fabs(x.xLcl - (5.5 - 1.427 * s)) < 1e-12);
        QVERIFY(std::fabs(x.sUcl - 2.089 * s) < 1e-12);
        QCOMPARE(x.sLcl, 0.0);
    }

    void histogramHoldsEveryNet()
    {
        const SProduct p = product(500);
        const std::vector<double> nets = lot(30, 503, {490, 520, 460});
        const SHistogram h = Histogram(nets, ProductLimits(p), p.nominal);
        int total = 0;
        for (const int c : h.counts)
            total += c;
        QCOMPARE(total, int(nets.size()));
        // The bins begin at the lowest net or T2, whichever is lower.
        QCOMPARE(h.lo, 460.0);
        QCOMPARE(h.counts.back(), 1); // the largest net falls into the last bin
    }
};

QTEST_GUILESS_MAIN(TestFilling)
#include "tst_filling.moc"
