// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/StatisticsDlg.h"

#include "controls/SaveFileDialog.h"
#include "quality/LotCharts.h"
#include "quality/LotReportPdf.h"
#include "quality/ZoneStyle.h"
#include "store/LotReadings.h"
#include "store/Products.h"
#include "store/Readings.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The charts follow new readings at most this often.
constexpr int kRedrawMs = 300;

// Wraps a chart in a view with antialiasing and a minimum size. QChartView takes ownership of the
// chart, so the charts the constructor makes without a parent are deleted with their views.
// Animation is off, so each redraw shows at once even when readings arrive every few hundred
// milliseconds.
QChartView* chartView(QChart* chart, QWidget* parent)
{
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 240);
    return view;
}

// Uses the C locale, so the decimal separator is always a point whatever the system locale. For
// example, number(2.5) gives "2.500" and number(97.5, 1) gives "97.5".
QString number(double v, int decimals = 3)
{
    return QLocale::c().toString(v, 'f', decimals);
}

} // namespace

CStatisticsDlg::CStatisticsDlg(CDbConnection* db, const SLineLayout& layout, const SOptions& options,
                               QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_layout(layout)
    , m_options(options)
{
    setObjectName(QStringLiteral("StatisticsDlg"));
    setWindowTitle(tr("Lot statistics"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    auto* top = new QHBoxLayout;
    m_product = new QComboBox(this);
    m_product->setObjectName(QStringLiteral("statProduct"));
    QList<SProduct> products;
    // This is the only place the dialog fills its product list, so the products are those stored
    // when it opens.
    SelectProducts(m_db, &products);
    for (const SProduct& p : products)
        m_product->addItem(p.name);
    auto* productLabel = new QLabel(tr("Product"), this);
    productLabel->setBuddy(m_product);
    top->addWidget(productLabel);
    top->addWidget(m_product, 1);

    m_lotBy = new QComboBox(this);
    m_lotBy->setObjectName(QStringLiteral("statLotBy"));
    // Each item's data is the lot parameter: 0 for the date range, k + 1 for user parameter k.
    // Only named parameters are offered, so the data can skip numbers; for example, names only at
    // k 0 and 2 give the items 1 and 3.
    m_lotBy->addItem(tr("Date range"), 0);
    for (int k = 0; k < kUserParamCount; ++k)
        if (!m_layout.userName[k].isEmpty())
            m_lotBy->addItem(m_layout.userName[k], k + 1);
    auto* lotLabel = new QLabel(tr("Lot by"), this);
    lotLabel->setBuddy(m_lotBy);
    top->addWidget(lotLabel);
    top->addWidget(m_lotBy);
    m_lotValue = new QComboBox(this);
    m_lotValue->setObjectName(QStringLiteral("statLotValue"));
    // Editable, so a lot value not in the stored list can be typed; queryFromControls reads the
    // current text.
    m_lotValue->setEditable(true);
    m_lotValue->setMinimumWidth(110);
    top->addWidget(m_lotValue);
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("statFrom"));
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("statTo"));
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const QDate today = QDate::currentDate();
    // An invalid date in the options falls back to today, so with neither date given the range is
    // the current day.
    m_from->setDate(options.from.isValid() ? options.from : today);
    m_to->setDate(options.to.isValid() ? options.to : today);
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("–"), this));
    top->addWidget(m_to);
    auto* show = new QPushButton(tr("Show"), this);
    show->setObjectName(QStringLiteral("statShow"));
    show->setAutoDefault(false);
    top->addWidget(show);
    m_selection = new QLabel(this);
    m_selection->setObjectName(QStringLiteral("statSelection"));
    top->addWidget(m_selection);

    auto* figures = new QGroupBox(tr("Figures"), this);
    m_figures = new QGridLayout(figures);
    m_figures->setVerticalSpacing(2);
    const QList<QPair<QString, QString>> names{
        {QStringLiteral("n"), tr("Packs (n)")},
        {QStringLiteral("mean"), tr("Mean")},
        {QStringLiteral("sd"), tr("Standard deviation")},
        {QStringLiteral("min"), tr("Minimum")},
        {QStringLiteral("max"), tr("Maximum")},
        {QStringLiteral("range"), tr("Range")},
        {QStringLiteral("ok"), ZoneWords(EZone::OK)},
        {QStringLiteral("t1"), ZoneWords(EZone::T1)},
        {QStringLiteral("t2"), ZoneWords(EZone::T2)},
        {QStringLiteral("over"), ZoneWords(EZone::Over)},
        {QStringLiteral("belowT1"), tr("Below T1 (T2 included)")},
        {QStringLiteral("cpk"), tr("Cpk")},
        {QStringLiteral("limits"), tr("Limits")},
    };
    // Each figure gets a caption in column 0 and a selectable value label in column 1, registered
    // in m_values under its short key. showFigures and figureText find the labels by these keys
    // only.
    for (int i = 0; i < names.size(); ++i) {
        auto* value = new QLabel(figures);
        value->setObjectName(QStringLiteral("stat_") + names[i].first);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_figures->addWidget(new QLabel(names[i].second, figures), i, 0);
        m_figures->addWidget(value, i, 1);
        m_values.insert(names[i].first, value);
    }
    m_verdict = new QLabel(figures);
    m_verdict->setObjectName(QStringLiteral("statVerdict"));
    m_verdict->setWordWrap(true);
    QFont bold = m_verdict->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_verdict->setFont(bold);
    // The verdict takes the row after the last figure across both columns. The stretch on the row
    // below keeps the figures packed at the top.
    m_figures->addWidget(m_verdict, static_cast<int>(names.size()), 0, 1, 2);
    m_figures->setRowStretch(static_cast<int>(names.size()) + 1, 1);
    figures->setMinimumWidth(260);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("statTabs"));
    m_run = new QChart;
    m_histogram = new QChart;
    m_xbar = new QChart;
    m_s = new QChart;
    m_tabs->addTab(chartView(m_run, m_tabs), tr("Run chart"));
    m_tabs->addTab(chartView(m_histogram, m_tabs), tr("Histogram"));
    auto* control = new QWidget(m_tabs);
    auto* controlRows = new QVBoxLayout(control);
    controlRows->setContentsMargins(0, 0, 0, 0);
    controlRows->addWidget(chartView(m_xbar, control));
    controlRows->addWidget(chartView(m_s, control));
    // The X-bar and s charts share one tab, stacked one above the other.
    m_tabs->addTab(control, tr("X̄/s chart"));

    auto* middle = new QHBoxLayout;
    middle->addWidget(figures);
    middle->addWidget(m_tabs, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* report = buttons->addButton(tr("Report (PDF)…"), QDialogButtonBox::ActionRole);
    report->setObjectName(QStringLiteral("statReport"));
    report->setAutoDefault(false);
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(report, &QPushButton::clicked, this, &CStatisticsDlg::onReport);

    auto* rows = new QVBoxLayout(this);
    rows->addLayout(top);
    rows->addLayout(middle, 1);
    rows->addWidget(buttons);
    resize(980, 620);

    // These choices are made before any signal is connected, so they trigger no reload. A product
    // or parameter that is not found leaves the first entry selected.
    if (const int i = m_product->findText(options.product); i >= 0)
        m_product->setCurrentIndex(i);
    if (const int i = m_lotBy->findData(options.lotParameter); i >= 0)
        m_lotBy->setCurrentIndex(i);
    // With chosen readings, the lot is fixed by their ids, so every lot-choosing control is hidden
    // and only the count shows.
    const bool selection = !options.ids.isEmpty();
    m_lotBy->setVisible(!selection);
    lotLabel->setVisible(!selection);
    m_lotValue->setVisible(!selection);
    m_from->setVisible(!selection);
    m_to->setVisible(!selection);
    show->setVisible(!selection);
    m_selection->setVisible(selection);
    m_selection->setText(tr("%n chosen reading(s)", nullptr, static_cast<int>(options.ids.size())));
    // onLotByChanged clears and refills the value list, so the value from the options must be
    // applied after it or it would be lost.
    onLotByChanged();
    if (!options.lotValue.isEmpty())
        m_lotValue->setEditText(options.lotValue);

    // Single-shot: addReading starts it only when it is idle, so a burst of readings leads to one
    // chart redraw.
    m_redraw.setSingleShot(true);
    connect(&m_redraw, &QTimer::timeout, this, &CStatisticsDlg::drawCharts);
    connect(m_product, &QComboBox::currentIndexChanged, this, &CStatisticsDlg::onProductChanged);
    // A new grouping parameter changes which values exist, so the value list is refilled before
    // the lot is read again.
    connect(m_lotBy, &QComboBox::currentIndexChanged, this, [this] {
        onLotByChanged();
        reload();
    });
    // activated fires when a value is picked from the list or Enter is pressed in the field, not
    // on each keystroke.
    connect(m_lotValue, &QComboBox::activated, this, &CStatisticsDlg::reload);
    connect(show, &QPushButton::clicked, this, &CStatisticsDlg::reload);
    reload();
}

