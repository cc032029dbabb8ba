// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ConnectDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Replaces real port discovery with one that appends the given names and port numbers. Each list
// is passed in unchanged.
CConnectDlg::PortDiscovery ports(QStringList names, QList<int> numbers)
{
    return [names, numbers](QStringList& n, QList<int>& k) {
        n += names;
        k += numbers;
    };
}
// Finds a combo box in the dialog by its object name. It returns null if there is none.
QComboBox* list(QDialog& dlg, const char* name)
{
    return dlg.findChild<QComboBox*>(name);
}

// These are the object names of the framing lists. The order is data bits, parity, stop bits,
// flow, matching pickFraming and framingTexts.
const char* const kFramingLists[] = {"dataBitsList", "parityList", "stopBitsList", "flowList"};
} // namespace

// Tests for CConnectDlg. The dialog shows the stored port, baud index and line settings, and
// writes the choices back through its reference arguments only when accepted.
class TestConnectDlg : public QObject
{
    Q_OBJECT

private slots:
    void portList_data();
    void portList();
    void preselection_data();
    void preselection();
    void openPortLocksTheLists();
    void buttonStoresTheChoice_data();
    void buttonStoresTheChoice();
    void rejectChangesNothing_data();
    void rejectChangesNothing();
    void baudRates();
};

void TestConnectDlg::portList_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("count");
    // entry -> expected text
    QTest::addColumn<QList<int>>("probeEntries");
    QTest::addColumn<QStringList>("probeTexts");

    // With nothing discovered, the list has 20 entries, from COM1 to COM20.
    QTest::newRow("nothing discovered")
        << QStringList{} << QList<int>{} << 20 << QList<int>{0, 19} << QStringList{"COM1", "COM20"};
    // The last discovered number sets the length, here 35. A discovered name replaces "COMn" at
    // entry n - 1, and every other entry keeps the plain "COMn".
    QTest::newRow("COM35 listed last")
        << QStringList{"ttyS0 (COM1)", "FT232R USB UART (ttyUSB0) (COM35)"} << QList<int>{1, 35} << 35
        << QList<int>{0, 20, 34} << QStringList{"ttyS0 (COM1)", "COM21", "FT232R USB UART (ttyUSB0) (COM35)"};
    // The length stops at 99 entries. Port 150 gets no entry, so entry 98 stays "COM99".
    QTest::newRow("last number 150") << QStringList{"far (COM150)"} << QList<int>{150} << 99 << QList<int>{98}
                                     << QStringList{"COM99"};
    // Numbers below 20 keep the minimum of 20 entries. The gap at entry 1 stays plain "COM2".
    QTest::newRow("COM1 and COM5") << QStringList{"first (COM1)", "fifth (COM5)"} << QList<int>{1, 5} << 20
                                   << QList<int>{0, 1, 4}
                                   << QStringList{"first (COM1)", "COM2", "fifth (COM5)"};
    // The length follows the last number discovered, not the largest. COM3 comes last here, so the
    // list stays at 20 and COM40 has no entry.
    QTest::newRow("high number not last") << QStringList{"high (COM40)", "low (COM3)"} << QList<int>{40, 3}
                                          << 20 << QList<int>{2} << QStringList{"low (COM3)"};
    // When two names claim the same number, the first one is kept.
    QTest::newRow("first of two names wins") << QStringList{"one (COM2)", "two (COM2)"} << QList<int>{2, 2}
                                             << 20 << QList<int>{1} << QStringList{"one (COM2)"};
}

void TestConnectDlg::portList()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, numbers);
    QFETCH(int, count);
    QFETCH(QList<int>, probeEntries);
    QFETCH(QStringList, probeTexts);

    int portIndex = 0;
    int baudIndex = 3;
    SPortSettings line;
    // The dialog keeps these variables by reference, and the test reads them back after the dialog
    // closes. false means the port is closed, nullptr is the parent, and the last argument is the
    // stubbed discovery.
    CConnectDlg dlg(portIndex, baudIndex, line, false, nullptr, ports(names, numbers));
    auto* list = dlg.findChild<QComboBox*>("portList");
    QVERIFY(list);
    QCOMPARE(list->count(), count);
    for (qsizetype i = 0; i < probeEntries.size(); ++i)
        QCOMPARE(list->itemText(probeEntries[i]), probeTexts[i]);
}

