// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/AuditTrail.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QTableWidget;

// Every value a reading had: when it was stored, then each entry of the audit
// trail about it (corrections with the value before and after, a delete mark),
// with who, when and why.
class CHistoryDlg : public QDialog
{
    Q_OBJECT

public:
    // captions: the words for the corrected columns (UserVar1 -> the parameter's label).
    CHistoryDlg(qint64 id, const QString& storedAt, const QString& seal, const QList<SAuditEntry>& entries,
                const QHash<QString, QString>& captions, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QLabel* heading() const { return m_heading; }

    // "Full Name (login)", or the login alone.
    static QString Who(const SAuditEntry& entry);
    // What an entry did, in words.
    static QString What(const SAuditEntry& entry, const QHash<QString, QString>& captions);

private:
    QLabel* m_heading = nullptr;
    QTableWidget* m_table = nullptr;
};
