// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectDlg.h"

#include "controls/ComboBoxMy.h"
#include "controls/DialogUnits.h"
#include "serial/EnumSerialPorts.h"
#include "serial/RequestCommand.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace {
// The rows, in dialog units, and the border kept around them.
constexpr int kRowWidth = 283;
constexpr int kRowHeight = 14;
// Rows sit kRowHeight + kRowGap apart: the second row starts at 18 dialog units and the third at
// 36.
constexpr int kRowGap = 4;
constexpr int kMargin = 7;

// An index outside the list, such as a stored 20 when only 16 entries were built, becomes -1,
// meaning no selection.
void selectIfPresent(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// Selects the entry whose data is value.
void selectData(QComboBox* list, int value)
{
    // findData gives -1 for a value not listed, leaving no selection; OnOpenClose then reads 0
    // from the empty data, which it turns into 8 data bits and 1 stop bit.
    list->setCurrentIndex(list->findData(value));
}
} // namespace

CConnectDlg::CConnectDlg(int& portIndex, int& baudIndex, SPortSettings& line, bool portIsOpen,
                         QWidget* parent, PortDiscovery discover)
    : QDialog(parent)
    , m_portIndex(portIndex)
    , m_baudIndex(baudIndex)
    , m_line(line)
    , m_discover(std::move(discover))
{
    // An empty PortDiscovery falls back to EnumSerialPorts, which fills the names and the COM
    // numbers as two parallel lists.
    if (!m_discover) {
        m_discover = [](QStringList& names, QList<int>& numbers) { EnumSerialPorts(names, numbers); };
    }
    // createControls must run first because OnInitDialog fills and selects within the lists it
    // creates.
    createControls();
    OnInitDialog(portIsOpen);
}

// An index out of range, such as -1 when nothing is selected, gives 0 instead of reading past
// kBaudRates.
int CConnectDlg::BaudRateForIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(kBaudRates.size()))
        return 0;
    return kBaudRates[static_cast<std::size_t>(index)];
}