CStatisticsDlg::~CStatisticsDlg() = default;

void CStatisticsDlg::onProductChanged()
{
    // Lot values are read per product, so the value list is refilled for the new product before
    // the lot is reloaded.
    onLotByChanged();
    reload();
}

void CStatisticsDlg::onLotByChanged()
{
    const int k = m_lotBy->currentData().toInt();
    // Grouping by parameter uses the value box, and grouping by date uses the two date fields; the
    // controls the current grouping does not use are disabled.
    m_lotValue->setEnabled(k > 0);
    m_from->setEnabled(k == 0);
    m_to->setEnabled(k == 0);
    const QString kept = m_lotValue->currentText();
    m_lotValue->clear();
    if (k > 0) {
        QStringList values;
        // The list holds the values stored for the current product and parameter. The first value
        // is selected, or none when there are none.
        SelectLotValues(m_db, m_product->currentText(), k, &values);
        m_lotValue->addItems(values);
        m_lotValue->setCurrentIndex(values.isEmpty() ? -1 : 0);
    }
}

SLotQuery CStatisticsDlg::queryFromControls() const
{
    SLotQuery q;
    q.product = m_product->currentText();
    // Chosen readings override the controls: the query holds only the product and the ids, and the
    // lot parameter keeps its default.
    if (!m_options.ids.isEmpty()) {
        q.ids = m_options.ids;
        return q;
    }
    q.lotParameter = m_lotBy->currentData().toInt();
    if (q.lotParameter > 0) {
        q.lotValue = m_lotValue->currentText();
    } else {
        // Both ends are kept as formatDate text; addReading compares reading times against these
        // strings.
        q.from = formatDate(m_from->date());
        q.to = formatDate(m_to->date());
    }
    return q;
}

