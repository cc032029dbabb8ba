// SPDX-License-Identifier: GPL-3.0-or-later
#include "integrity/ReasonDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

CReasonDlg::CReasonDlg(const QString& text, const QStringList& earlierReasons, bool required, QWidget* parent,
                       QMessageBox::Icon icon, bool okIsDefault)
    : QDialog(parent)
    , m_required(required)
{
    setObjectName(QStringLiteral("ReasonDlg"));
    auto* grid = new QGridLayout(this);
    auto* iconLabel = new QLabel(this);
    // Only Warning picks the warning pixmap; every other icon value, Critical and Information
    // included, shows the question mark.
    const QStyle::StandardPixmap pixmap =
        icon == QMessageBox::Warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxQuestion;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
    iconLabel->setAlignment(Qt::AlignTop);
    // Column 0 holds the icon across the text and reason rows; the text spans both columns to its
    // right, and the buttons span all three below.
    grid->addWidget(iconLabel, 0, 0, 2, 1);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_text, 0, 1, 1, 2);
    auto* label = new QLabel(required ? tr("Reason (required):") : tr("Reason:"), this);
    grid->addWidget(label, 1, 1);
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setEditable(true);
    // NoInsert keeps a typed reason out of the list, so the list holds only the earlier reasons
    // passed in.
    m_reason->setInsertPolicy(QComboBox::NoInsert);
    m_reason->addItems(earlierReasons);
    // Index -1 and an empty edit text start the field blank rather than on the first earlier
    // reason, so with a required reason OK starts disabled.
    m_reason->setCurrentIndex(-1);
    m_reason->setEditText(QString());
    m_reason->setMinimumContentsLength(30);
    m_reason->lineEdit()->setPlaceholderText(tr("Why? Choose an earlier reason or type one"));
    label->setBuddy(m_reason);
    grid->addWidget(m_reason, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // With okIsDefault false, Enter answers Cancel; the other button loses autoDefault so that
    // taking focus does not make it the default.
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    (okIsDefault ? m_ok : m_cancel)->setDefault(true);
    (okIsDefault ? m_cancel : m_ok)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 3);
    connect(m_reason, &QComboBox::editTextChanged, this, &CReasonDlg::updateOk);
    // Called by hand because the blank edit text was set before the connection, so no signal has
    // set OK's first state.
    updateOk();
    m_reason->setFocus();
}

QString CReasonDlg::text() const
{
    return m_text->text();
}

QString CReasonDlg::reason() const
{
    return m_reason->currentText().trimmed();
}

void CReasonDlg::updateOk()
{
    // The trimmed text decides: a reason of only spaces leaves OK disabled when required, and an
    // optional reason never disables it.
    m_ok->setEnabled(!m_required || !reason().isEmpty());
}
