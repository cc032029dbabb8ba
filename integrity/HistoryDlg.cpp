// SPDX-License-Identifier: GPL-3.0-or-later
#include "integrity/HistoryDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

CHistoryDlg::CHistoryDlg(qint64 id, const QString& storedAt, const QString& seal,
                         const QList<SAuditEntry>& entries, const QHash<QString, QString>& captions,
                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HistoryDlg"));
    setWindowTitle(tr("History of reading %1").arg(id));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With no seal the heading says so. arg(storedAt, seal) fills %2 and %3 in one call.
    m_heading->setText(seal.isEmpty() ? tr("Reading %1, stored %2, not sealed.").arg(id).arg(storedAt)
                                      : tr("Reading %1, stored %2, sealed %3.").arg(id).arg(storedAt, seal));
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);

    // The table has one row more than there are entries: row 0 is the storing itself, and the
    // audit entries follow from row 1 in the order given.
    m_table = new QTableWidget(static_cast<int>(entries.size()) + 1, 6, this);
    m_table->setObjectName(QStringLiteral("history"));
    m_table->setHorizontalHeaderLabels(
        {tr("When"), tr("Who"), tr("What"), tr("Before"), tr("After"), tr("Reason")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each cell's tooltip repeats its text unless a separate tip is passed, so text cut off by the
    // column width can still be read.
    const auto set = [this](int row, int column, const QString& text, const QString& tip = QString()) {
        auto* item = new QTableWidgetItem(text);
        item->setToolTip(tip.isEmpty() ? text : tip);
        m_table->setItem(row, column, item);
    };
    set(0, 0, storedAt);
    set(0, 1, QStringLiteral("Tarelog"));
    set(0, 2, tr("Stored"));
    // The Before, After and Reason cells of row 0 get empty items, so every cell of the table
    // holds an item.
    for (int c = 3; c < m_table->columnCount(); ++c)
        set(0, c, QString());
    int row = 1;
    for (const SAuditEntry& e : entries) {
        // As the station's clock showed it, like the time a reading was stored;
        // the tip gives the offset from UTC the trail keeps with it.
        const bool local = e.at.size() >= 19 && e.at.at(10) == QLatin1Char('T');
        set(row, 0, local ? e.at.left(10) + QLatin1Char(' ') + e.at.mid(11, 8) : e.at, e.at);
        set(row, 1, Who(e));
        set(row, 2, What(e, captions));
        set(row, 3, e.oldNull ? QString() : e.oldValue);
        set(row, 4, e.newNull ? QString() : e.newValue);
        set(row, 5, e.reason);
        ++row;
    }
    // Columns are sized to their contents first, then the last one stretches, so Reason takes the
    // width that is left.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 320);
}

QString CHistoryDlg::Who(const SAuditEntry& entry)
{
    // For example, full name "Ann Lee" and login "alee" give "Ann Lee (alee)"; an empty full name
    // gives "alee".
    return entry.fullName.isEmpty() ? entry.login
                                    : QStringLiteral("%1 (%2)").arg(entry.fullName, entry.login);
}

QString CHistoryDlg::What(const SAuditEntry& entry, const QHash<QString, QString>& captions)
{
    // A field with no caption in the map is shown under its own name.
    const QString caption = captions.value(entry.field, entry.field);
    if (entry.action == QLatin1String(kAuditCorrected))
        return tr("%1 corrected").arg(caption);
    if (entry.action == QLatin1String(kAuditDeleted))
        return tr("Deleted");
    if (entry.action == QLatin1String(kAuditMarkedDeleted))
        return tr("Marked deleted");
    // For a seal entry, newValue holds the number of readings sealed and chooses the plural; text
    // that is not a number gives 0.
    if (entry.action == QLatin1String(kAuditSealed))
        return tr("%n older reading(s) sealed", nullptr, entry.newValue.toInt());
    if (entry.action == QLatin1String(kAuditSetting))
        return tr("Setting %1 changed").arg(entry.field);
    // An action none of the cases above knows is shown as its raw text.
    return entry.action;
}