void CConnectDlg::createControls()
{
    setWindowTitle(tr("Connect"));

    // Dialog units are scaled by the dialog's font, so the whole layout grows with the font.
    const CDialogUnits du(font());
    auto place = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(du.rect(kMargin + x, kMargin + y, width, height));
    };

    m_portList = new CComboBoxMy(this);
    m_portList->setObjectName(QStringLiteral("portList"));
    place(m_portList, 0, 0, 146, kRowHeight);

    m_baudList = new QComboBox(this);
    m_baudList->setObjectName(QStringLiteral("baudList"));
    // Items are added in kBaudRates order, so a list index is an index into kBaudRates, which
    // BaudRateForIndex relies on.
    for (int rate : kBaudRates)
        m_baudList->addItem(QString::number(rate));
    place(m_baudList, 149, 0, 74, kRowHeight);

    m_openClose = new QPushButton(tr("Open"), this);
    m_openClose->setObjectName(QStringLiteral("openCloseButton"));
    m_openClose->setDefault(true);
    place(m_openClose, 227, 0, 55, kRowHeight);
    connect(m_openClose, &QPushButton::clicked, this, &CConnectDlg::OnOpenClose);

    // The second row: how the scale frames its characters, and its handshake.
    constexpr int y = kRowHeight + kRowGap;
    m_dataBitsList = new QComboBox(this);
    m_dataBitsList->setObjectName(QStringLiteral("dataBitsList"));
    // Each item's data holds its value; selectData and OnOpenClose go by that data, not by the
    // item's position.
    m_dataBitsList->addItem(tr("8 data bits"), 8);
    m_dataBitsList->addItem(tr("7 data bits"), 7);
    place(m_dataBitsList, 0, y, 60, kRowHeight);

    m_parityList = new QComboBox(this);
    m_parityList->setObjectName(QStringLiteral("parityList"));
    m_parityList->addItem(tr("No parity"), int(EParity::None));
    m_parityList->addItem(tr("Even parity"), int(EParity::Even));
    m_parityList->addItem(tr("Odd parity"), int(EParity::Odd));
    place(m_parityList, 63, y, 66, kRowHeight);

    m_stopBitsList = new QComboBox(this);
    m_stopBitsList->setObjectName(QStringLiteral("stopBitsList"));
    m_stopBitsList->addItem(tr("1 stop bit"), 1);
    m_stopBitsList->addItem(tr("2 stop bits"), 2);
    place(m_stopBitsList, 132, y, 60, kRowHeight);

    m_flowList = new QComboBox(this);
    m_flowList->setObjectName(QStringLiteral("flowList"));
    m_flowList->addItem(tr("No flow control"), int(EFlowControl::None));
    m_flowList->addItem(tr("RTS/CTS"), int(EFlowControl::RtsCts));
    m_flowList->addItem(tr("XON/XOFF"), int(EFlowControl::XonXoff));
    // The last field fills the row to its end: 283 - 195 = 88 dialog units.
    place(m_flowList, 195, y, kRowWidth - 195, kRowHeight);

    // The third row: what asks a scale that prints only when asked, and how often.
    constexpr int y3 = 2 * (kRowHeight + kRowGap);
    auto* requestLabel = new QLabel(tr("Request:"), this);
    // Placed 2 units lower so that the 10-unit label lines up with the middle of the 14-unit
    // field.
    place(requestLabel, 0, y3 + 2, 40, 10);
    m_requestList = new QComboBox(this);
    m_requestList->setObjectName(QStringLiteral("requestList"));
    m_requestList->setEditable(true);
    // Typed commands are never added as items; the list holds only the presets.
    m_requestList->setInsertPolicy(QComboBox::NoInsert);
    // No inline completion: typing "P\r\n" must not become the listed "P\r\n  P: print".
    m_requestList->setCompleter(nullptr);
    m_requestList->lineEdit()->setPlaceholderText(tr("none: the scale prints by itself"));
    m_requestList->setToolTip(tr("Sent to the scale by the Weigh button, by F9 and at the interval. "
                                 "Escapes: \\r \\n \\t \\e (ESC) \\xHH"));
    // The data is an empty string, so choosing "(none)" empties the field, meaning no request is
    // sent.
    m_requestList->addItem(tr("(none)"), QString());
    for (const SRequestPreset& preset : RequestPresets())
        m_requestList->addItem(
            QStringLiteral("%1  %2").arg(QString::fromLatin1(preset.text),
                                         QCoreApplication::translate("RequestCommand", preset.label)),
            QString::fromLatin1(preset.text));
    // A listed command puts the command alone in the field, and takes effect.
    connect(m_requestList, &QComboBox::activated, this, [this](int index) {
        // The item shows "command  label", but its data is the command alone; that text replaces
        // the display before it is applied.
        m_requestList->setEditText(m_requestList->itemData(index).toString());
        applyRequestRow();
    });
    // A command typed takes effect when the field is left.
    connect(m_requestList->lineEdit(), &QLineEdit::editingFinished, this, &CConnectDlg::applyRequestRow);
    place(m_requestList, 42, y3, 150, kRowHeight);
    requestLabel->setBuddy(m_requestList);

    auto* intervalLabel = new QLabel(tr("Every:"), this);
    intervalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(intervalLabel, 195, y3 + 2, 30, 10);
    m_intervalBox = new QSpinBox(this);
    m_intervalBox->setObjectName(QStringLiteral("requestInterval"));
    // 0 is shown as "Off" through the special value text.
    m_intervalBox->setRange(0, kMaxRequestIntervalSeconds);
    m_intervalBox->setSuffix(tr(" s"));
    m_intervalBox->setSpecialValueText(tr("Off"));
    m_intervalBox->setToolTip(tr("Send the request every so many seconds while the port is open (Off: "
                                 "only by the button and F9)."));
    place(m_intervalBox, 228, y3, kRowWidth - 228, kRowHeight);
    connect(m_intervalBox, &QSpinBox::editingFinished, this, &CConnectDlg::applyRequestRow);
    intervalLabel->setBuddy(m_intervalBox);

    // The size is 283 + 14 = 297 units wide and 3*14 + 2*4 + 14 = 64 units high.
    setFixedSize(du.x(kRowWidth + 2 * kMargin), du.y(3 * kRowHeight + 2 * kRowGap + 2 * kMargin));
}