void CStatisticsDlg::reload()
{
    // The charts are drawn directly here rather than through the timer; drawCharts also stops any
    // pending throttled redraw.
    LoadLot(m_db, queryFromControls(), &m_lot);
    showFigures();
    drawCharts();
}

void CStatisticsDlg::addReading(qint64 id, const SReading& reading)
{
    const SLotQuery& q = m_lot.query;
    // A reading joins only when it is for the lot's product and has a net weight. A lot of chosen
    // readings is a fixed set, so nothing joins it.
    if (reading.product != m_lot.product.name || reading.net.isEmpty() || !q.ids.isEmpty())
        return;
    // For a parameter lot, the reading's userVar entry at the lot parameter's index must equal the
    // lot value text exactly.
    if (q.lotParameter > 0 && reading.userVar[static_cast<size_t>(q.lotParameter)] != q.lotValue)
        return;
    // For a date lot, the time must lie from the start of from up to, but not including, the start
    // of the day after to. With from and to on the same day, that whole day counts.
    if (q.lotParameter == 0 && (reading.addTime < q.from || reading.addTime >= DayAfter(q.to)))
        return;
    SLotReading r;
    r.id = id;
    r.addTime = reading.addTime;
    r.netText = reading.net;
    // The net weight is kept both as the stored text and as a number; text that does not parse
    // gives 0.
    r.net = reading.net.toDouble();
    r.zone = reading.zone;
    // The figures update at once. The charts are throttled: with kRedrawMs at 300, readings at 0,
    // 100 and 250 ms give one redraw, at 300 ms.
    m_lot.append({r});
    showFigures();
    if (!m_redraw.isActive())
        m_redraw.start(kRedrawMs);
}

