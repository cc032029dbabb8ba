// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/LiveCheckPanel.h"

#include "quality/ZoneStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, qreal scale = 1, bool bold = false)
{
    // The scale multiplies the inherited point size, so 2.2 turns a 10 pt font into 22 pt. The
    // object name lets style sheets and tests find the label.
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

void paint(QLabel* label, const QColor& text, const QColor& background = QColor())
{
    // Each call replaces the whole style sheet, so painting with no background also removes an
    // earlier badge.
    QString style = QStringLiteral("color: %1;").arg(text.name());
    // A default QColor() is invalid, so a call with only a text colour gives plain coloured text.
    if (background.isValid())
        style +=
            QStringLiteral("background: %1; border-radius: 4px; padding: 2px 8px;").arg(background.name());
    label->setStyleSheet(style);
}

// A mean to about a thousandth of the nominal quantity: 501.3 g of 500 g, 0.5013 kg of 0.5 kg.
int meanDecimals(double nominal)
{
    // Traced: 500 fails 500 < 100 at once and keeps 1 decimal (501.3). 0.5 passes at steps 1, 0.1
    // and 0.01, fails at 0.001, and ends with 4 (0.5013). A nominal of 0 or less runs to the cap
    // of 6.
    int decimals = 1;
    for (double step = 1; nominal < 100 * step && decimals < 6; step /= 10)
        ++decimals;
    return decimals;
}

} // namespace

CLiveCheckPanel::CLiveCheckPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("liveCheck"));
    setFrameShape(QFrame::StyledPanel);
    // Rows that fit a narrow window: the last net, its zone and the limits;
    // the lot so far; whether it still meets the rules.
    auto* rows = new QVBoxLayout(this);
    // Thin margins and no spacing keep the panel short under the parameter row.
    rows->setContentsMargins(8, 2, 8, 2);
    rows->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The net is the largest text, and it is right-aligned so the digits stay in place while the
    // value changes.
    m_net = makeLabel(this, QStringLiteral("checkNet"), 2.2, true);
    m_net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_net);
    m_zone = makeLabel(this, QStringLiteral("checkZone"), 1.3, true);
    m_zone->setAlignment(Qt::AlignCenter);
    row->addWidget(m_zone);
    // The stretch pushes the product and limits block to the right edge.
    row->addStretch(1);
    auto* product = new QVBoxLayout;
    product->setSpacing(0);
    m_productLine = makeLabel(this, QStringLiteral("checkProduct"), 1, true);
    m_limitsLine = makeLabel(this, QStringLiteral("checkLimits"));
    product->addWidget(m_productLine, 0, Qt::AlignRight);
    product->addWidget(m_limitsLine, 0, Qt::AlignRight);
    row->addLayout(product);
    rows->addLayout(row);

    m_lotLine = makeLabel(this, QStringLiteral("checkLot"));
    m_lotLine->setWordWrap(true);
    rows->addWidget(m_lotLine);
    m_verdict = makeLabel(this, QStringLiteral("checkVerdict"), 1, true);
    m_verdict->setWordWrap(true);
    rows->addWidget(m_verdict);
    // m_waiting is set before the first showReading so the empty reading shows "Waiting for a
    // pack" instead of the words for no zone.
    m_waiting = true;
    showReading(QString(), EZone::None);
}

void CLiveCheckPanel::setProductNameShown(bool shown)
{
    m_productLine->setVisible(shown);
}

void CLiveCheckPanel::setProduct(const SProduct& product, const SFillLimits& limits)
{
    m_product = product;
    // Shows "name (code)", or only the name when the product has no code.
    m_productLine->setText(
        product.code.isEmpty() ? product.name : QStringLiteral("%1 (%2)").arg(product.name, product.code));
    const QString unit = product.unit;
    // The unit is written once, after Qn, such as "Qn 500 g". T1 and T2 follow only when the
    // limits are valid, and the upper limit only when one is set.
    QString line = tr("Qn %1 %2").arg(FormatQuantity(product.nominal), unit);
    if (limits.valid) {
        line += QStringLiteral(" · ") + tr("T1 %1").arg(FormatQuantity(limits.t1)) + QStringLiteral(" · ") +
                tr("T2 %1").arg(FormatQuantity(limits.t2));
        if (limits.upper)
            line += QStringLiteral(" · ") + tr("upper %1").arg(FormatQuantity(*limits.upper));
    }
    m_limitsLine->setText(line);
    // Choosing a product clears the last net and puts the panel back to waiting.
    m_waiting = true;
    showReading(QString(), EZone::None);
}

void CLiveCheckPanel::showReading(const QString& net, EZone zone)
{
    // An empty net shows a dash, without a unit.
    m_net->setText(net.isEmpty() ? QStringLiteral("—") : net + QLatin1Char(' ') + m_product.unit);
    if (net.isEmpty()) {
        // Before the first pack, or a reading whose slot held no weight.
        m_zone->setText(zone == EZone::None && m_waiting ? tr("Waiting for a pack") : ZoneWords(EZone::None));
        // Plain window-text colour with no badge, which also clears the colours of an earlier
        // zone.
        paint(m_zone, palette().color(QPalette::WindowText));
        paint(m_net, palette().color(QPalette::WindowText));
        m_waiting = false;
        return;
    }
    m_waiting = false;
    m_zone->setText(ZoneWords(zone));
    // The zone becomes a white-on-colour badge, and the net takes the same colour as text.
    paint(m_zone, Qt::white, ZoneColour(zone));
    paint(m_net, ZoneColour(zone));
}

void CLiveCheckPanel::showLot(const QString& lotName, const SLotStatistics& lot)
{
    // The C locale gives a dot decimal separator whatever the system locale is.
    const QLocale c = QLocale::c();
    // %n picks the plural form from lot.n.
    QString text = tr("Lot %1: %n pack(s)", nullptr, lot.n).arg(lotName);
    if (lot.n > 0) {
        text +=
            QStringLiteral(" · ") +
            tr("mean %1 %2").arg(c.toString(lot.mean, 'f', meanDecimals(m_product.nominal)), m_product.unit) +
            QStringLiteral(" · ") + tr("below T1 %1 %").arg(c.toString(lot.shareBelowT1 * 100, 'f', 1)) +
            QStringLiteral(" · ") + tr("below T2 %1").arg(lot.belowT2);
    }
    m_lotLine->setText(text);
    // With no packs the verdict text is emptied. Its last style sheet stays but shows nothing.
    if (lot.n == 0) {
        m_verdict->setText(QString());
        return;
    }
    if (lot.pass) {
        m_verdict->setText(tr("The lot meets the rules"));
        paint(m_verdict, ZoneColour(EZone::OK));
    } else {
        m_verdict->setText(tr("The lot fails: %1").arg(FailedRulesText(lot.failed)));
        // A failing lot uses the T2 colour and lists the broken rules by name.
        paint(m_verdict, ZoneColour(EZone::T2));
    }
}

QString CLiveCheckPanel::netText() const
{
    // Returns the text as shown, including the unit, the dash or the waiting words.
    return m_net->text();
}

QString CLiveCheckPanel::zoneText() const
{
    return m_zone->text();
}

QString CLiveCheckPanel::lotText() const
{
    return m_lotLine->text();
}

QString CLiveCheckPanel::verdictText() const
{
    return m_verdict->text();
}
