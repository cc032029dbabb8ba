// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/ProductsDlg.h"

#include "capture/FillingCheck.h"
#include "store/Products.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The values serve both as the items' data and as their indices in m_limitsKind, so they must
// follow the order in which the items are added.
enum ELimitsKind
{
    FromTable = 0,
    OwnTne = 1,
    OwnT1T2 = 2
};

// Empty or unreadable text gives no value, as does an infinite result. A comma is accepted as the
// decimal sign, so "12,5" reads as 12.5.
std::optional<double> numberIn(const QLineEdit* field)
{
    QString text = field->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// An unset value shows as an empty field, so a placeholder such as the upper limit's "none" shows
// through.
QString shown(const std::optional<double>& v)
{
    return v ? FormatQuantity(*v) : QString();
}

} // namespace

// Builds the product list with its form beside it and the lot settings below. The products table
// is created before any product is read. The Close button accepts, and the caller reads
// lotParameter and showFilling afterwards.
CProductsDlg::CProductsDlg(CDbConnection* db, const SLineLayout& layout, int lotParameter, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("ProductsDlg"));
    setWindowTitle(tr("Products"));
    CreateProductsTable(m_db);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("productList"));
    m_list->setMinimumWidth(170);
    auto* add = new QPushButton(tr("New"), this);
    add->setObjectName(QStringLiteral("productNew"));
    add->setAutoDefault(false);
    m_remove = new QPushButton(tr("Remove"), this);
    m_remove->setObjectName(QStringLiteral("productRemove"));
    m_remove->setAutoDefault(false);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(m_remove);
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(listButtons);

    // One validator is shared by all number fields. It accepts digits with an optional dot or
    // comma part, including the empty string and unfinished input such as "12,".
    const auto* number =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*([.,][0-9]*)?$")), this);
    // Each number field re-runs updateLimits on every change, so the limits line follows the form
    // as it is typed.
    auto numberField = [&](const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setValidator(number);
        connect(edit, &QLineEdit::textChanged, this, &CProductsDlg::updateLimits);
        return edit;
    };
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("productName"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("productCode"));
    m_nominal = numberField(QStringLiteral("productNominal"));
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("productUnit"));
    m_unit->setEditable(true);
    m_unit->addItems({QStringLiteral("g"), QStringLiteral("kg"), QStringLiteral("ml"), QStringLiteral("l")});
    connect(m_unit, &QComboBox::editTextChanged, this, &CProductsDlg::updateLimits);
    m_tare = numberField(QStringLiteral("productTare"));
    m_slot = new QSpinBox(this);
    m_slot->setObjectName(QStringLiteral("productSlot"));
    m_slot->setRange(1, kSlotCount);
    m_slot->setToolTip(tr("The data line of the printout whose value holds the weight (1 to 9); 1 for a "
                          "scale that streams its weight."));
    m_limitsKind = new QComboBox(this);
    m_limitsKind->setObjectName(QStringLiteral("productLimits"));
    m_limitsKind->addItem(tr("TNE from the legal table"), FromTable);
    m_limitsKind->addItem(tr("My own TNE"), OwnTne);
    m_limitsKind->addItem(tr("My own T1 and T2"), OwnT1T2);
    // Changing the kind also re-runs updateLimits, which enables only the fields that kind reads.
    connect(m_limitsKind, &QComboBox::currentIndexChanged, this, &CProductsDlg::updateLimits);
    m_tne = numberField(QStringLiteral("productTne"));
    m_t1 = numberField(QStringLiteral("productT1"));
    m_t2 = numberField(QStringLiteral("productT2"));
    m_upper = numberField(QStringLiteral("productUpper"));
    m_upper->setPlaceholderText(tr("none"));
    m_limitsLine = new QLabel(this);
    m_limitsLine->setObjectName(QStringLiteral("productLimitsLine"));
    m_limitsLine->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(tr("Name"), m_name);
    form->addRow(tr("Code"), m_code);
    form->addRow(tr("Nominal quantity Qn"), m_nominal);
    form->addRow(tr("Unit"), m_unit);
    form->addRow(tr("Tare"), m_tare);
    form->addRow(tr("Weight in data line"), m_slot);
    form->addRow(tr("Limits"), m_limitsKind);
    form->addRow(tr("TNE"), m_tne);
    auto* t1t2 = new QHBoxLayout;
    t1t2->addWidget(new QLabel(QStringLiteral("T1"), this));
    t1t2->addWidget(m_t1);
    t1t2->addWidget(new QLabel(QStringLiteral("T2"), this));
    t1t2->addWidget(m_t2);
    form->addRow(tr("Own limits"), t1t2);
    form->addRow(tr("Upper limit"), m_upper);
    form->addRow(QString(), m_limitsLine);
    m_save = new QPushButton(tr("Save product"), this);
    m_save->setObjectName(QStringLiteral("productSave"));
    m_save->setAutoDefault(false);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(m_save, 0, Qt::AlignRight);
    right->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);

    auto* use = new QGroupBox(tr("Lots and lists"), this);
    auto* useRows = new QFormLayout(use);
    m_lotBy = new QComboBox(use);
    m_lotBy->setObjectName(QStringLiteral("lotParameter"));
    // Item data 0 means a date range, and user parameter k is stored as k + 1. Only parameters
    // with a name are offered.
    m_lotBy->addItem(tr("Date range (today in the live check)"), 0);
    for (int k = 0; k < kUserParamCount; ++k)
        if (!layout.userName[k].isEmpty())
            m_lotBy->addItem(layout.userName[k], k + 1);
    // findData gives −1 for a parameter that is not offered, so the box then falls back to the
    // first item, the date range.
    m_lotBy->setCurrentIndex(std::max(0, m_lotBy->findData(lotParameter)));
    useRows->addRow(tr("A lot is named by"), m_lotBy);
    m_showFilling = new QCheckBox(tr("Show product, net and zone in the lists and exports"), use);
    m_showFilling->setObjectName(QStringLiteral("showFilling"));
    m_showFilling->setChecked(layout.showFilling);
    useRows->addRow(m_showFilling);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);

    auto* rows = new QVBoxLayout(this);
    rows->addLayout(top, 1);
    rows->addWidget(use);
    rows->addWidget(buttons);

    // Choosing a product reads it again from the database. reloadList blocks this signal while it
    // refills the list and shows its choice itself.
    connect(m_list, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (name.isEmpty())
            return;
        SProduct p;
        bool found = false;
        if (SelectProduct(m_db, name, &p, &found) == 0 && found)
            showProduct(p);
    });
    connect(add, &QPushButton::clicked, this, &CProductsDlg::newProduct);
    connect(m_remove, &QPushButton::clicked, this, [this] { removeSelected(true); });
    connect(m_save, &QPushButton::clicked, this, &CProductsDlg::saveForm);
    // With no name, the first product is selected; an empty table starts with a blank new product.
    reloadList(QString());
    if (m_list->count() == 0)
        newProduct();
    resize(640, 480);
}