void TestConnectDlg::preselection_data()
{
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<int>("baudIndex");
    QTest::addColumn<int>("shownPort");
    QTest::addColumn<int>("shownBaud");
    QTest::addColumn<QString>("baudText");
    QTest::addColumn<QString>("framing");
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QStringList>("framingTexts");

    const QStringList eightN1{"8 data bits", "No parity", "1 stop bit", "No flow control"};
    QTest::newRow("COM4 at 19200") << 3 << 4 << 3 << 4 << "19200"
                                   << "8N1"
                                   << "none" << eightN1;
    QTest::newRow("defaults") << 0 << 3 << 0 << 3 << "9600"
                              << "8N1"
                              << "none" << eightN1;
    // Port index 20 and baud index 9 both lie past the end of their lists (20 ports, 9 rates).
    // Neither list then selects anything, and the baud text is empty.
    QTest::newRow("beyond both lists") << 20 << 9 << -1 << -1 << ""
                                       << "8N1"
                                       << "none" << eightN1;
    QTest::newRow("none stored") << -1 << -1 << -1 << -1 << ""
                                 << "8N1"
                                 << "none" << eightN1;
    QTest::newRow("7E1 with RTS/CTS")
        << 0 << 3 << 0 << 3 << "9600"
        << "7E1"
        << "rtscts" << QStringList{"7 data bits", "Even parity", "1 stop bit", "RTS/CTS"};
    QTest::newRow("7O2 with XON/XOFF")
        << 0 << 3 << 0 << 3 << "9600"
        << "7O2"
        << "xonxoff" << QStringList{"7 data bits", "Odd parity", "2 stop bits", "XON/XOFF"};
}

void TestConnectDlg::preselection()
{
    QFETCH(int, portIndex);
    QFETCH(int, baudIndex);
    QFETCH(int, shownPort);
    QFETCH(int, shownBaud);
    QFETCH(QString, baudText);
    QFETCH(QString, framing);
    QFETCH(QString, flow);
    QFETCH(QStringList, framingTexts);

    SPortSettings line;
    // The stored line settings are built from the same framing and flow text the dialog is
    // expected to show.
    QVERIFY(ParseFraming(framing, line) && ParseFlowControl(flow, line));
    CConnectDlg dlg(portIndex, baudIndex, line, false, nullptr, ports({}, {}));
    auto* portList = dlg.findChild<QComboBox*>("portList");
    auto* baudList = dlg.findChild<QComboBox*>("baudList");
    QCOMPARE(portList->currentIndex(), shownPort);
    QCOMPARE(baudList->currentIndex(), shownBaud);
    QCOMPARE(baudList->currentText(), baudText);
    // The baud list holds nine rates, indices 0 to 8.
    QCOMPARE(baudList->count(), 9);
    // While the port is closed, the button reads "Open" and every list can be changed.
    QCOMPARE(dlg.findChild<QPushButton*>("openCloseButton")->text(), QString("Open"));
    QVERIFY(portList->isEnabled());
    QVERIFY(baudList->isEnabled());
    QStringList shown;
    for (const char* name : kFramingLists) {
        QVERIFY(list(dlg, name)->isEnabled());
        shown << list(dlg, name)->currentText();
    }
    QCOMPARE(shown, framingTexts);
}

void TestConnectDlg::openPortLocksTheLists()
{
    int portIndex = 3;
    int baudIndex = 4;
    SPortSettings line;
    QVERIFY(ParseFraming("7E1", line));
    // true marks the port as open. The button then reads "Close" and all six lists are locked,
    // still showing the stored values: index 3 shows "COM4" and index 4 shows "19200".
    CConnectDlg dlg(portIndex, baudIndex, line, true, nullptr, ports({}, {}));
    auto* portList = dlg.findChild<QComboBox*>("portList");
    auto* baudList = dlg.findChild<QComboBox*>("baudList");
    QCOMPARE(dlg.findChild<QPushButton*>("openCloseButton")->text(), QString("Close"));
    QVERIFY(!portList->isEnabled());
    QVERIFY(!baudList->isEnabled());
    QCOMPARE(portList->currentText(), QString("COM4"));
    QCOMPARE(baudList->currentText(), QString("19200"));
    for (const char* name : kFramingLists)
        QVERIFY2(!list(dlg, name)->isEnabled(), name);
    QCOMPARE(list(dlg, "dataBitsList")->currentText(), QString("7 data bits"));
    QCOMPARE(list(dlg, "parityList")->currentText(), QString("Even parity"));
}

