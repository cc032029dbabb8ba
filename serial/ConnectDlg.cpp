#include "ConnectDlg.h"

#include "controls/DialogUnits.h"
#include "controls/ComboBoxMy.h"
#include "serial/EnumSerialPorts.h"

#include <QPushButton>

namespace {
// The row, in dialog units, and the border kept around it.
constexpr int kRowWidth = 283;
constexpr int kRowHeight = 14;
constexpr int kMargin = 7;

void selectIfPresent(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}
} // namespace

CConnectDlg::CConnectDlg(int& portIndex, int& baudIndex, bool portIsOpen, QWidget* parent,
                         PortDiscovery discover)
    : QDialog(parent)
    , m_portIndex(portIndex)
    , m_baudIndex(baudIndex)
    , m_discover(std::move(discover))
{
    if (!m_discover) {
        m_discover = [](QStringList& names, QList<int>& numbers) { EnumSerialPorts(names, numbers); };
    }
    createControls();
    OnInitDialog(portIsOpen);
}

int CConnectDlg::BaudRateForIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(kBaudRates.size()))
        return 0;
    return kBaudRates[static_cast<std::size_t>(index)];
}

void CConnectDlg::createControls()
{
    setWindowTitle(tr("Connect"));

    const CDialogUnits du(font());
    auto place = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(du.rect(kMargin + x, kMargin + y, width, height));
    };

    m_portList = new CComboBoxMy(this);
    m_portList->setObjectName(QStringLiteral("portList"));
    place(m_portList, 0, 0, 146, kRowHeight);

    m_baudList = new QComboBox(this);
    m_baudList->setObjectName(QStringLiteral("baudList"));
    for (int rate : kBaudRates)
        m_baudList->addItem(QString::number(rate));
    place(m_baudList, 149, 0, 74, kRowHeight);

    m_openClose = new QPushButton(tr("Open"), this);
    m_openClose->setObjectName(QStringLiteral("openCloseButton"));
    m_openClose->setDefault(true);
    place(m_openClose, 227, 0, 55, kRowHeight);
    connect(m_openClose, &QPushButton::clicked, this, &CConnectDlg::OnOpenClose);

    setFixedSize(du.x(kRowWidth + 2 * kMargin), du.y(kRowHeight + 2 * kMargin));
}

void CConnectDlg::OnInitDialog(bool portIsOpen)
{
    m_discover(m_portNames, m_portNumbers);

    int entries = kMinPortEntries;
    if (!m_portNumbers.isEmpty() && m_portNumbers.last() > kMinPortEntries)
        entries = std::min(m_portNumbers.last(), kMaxPortEntries);

    // Entry i always stands for COM(i + 1); a discovered port shows its friendly name.
    for (int i = 0; i < entries; ++i) {
        const qsizetype found = m_portNumbers.indexOf(i + 1);
        if (found >= 0 && found < m_portNames.size())
            m_portList->addItem(m_portNames[found]);
        else
            m_portList->addItem(QStringLiteral("COM%1").arg(i + 1));
    }

    selectIfPresent(m_portList, m_portIndex);
    selectIfPresent(m_baudList, m_baudIndex);

    if (portIsOpen) {
        m_openClose->setText(tr("Close"));
        m_portList->setEnabled(false);
        m_baudList->setEnabled(false);
    }
}

void CConnectDlg::OnOpenClose()
{
    m_portIndex = m_portList->currentIndex();
    m_baudIndex = m_baudList->currentIndex();
    accept();
}