void CConnectDlg::OnInitDialog(bool portIsOpen)
{
    m_discover(m_portNames, m_portNumbers);

    // The list shows at least kMinPortEntries entries, more when the last discovered number is
    // higher, and never more than kMaxPortEntries; the last number is taken as the highest one.
    int entries = kMinPortEntries;
    if (!m_portNumbers.isEmpty() && m_portNumbers.last() > kMinPortEntries)
        entries = std::min(m_portNumbers.last(), kMaxPortEntries);

    // Entry i always stands for COM(i + 1); a discovered port shows its friendly name.
    for (int i = 0; i < entries; ++i) {
        const qsizetype found = m_portNumbers.indexOf(i + 1);
        // The size check keeps a number without a matching name from reading past m_portNames.
        if (found >= 0 && found < m_portNames.size())
            m_portList->addItem(m_portNames[found]);
        else
            m_portList->addItem(QStringLiteral("COM%1").arg(i + 1));
    }

    selectIfPresent(m_portList, m_portIndex);
    selectIfPresent(m_baudList, m_baudIndex);
    selectData(m_dataBitsList, m_line.dataBits);
    selectData(m_parityList, int(m_line.parity));
    selectData(m_stopBitsList, m_line.stopBits);
    selectData(m_flowList, int(m_line.flow));

    // While a port is open, its framing cannot change; only the button, which now closes the port,
    // and the request row stay usable.
    if (portIsOpen) {
        m_openClose->setText(tr("Close"));
        for (QComboBox* list : {static_cast<QComboBox*>(m_portList), m_baudList, m_dataBitsList, m_parityList,
                                m_stopBitsList, m_flowList})
            list->setEnabled(false);
    }
}

void CConnectDlg::setRequest(const QString& command, int intervalSeconds)
{
    // The selection is cleared first so that no preset's display text stays in the field.
    m_requestList->setCurrentIndex(-1);
    m_requestList->setEditText(command);
    m_intervalBox->setValue(intervalSeconds);
    m_appliedCommand = command;
    // The box value is read back rather than intervalSeconds, because the spin box clamps it to
    // 0..kMaxRequestIntervalSeconds; recording it as applied keeps the loaded values from being
    // emitted again.
    m_appliedInterval = m_intervalBox->value();
}

void CConnectDlg::applyRequestRow()
{
    const QString command = m_requestList->currentText();
    const int interval = m_intervalBox->value();
    // Both activated and editingFinished can fire for the same text, and only a real change is
    // emitted.
    if (command == m_appliedCommand && interval == m_appliedInterval)
        return;
    const SRequestCommand request = DecodeRequestCommand(command);
    if (!request.ok()) {
        // Said once for a text; the button refuses it again until it is mended.
        if (command != m_refusedCommand) {
            m_refusedCommand = command;
            QMessageBox::warning(this, windowTitle(), request.error);
        }
        return;
    }
    // The applied values change only after the command decodes, so a refused text is compared
    // against the last good one.
    m_appliedCommand = command;
    m_appliedInterval = interval;
    emit requestChanged(command, interval);
}

QString CConnectDlg::requestCommand() const
{
    // This is the command as typed, with its escapes not yet decoded.
    return m_requestList->currentText();
}

int CConnectDlg::requestInterval() const
{
    return m_intervalBox->value();
}

void CConnectDlg::OnOpenClose()
{
    // A command that does not give bytes is never stored: the operator mends it here.
    const SRequestCommand request = DecodeRequestCommand(m_requestList->currentText());
    // A command that cannot be decoded blocks both opening and closing, and the focus goes to the
    // field to be corrected.
    if (!request.ok()) {
        QMessageBox::warning(this, windowTitle(), request.error);
        m_requestList->setFocus();
        return;
    }
    // The caller's variables are written only here, just before accept, so a cancelled dialog
    // leaves them unchanged.
    m_portIndex = m_portList->currentIndex();
    m_baudIndex = m_baudList->currentIndex();
    // The framing lists always hold a choice: the stored one, or 8N1 without flow control.
    m_line.dataBits = m_dataBitsList->currentData().toInt() == 7 ? 7 : 8;
    m_line.parity = static_cast<EParity>(m_parityList->currentData().toInt());
    m_line.stopBits = m_stopBitsList->currentData().toInt() == 2 ? 2 : 1;
    m_line.flow = static_cast<EFlowControl>(m_flowList->currentData().toInt());
    accept();
}
