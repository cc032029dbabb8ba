// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/PortSettings.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>

class CComboBoxMy;
class QComboBox;
class QPushButton;
class QSpinBox;

// The connect panel: a row with the port list, the baud list and the
// Open/Close button, and below it the line's framing (data bits, parity, stop
// bits) and flow control, and below that the command that asks the scale for
// its weight and how often it is sent. It only records the operator's choice; the main
// window opens or closes the port afterwards.
class CConnectDlg : public QDialog
{
    Q_OBJECT

public:
    // The rates the baud list offers, in its order; the baud index points in here.
    static constexpr std::array<int, 9> kBaudRates{1200,  2400,  4800,  9600,  19200,
                                                   38400, 56000, 57600, 115200};
    // The port list always offers COM1..COM20, more when a higher port was found,
    // never more than COM99.
    static constexpr int kMinPortEntries = 20;
    static constexpr int kMaxPortEntries = 99;

    // Fills the two parallel lists: friendly names and their COM numbers.
    using PortDiscovery = std::function<void(QStringList& names, QList<int>& numbers)>;

    // portIndex, baudIndex and the framing and flow control of line (its rate
    // is not used) are the process-wide choice: shown when the panel opens,
    // written only when the button ends it. With portIsOpen the lists are locked
    // on the port in use and the button closes it. Without a discovery function
    // the system's ports are discovered (EnumSerialPorts).
    CConnectDlg(int& portIndex, int& baudIndex, SPortSettings& line, bool portIsOpen,
                QWidget* parent = nullptr, PortDiscovery discover = {});

    // The rate at a baud index, 0 for an index outside the table.
    static int BaudRateForIndex(int index);

    // The request command (text with escapes) and its interval in seconds, shown
    // in the third row; they stay open to change while the port is open. After
    // the button has ended the panel, requestCommand() and requestInterval()
    // hold the operator's choice, the command checked.
    void setRequest(const QString& command, int intervalSeconds);
    QString requestCommand() const;
    int requestInterval() const;

signals:
    // The operator changed the request row and left the field (or chose a listed
    // command): it takes effect at once, also while the port is open. A command
    // that does not decode is refused with a message instead, once per text.
    void requestChanged(const QString& command, int intervalSeconds);

public slots:
    void OnOpenClose();

private:
    void createControls();
    void OnInitDialog(bool portIsOpen);
    void applyRequestRow();

    int& m_portIndex;
    int& m_baudIndex;
    SPortSettings& m_line;
    PortDiscovery m_discover;
    QStringList m_portNames;
    QList<int> m_portNumbers;

    CComboBoxMy* m_portList = nullptr;
    QComboBox* m_baudList = nullptr;
    QPushButton* m_openClose = nullptr;
    QComboBox* m_dataBitsList = nullptr;
    QComboBox* m_parityList = nullptr;
    QComboBox* m_stopBitsList = nullptr;
    QComboBox* m_flowList = nullptr;
    QComboBox* m_requestList = nullptr;
    QSpinBox* m_intervalBox = nullptr;
    // The request row as last set or applied, and the last text refused.
    QString m_appliedCommand;
    int m_appliedInterval = 0;
    QString m_refusedCommand;
};
