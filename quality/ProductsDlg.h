// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "store/Database.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The products a packing line fills: added, changed and removed here, stored
// at once in Tarelog.db. Below them, what names a lot and whether the lists
// and exports show each reading's product, net and zone (the caller stores those).
class CProductsDlg : public QDialog
{
    Q_OBJECT

public:
    CProductsDlg(CDbConnection* db, const SLineLayout& layout, int lotParameter, QWidget* parent = nullptr);

    int lotParameter() const;
    bool showFilling() const;
    // Whether a product was added, changed or removed.
    bool productsChanged() const { return m_changed; }

    // The form's product as it stands, and whether it can be stored (why not: problem).
    SProduct formProduct(QString* problem = nullptr) const;
    void select(const QString& name);
    // Stores the form (a new product, or the one selected); false with a message shown.
    bool saveForm();
    bool removeSelected(bool ask = true);
    void newProduct();

    QListWidget* productList() const { return m_list; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* nominalField() const { return m_nominal; }
    QComboBox* unitField() const { return m_unit; }
    QComboBox* limitsChoice() const { return m_limitsKind; }
    QLineEdit* tneField() const { return m_tne; }
    QLineEdit* t1Field() const { return m_t1; }
    QLineEdit* t2Field() const { return m_t2; }
    QLineEdit* upperField() const { return m_upper; }
    QLabel* limitsLine() const { return m_limitsLine; }

private:
    void reloadList(const QString& selectName);
    void showProduct(const SProduct& p);
    void updateLimits();

    CDbConnection* m_db;
    QString m_editing; // the name of the product in the form; empty: a new one
    bool m_changed = false;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_nominal = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_tare = nullptr;
    QSpinBox* m_slot = nullptr;
    QComboBox* m_limitsKind = nullptr;
    QLineEdit* m_tne = nullptr;
    QLineEdit* m_t1 = nullptr;
    QLineEdit* m_t2 = nullptr;
    QLineEdit* m_upper = nullptr;
    QLabel* m_limitsLine = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_remove = nullptr;
    QComboBox* m_lotBy = nullptr;
    QCheckBox* m_showFilling = nullptr;
};