int CProductsDlg::lotParameter() const
{
    // Returns 0 for a date range, or the chosen parameter's 1-based number.
    return m_lotBy->currentData().toInt();
}

bool CProductsDlg::showFilling() const
{
    return m_showFilling->isChecked();
}

void CProductsDlg::reloadList(const QString& selectName)
{
    QList<SProduct> products;
    SelectProducts(m_db, &products);
    // The signals are blocked so that clearing and refilling the list does not run the selection
    // handler for each row.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const SProduct& p : products)
        m_list->addItem(p.name);
    m_remove->setEnabled(!products.isEmpty());
    // Without a name to select, the first product is shown only when the form holds no stored
    // product (m_editing empty).
    if (!selectName.isEmpty())
        select(selectName);
    else if (!products.isEmpty() && m_editing.isEmpty())
        select(products.first().name);
}

void CProductsDlg::select(const QString& name)
{
    const QList<QListWidgetItem*> found = m_list->findItems(name, Qt::MatchExactly);
    // A name that is not in the list changes nothing, and the form stays as it is.
    if (found.isEmpty())
        return;
    m_list->setCurrentItem(found.first());
    SProduct p;
    bool exists = false;
    if (SelectProduct(m_db, name, &p, &exists) == 0 && exists)
        showProduct(p);
}

void CProductsDlg::newProduct()
{
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    SProduct p;
    showProduct(p);
    // The clear comes after showProduct, which sets m_editing to the blank product's name. An
    // empty m_editing marks a new product: saveForm checks its name against every product, and
    // removeSelected does nothing.
    m_editing.clear();
    m_name->setFocus();
}

void CProductsDlg::showProduct(const SProduct& p)
{
    // m_editing keeps the stored name of the product in the form; saveForm passes it to
    // SaveProduct, and removeSelected deletes by it. A zero nominal or tare shows as an empty
    // field.
    m_editing = p.name;
    m_name->setText(p.name);
    m_code->setText(p.code);
    m_nominal->setText(p.nominal > 0 ? FormatQuantity(p.nominal) : QString());
    m_unit->setEditText(p.unit);
    m_tare->setText(p.tare != 0 ? FormatQuantity(p.tare) : QString());
    m_slot->setValue(p.slot);
    // Own T1 takes precedence over own TNE, which takes precedence over the table, so a product
    // that holds both shows as own T1 and T2.
    m_limitsKind->setCurrentIndex(p.t1 ? OwnT1T2 : p.tne ? OwnTne : FromTable);
    m_tne->setText(shown(p.tne));
    m_t1->setText(shown(p.t1));
    m_t2->setText(shown(p.t2));
    m_upper->setText(shown(p.upper));
    updateLimits();
}

