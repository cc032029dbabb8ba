// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/FillingCheck.h"
#include "quality/LotStatistics.h"

#include <QFrame>

class QLabel;

// The live check of a packing line, under the parameter row while a product
// is chosen: the product and its limits, the last net large with its zone in
// colour and in words, and the lot so far (count, mean, share below T1,
// packs below T2, and whether it still meets the rules).
class CLiveCheckPanel : public QFrame
{
    Q_OBJECT

public:
    explicit CLiveCheckPanel(QWidget* parent = nullptr);

    void setProduct(const SProduct& product, const SFillLimits& limits);
    // Off where a product choice beside the panel names the product already.
    void setProductNameShown(bool shown);
    // The last reading's net (empty: none yet, or no weight in the slot) and zone.
    void showReading(const QString& net, EZone zone);
    // lotName: the value of the parameter naming the lot, or the day.
    void showLot(const QString& lotName, const SLotStatistics& lot);

    QString netText() const;
    QString zoneText() const;
    QString lotText() const;
    QString verdictText() const;

private:
    SProduct m_product;
    bool m_waiting = true; // no reading shown since the product was chosen
    QLabel* m_productLine = nullptr;
    QLabel* m_limitsLine = nullptr;
    QLabel* m_net = nullptr;
    QLabel* m_zone = nullptr;
    QLabel* m_lotLine = nullptr;
    QLabel* m_verdict = nullptr;
};
