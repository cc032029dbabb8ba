// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "quality/LotReport.h"
#include "store/Database.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;

// The statistics of a lot: its figures, the verdict by the packer's three
// rules with each failed rule named, and its charts (run chart, histogram,
// X-bar/s). A lot is a product's readings with one value of a parameter, or
// within a date range, or the readings chosen in the records browser. New
// readings of the lot shown join it as they are stored (addReading).
class CStatisticsDlg : public QDialog
{
    Q_OBJECT

public:
    struct SOptions
    {
        QString product;      // the product shown first; empty: the first there is
        int lotParameter = 0; // 0: a date range; 1..3: that parameter names the lot
        QString lotValue;     // the value shown first
        QDate from, to;       // the range shown first (today when not valid)
        QList<qint64> ids;    // not empty: the lot is these readings (from the browser)
        QString station;      // for the report
    };
    CStatisticsDlg(CDbConnection* db, const SLineLayout& layout, const SOptions& options,
                   QWidget* parent = nullptr);
    ~CStatisticsDlg() override;

    // A reading the capture side stored: it joins the lot shown when it belongs to it.
    void addReading(qint64 id, const SReading& reading);
    // Reads the lot chosen in the window again.
    void reload();
    // Writes the lot report; false with the reason.
    bool writeReport(const QString& file, QString* error);

    const SLotData& lot() const { return m_lot; }
    QString verdictText() const;
    QString figureText(const QString& name) const;
    QChart* runChart() const { return m_run; }
    QChart* histogram() const { return m_histogram; }
    QChart* xbarChart() const { return m_xbar; }
    QChart* sChart() const { return m_s; }
    QTabWidget* tabs() const { return m_tabs; }
    // Draws the charts now (they are otherwise drawn when the window is free).
    void drawCharts();

private:
    void onProductChanged();
    void onLotByChanged();
    void showFigures();
    void onReport();
    SLotQuery queryFromControls() const;

    CDbConnection* m_db;
    SLineLayout m_layout;
    SOptions m_options;
    SLotData m_lot;
    QComboBox* m_product = nullptr;
    QComboBox* m_lotBy = nullptr;
    QComboBox* m_lotValue = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_selection = nullptr;
    QGridLayout* m_figures = nullptr;
    QHash<QString, QLabel*> m_values;
    QLabel* m_verdict = nullptr;
    QTabWidget* m_tabs = nullptr;
    QChart* m_run = nullptr;
    QChart* m_histogram = nullptr;
    QChart* m_xbar = nullptr;
    QChart* m_s = nullptr;
    QTimer m_redraw;
};