// Reads the form into a product without saving it. Empty or unreadable numbers give 0 for nominal
// and tare and leave the limits unset. Only the chosen kind's limit fields are read, so values
// left in disabled fields are dropped. problem, which may be null, gets ProductProblem's text
// first, then the kind's own check.
SProduct CProductsDlg::formProduct(QString* problem) const
{
    SProduct p;
    p.name = m_name->text().trimmed();
    p.code = m_code->text().trimmed();
    p.nominal = numberIn(m_nominal).value_or(0);
    p.unit = m_unit->currentText().trimmed();
    p.tare = numberIn(m_tare).value_or(0);
    p.slot = m_slot->value();
    const int kind = m_limitsKind->currentData().toInt();
    if (kind == OwnTne)
        p.tne = numberIn(m_tne);
    if (kind == OwnT1T2) {
        p.t1 = numberIn(m_t1);
        p.t2 = numberIn(m_t2);
    }
    // The upper limit is read whatever the kind.
    p.upper = numberIn(m_upper);
    QString why = ProductProblem(p);
    if (why.isEmpty() && kind == OwnTne && !p.tne)
        why = tr("Give the TNE.");
    if (why.isEmpty() && kind == OwnT1T2 && (!p.t1 || !p.t2))
        why = tr("Give T1 and T2.");
    if (problem)
        *problem = why;
    return p;
}

void CProductsDlg::updateLimits()
{
    const int kind = m_limitsKind->currentData().toInt();
    m_tne->setEnabled(kind == OwnTne);
    m_t1->setEnabled(kind == OwnT1T2);
    m_t2->setEnabled(kind == OwnT1T2);
    QString problem;
    const SProduct p = formProduct(&problem);
    // The message shows in red only once a name or a nominal is given; for example, a blank new
    // form with nominal 0 stays quiet.
    if (!problem.isEmpty() && !(p.name.isEmpty() && p.nominal <= 0)) {
        m_limitsLine->setText(problem);
        m_limitsLine->setStyleSheet(QStringLiteral("color: #c62828"));
        return;
    }
    m_limitsLine->setStyleSheet(QString());
    const SFillLimits l = ProductLimits(p);
    // Without valid limits the line is cleared rather than showing stale figures.
    if (!l.valid) {
        m_limitsLine->clear();
        return;
    }
    QStringList parts;
    if (l.tne)
        parts << (l.tneFromTable ? tr("TNE %1 %2 (legal table)") : tr("TNE %1 %2"))
                     .arg(FormatQuantity(*l.tne), p.unit);
    parts << tr("T1 %1 %2").arg(FormatQuantity(l.t1), p.unit)
          << tr("T2 %1 %2").arg(FormatQuantity(l.t2), p.unit);
    // The parts are joined as "TNE … · T1 … · T2 …", and the TNE part appears only when there is
    // one.
    m_limitsLine->setText(parts.join(QStringLiteral(" · ")));
}

// Refuses a form with a problem, and refuses a name that another product already holds.
// SaveProduct receives the old name as well as the product. On success the change is flagged and
// the saved product is selected again.
bool CProductsDlg::saveForm()
{
    QString problem;
    const SProduct p = formProduct(&problem);
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        return false;
    }
    // Keeping the same name means the stored product itself is edited, so the name check is
    // skipped.
    if (p.name != m_editing) {
        SProduct other;
        bool taken = false;
        SelectProduct(m_db, p.name, &other, &taken);
        if (taken) {
            QMessageBox::warning(this, windowTitle(), tr("There is a product \"%1\" already.").arg(p.name));
            return false;
        }
    }
    if (SaveProduct(m_db, p, m_editing) != 0) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The product could not be stored: %1").arg(DbLastError(m_db)));
        return false;
    }
    m_changed = true;
    // m_editing is updated before reloadList, so the list selects the name just saved.
    m_editing = p.name;
    reloadList(p.name);
    return true;
}

// Removes the product shown in the form, by m_editing, not by the list's selection; ask false
// skips the question. A delete that fails or finds nothing returns false without a message.
bool CProductsDlg::removeSelected(bool ask)
{
    const QString name = m_editing;
    if (name.isEmpty())
        return false;
    if (ask &&
        QMessageBox::question(this, windowTitle(),
                              tr("Remove the product \"%1\"? Its readings keep its name.").arg(name)) !=
            QMessageBox::Yes)
        return false;
    bool removed = false;
    if (DeleteProduct(m_db, name, &removed) != 0 || !removed)
        return false;
    m_changed = true;
    m_editing.clear();
    // m_editing was cleared, so the first remaining product is shown, or a blank form when none
    // remain.
    reloadList(QString());
    if (m_list->count() == 0)
        newProduct();
    return true;
}