void CStatisticsDlg::showFigures()
{
    const SLotStatistics& s = m_lot.statistics;
    const QString unit = m_lot.product.unit;
    // Only the keys created in the constructor may be passed here.
    const auto set = [this](const QString& name, const QString& text) {
        m_values.value(name)->setText(text);
    };
    // Each share is the count and its percent of the lot with one decimal, and 0 % for an empty
    // lot. For example, 3 of 120 packs give "3  (2.5 %)".
    const auto share = [&](int count) {
        return QStringLiteral("%1  (%2 %)").arg(count).arg(number(s.n > 0 ? 100.0 * count / s.n : 0, 1));
    };
    set(QStringLiteral("n"), QString::number(s.n));
    // A dash stands for a figure the lot cannot give. The mean, minimum, maximum and range need at
    // least one pack; the standard deviation and Cpk are optional and may be unset; the over share
    // needs an upper limit.
    const QString none = QStringLiteral("—");
    set(QStringLiteral("mean"), s.n > 0 ? number(s.mean) + QLatin1Char(' ') + unit : none);
    set(QStringLiteral("sd"), s.sd ? number(*s.sd) : none);
    set(QStringLiteral("min"), s.n > 0 ? number(s.min) : none);
    set(QStringLiteral("max"), s.n > 0 ? number(s.max) : none);
    set(QStringLiteral("range"), s.n > 0 ? number(s.range) : none);
    set(QStringLiteral("ok"), share(s.ok));
    set(QStringLiteral("t1"), share(s.zoneT1));
    set(QStringLiteral("t2"), share(s.belowT2));
    set(QStringLiteral("over"), m_lot.limits.upper ? share(s.over) : none);
    set(QStringLiteral("belowT1"), share(s.belowT1));
    set(QStringLiteral("cpk"), s.cpk ? number(*s.cpk, 2) : none);
    // The nominal quantity always shows. T1 and T2 show only when the limits are valid, and the
    // upper limit only when there is one; the parts are joined by middle dots.
    QString limits = tr("Qn %1").arg(FormatQuantity(m_lot.product.nominal));
    if (m_lot.limits.valid)
        limits += QStringLiteral(" · T1 %1 · T2 %2")
                      .arg(FormatQuantity(m_lot.limits.t1), FormatQuantity(m_lot.limits.t2));
    if (m_lot.limits.upper)
        limits += QStringLiteral(" · ") + tr("upper %1").arg(FormatQuantity(*m_lot.limits.upper));
    set(QStringLiteral("limits"), limits);
    QString verdict;
    // The verdict is one of three: an empty lot, a pass, or a fail that names each failed rule.
    // Its colour reuses the zone colours: None for an empty lot, OK for a pass, T2 for a fail.
    if (s.n == 0)
        verdict = tr("No packs in this lot.");
    else if (s.pass)
        verdict = tr("The lot meets the rules.");
    else
        verdict = tr("The lot fails: %1.").arg(FailedRulesText(s.failed));
    m_verdict->setText(verdict);
    m_verdict->setStyleSheet(QStringLiteral("color: %1")
                                 .arg(ZoneColour(s.n == 0 ? EZone::None
                                                 : s.pass ? EZone::OK
                                                          : EZone::T2)
                                          .name()));
}

void CStatisticsDlg::drawCharts()
{
    // Stopping the timer first keeps a pending throttled redraw from drawing the same charts
    // again.
    m_redraw.stop();
    FillRunChart(m_run, m_lot);
    FillHistogram(m_histogram, m_lot);
    FillXbarChart(m_xbar, m_lot);
    FillSChart(m_s, m_lot);
}

QString CStatisticsDlg::verdictText() const
{
    return m_verdict->text();
}

QString CStatisticsDlg::figureText(const QString& name) const
{
    // An unknown key gives an empty string.
    const QLabel* l = m_values.value(name);
    return l ? l->text() : QString();
}

bool CStatisticsDlg::writeReport(const QString& file, QString* error)
{
    // The report is written from m_lot as last loaded or as extended by addReading, not from the
    // current state of the controls.
    return WriteLotReportPdf(m_lot, m_options.station, file, error);
}

void CStatisticsDlg::onReport()
{
    // With no product loaded, for example when no product exists, there is nothing to report.
    if (m_lot.product.isNull())
        return;
    QString name = tr("Lot report %1").arg(m_lot.product.name);
    if (m_lot.query.lotParameter > 0 && !m_lot.query.lotValue.isEmpty())
        name += QLatin1Char(' ') + m_lot.query.lotValue;
    // Characters that are not allowed in file names become underscores. For example, lot value
    // "12/3" gives "Lot report P 12_3".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    const QString file = CSaveFileDialog::getSaveFileName(
        this, tr("Save the lot report"), name + QStringLiteral(".pdf"), tr("PDF files (*.pdf)"));
    // An empty name means the save dialog was cancelled.
    if (file.isEmpty())
        return;
    QString error;
    if (!writeReport(file, &error))
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("The report could not be written: %1").arg(error));
}