void TestConnectDlg::buttonStoresTheChoice_data()
{
    QTest::addColumn<int>("pickPort");
    QTest::addColumn<int>("pickBaud");
    // Entries of the data bits, parity, stop bits and flow lists, and what they mean.
    QTest::addColumn<QList<int>>("pickFraming");
    QTest::addColumn<QString>("framing");
    QTest::addColumn<QString>("flow");

    // Port index 6 is COM7, and baud index 8 is 115200.
    QTest::newRow("COM7 at 115200") << 6 << 8 << QList<int>{0, 0, 0, 0} << "8N1"
                                    << "none";
    QTest::newRow("no baud rate") << 2 << -1 << QList<int>{0, 0, 0, 0} << "8N1"
                                  << "none";
    QTest::newRow("nothing chosen") << -1 << -1 << QList<int>{0, 0, 0, 0} << "8N1"
                                    << "none";
    // List entries map as follows: data bits 1 is 7 bits; parity 1 is even and 2 is odd; stop bits
    // 1 is 2 bits; flow 1 is RTS/CTS and 2 is XON/XOFF.
    QTest::newRow("7E1, RTS/CTS") << 0 << 3 << QList<int>{1, 1, 0, 1} << "7E1"
                                  << "rtscts";
    QTest::newRow("7O1, XON/XOFF") << 0 << 3 << QList<int>{1, 2, 0, 2} << "7O1"
                                   << "xonxoff";
    QTest::newRow("8N2") << 0 << 3 << QList<int>{0, 0, 1, 0} << "8N2"
                         << "none";
}

void TestConnectDlg::buttonStoresTheChoice()
{
    QFETCH(int, pickPort);
    QFETCH(int, pickBaud);
    QFETCH(QList<int>, pickFraming);
    QFETCH(QString, framing);
    QFETCH(QString, flow);

    int portIndex = 0;
    int baudIndex = 3;
    SPortSettings line;
    line.baud = 1234; // the panel's rate is the baud index; this stays
    CConnectDlg dlg(portIndex, baudIndex, line, false, nullptr, ports({}, {}));
    dlg.findChild<QComboBox*>("portList")->setCurrentIndex(pickPort);
    dlg.findChild<QComboBox*>("baudList")->setCurrentIndex(pickBaud);
    for (int i = 0; i < 4; ++i)
        list(dlg, kFramingLists[i])->setCurrentIndex(pickFraming[i]);
    // A click on "Open" accepts the dialog and writes every current selection back, including -1
    // where nothing is chosen.
    QTest::mouseClick(dlg.findChild<QPushButton*>("openCloseButton"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(portIndex, pickPort);
    QCOMPARE(baudIndex, pickBaud);
    SPortSettings expected;
    expected.baud = 1234;
    QVERIFY(ParseFraming(framing, expected) && ParseFlowControl(flow, expected));
    QCOMPARE(FramingText(line), framing);
    QCOMPARE(FlowControlText(line.flow), flow);
    // The whole settings struct must match the one parsed from the expected text, with the
    // untouched baud field included.
    QVERIFY(line == expected);
}

void TestConnectDlg::rejectChangesNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Escape") << false;
    QTest::newRow("close box") << true;
}

void TestConnectDlg::rejectChangesNothing()
{
    QFETCH(bool, closeBox);

    int portIndex = 3;
    int baudIndex = 4;
    SPortSettings line;
    CConnectDlg dlg(portIndex, baudIndex, line, false, nullptr, ports({}, {}));
    dlg.show();
    // Every list is changed before rejecting, so the test can show that none of these choices
    // leaks out.
    dlg.findChild<QComboBox*>("portList")->setCurrentIndex(9);
    dlg.findChild<QComboBox*>("baudList")->setCurrentIndex(0);
    for (const char* name : kFramingLists)
        list(dlg, name)->setCurrentIndex(1);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    // Both the close box and Escape must count as one rejection.
    if (closeBox)
        dlg.close();
    else
        QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // After a rejection, the referenced variables still hold their values from before the dialog.
    QCOMPARE(portIndex, 3);
    QCOMPARE(baudIndex, 4);
    QVERIFY(line == SPortSettings());
}

void TestConnectDlg::baudRates()
{
    // A list index maps to its baud rate. Any index outside 0 to 8, including -1, gives 0.
    QCOMPARE(CConnectDlg::BaudRateForIndex(0), 1200);
    QCOMPARE(CConnectDlg::BaudRateForIndex(6), 56000);
    QCOMPARE(CConnectDlg::BaudRateForIndex(8), 115200);
    QCOMPARE(CConnectDlg::BaudRateForIndex(9), 0);
    QCOMPARE(CConnectDlg::BaudRateForIndex(-1), 0);
}

QTEST_MAIN(TestConnectDlg)
#include "tst_connectdlg.moc"
