// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog's printout pane: the last burst read with the choices
// being made, as the command line reads the same bytes; the encoding; the raw
// view; saving the printout.
#include "app/DecodeCommand.h"
#include "capture/PrintoutHistory.h"
#include "settings/PrintoutPane.h"
#include "settings/TarelogSetDlg.h"
#include "store/TextCodec.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <thread>

namespace {

// A six-line burst: each line ends in "\r\n", the first starts with the control byte 0x02, and the
// values keep the spaces after their colons. burst.count('\n') is therefore 6, and the table is
// expected to have that many rows.
const QByteArray kTicket("\x02  SHOP 01\r\nDate: 05/06/2024\r\nTime: 10:20:30\r\nG: 12.50kg\r\nT:  0.50kg\r\n"
                         "N: 12.00kg\r\n");

// Encodes the text into code page 936 bytes. These bytes give the written labels back only when
// the pane decodes with 936, which chineseLabelsAfterChoosing936 checks against the automatic
// 1252.
QByteArray chineseTicket()
{
    return CTextCodec::encode(936,
                              QString::fromUtf8("\x02  称重单 01\r\n日期: 2024-05-06\r\n毛重: 12.50kg\r\n"
                                                "皮重:  0.50kg\r\n净重: 12.00kg\r\n"));
}

// Hands the bytes to the history as an unsigned char pointer and an int count. It does not end the
// burst, so paneFollowsTheHistory can show bytes that have arrived but not been shown as a burst.
void append(CPrintoutHistory& history, const QByteArray& bytes)
{
    history.append(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
}

// Appends the bytes and then ends the burst. The pane then has a finished last burst to read, even
// when the dialog is built only afterwards.
void keep(CPrintoutHistory& history, const QByteArray& burst)
{
    append(history, burst);
    history.endBurst();
}

// Picks an item of a combo box the way the operator does: through its drop-down.
void chooseItem(QComboBox* box, int index)
{
    // setCurrentIndex alone does not emit activated, and the dialog applies a choice only on
    // activated (modePresets shows that a bare index change applies nothing). The signal is
    // therefore emitted by hand after the index is set.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Looks a control up by its object name. A missing control stops the whole run with qFatal instead
// of returning null, so no check goes on to dereference a null pointer.
template<typename T>
T* child(const QWidget& parent, const QString& name)
{
    T* w = parent.findChild<T*>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// A cell with no item reads as an empty string, so a comparison on an empty cell fails as a
// mismatch instead of crashing.
QString cell(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// The slots' names and values as the pane's table gives them: each slot's last
// line's value, and the last label a line gave it.
struct SSlots
{
    // Both lists have one empty entry per slot and are indexed by slot number. This lets them be
    // compared entry for entry with the decode command's arrays, even when a slot got no line.
    QStringList names = QStringList(kSlotCount, QString());
    QStringList values = QStringList(kSlotCount, QString());
};

// Walks the rows in order. A row's slot comes from the UserRole data of its Use cell, and a
// negative slot marks a skipped row. A later row overwrites its slot's value, so each slot ends
// with its last line's value. A name is overwritten only by a non-empty one, so an unlabelled
// later line keeps the earlier label.
SSlots slotsOfTable(const QTableWidget* table)
{
    SSlots s;
    for (int row = 0; row < table->rowCount(); ++row) {
        const int slot = table->item(row, CPrintoutPane::ColUse)->data(Qt::UserRole).toInt();
        if (slot < 0)
            continue;
        s.values[slot] = cell(table, row, CPrintoutPane::ColValue);
        const QString name = cell(table, row, CPrintoutPane::ColName);
        if (!name.isEmpty())
            s.names[slot] = name;
    }
    return s;
}

// Runs each JSON string through the pane's visibleText. The command's strings are then compared in
// the form the pane displays, not as raw decoded text.
QStringList visibleStrings(const QJsonArray& array)
{
    QStringList list;
    for (const QJsonValue& v : array)
        list << CPrintoutPane::visibleText(v.toString());
    return list;
}

} // namespace

// m_dir holds the files written for the decode command and for the save test. QTemporaryDir
// deletes the folder and its files when the test object is destroyed.
class TestPrintoutPane : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Whatever the operator chooses, the table reads the burst as `tarelog decode`
    // reads the same bytes with the same options.
    void tableReadsAsTheDecodeCommand_data()
    {
        // skip is both the index chosen in skipList and the number given to --skip. types holds
        // one digit per slot, each the index to choose in that slot's type box. codePage is the
        // expected code page.
        QTest::addColumn<QByteArray>("burst");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("types");
        QTest::addColumn<int>("codePage");

        QByteArray twelve;
        for (int i = 0; i < 12; ++i)
            twelve += "Line " + QByteArray::number(i) + ": " + QByteArray::number(i * 1.5) + " kg\r\n";

        // The types "001111111" match the default layout of two text slots followed by number
        // slots. 1252 equals the automatic code page, so no encoding is chosen for these rows.
        QTest::newRow("ticket, defaults") << kTicket << 0 << "001111111" << 1252;
        QTest::newRow("ticket, one line skipped") << kTicket << 1 << "001111111" << 1252;
        QTest::newRow("ticket, all text") << kTicket << 1 << "000000000" << 1252;
        QTest::newRow("ticket, all numbers, two skipped") << kTicket << 2 << "111111111" << 1252;
        // Skips more lines than the ticket has. Every one of its six rows is skipped, so every
        // slot stays empty on both sides.
        QTest::newRow("ticket, nine skipped") << kTicket << 9 << "001111111" << 1252;
        QTest::newRow("twelve lines, two skipped") << twelve << 2 << "010101010" << 1252;
        QTest::newRow("Chinese labels, 936") << chineseTicket() << 1 << "001111111" << 936;
        // The 936 bytes are decoded as UTF-8 here, so the labels do not read as written. The row
        // checks only that the table and the command misread them the same way.
        QTest::newRow("Chinese labels, UTF-8 chosen") << chineseTicket() << 1 << "001111111" << 65001;
    }
    void tableReadsAsTheDecodeCommand()
    {
        QFETCH(QByteArray, burst);
        QFETCH(int, skip);
        QFETCH(QString, types);
        QFETCH(int, codePage);

        CPrintoutHistory history;
        keep(history, burst);
        SLineLayout layout;
        // The encoding structure is left at its defaults, so the code-page list starts on its
        // automatic entry.
        CTarelogSetDlg::SScaleEncoding encoding; // automatic means 1252 here
        CTarelogSetDlg dlg(layout, encoding, &history);
        chooseItem(child<QComboBox>(dlg, "skipList"), skip);
        for (int k = 0; k < kSlotCount; ++k)
            chooseItem(child<QComboBox>(dlg, QString("type%1").arg(k)), types.at(k).digitValue());
        auto* codePages = child<QComboBox>(dlg, "codePageList");
        // Choosing the automatic code page's own entry would not change codePage(). The list is
        // only touched for a different page, such as 936 or 65001.
        if (codePage != encoding.automatic)
            chooseItem(codePages, codePages->findData(codePage));
        QCOMPARE(dlg.printoutPane()->codePage(), codePage);

        const auto* table = child<QTableWidget>(dlg, "printoutLines");
        // Counting only '\n' counts each "\r\n" once, giving one row per line end.
        QCOMPARE(table->rowCount(), burst.count('\n'));
        for (int row = 0; row < table->rowCount(); ++row) {
            const bool skipped = table->item(row, CPrintoutPane::ColUse)->data(Qt::UserRole).toInt() < 0;
            // Rows before skip are skipped, and after kSlotCount rows the skip starts over. For
            // example, with skip 2, rows 0 and 1 are skipped, and so are rows kSlotCount and
            // kSlotCount+1.
            QCOMPARE(skipped, row < skip || (row >= kSlotCount && row - kSlotCount < skip));
            // The Use text must be exactly "skipped" on the skipped rows and something else on
            // every other row.
            QCOMPARE(cell(table, row, CPrintoutPane::ColUse) == "skipped", skipped);
        }

        // The file is named after the data tag, so each row writes its own file in the temporary
        // folder.
        QFile file(m_dir.filePath(QString("%1.txt").arg(QTest::currentDataTag())));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(burst);
        file.close();
        QString out, err;
        QTextStream o(&out), e(&err);
        // The command gets the same options that were chosen in the dialog, must return 0, and
        // writes its JSON to out and any errors to err.
        QCOMPARE(RunDecodeCommand({"--skip", QString::number(skip), "--types", types, "--codepage",
                                   QString::number(codePage), file.fileName()},
                                  o, e),
                 0);
        // QTextStream buffers its output, so out may be incomplete until the stream is flushed.
        o.flush();
        // The command's result is an object whose "names" and "values" arrays are indexed by slot,
        // like SSlots.
        const QJsonObject decoded = QJsonDocument::fromJson(out.toUtf8()).object();
        const SSlots shown = slotsOfTable(table);
        QCOMPARE(shown.names, visibleStrings(decoded["names"].toArray()));
        QCOMPARE(shown.values, visibleStrings(decoded["values"].toArray()));
    }

    // The pane reads with the dialog's choices, never with the layout it was given,
    // and the dialog's own lists only change it through its choices.
    void presetsAndDefaultsShowAtOnce()
    {
        CPrintoutHistory history;
        keep(history, kTicket);
        SLineLayout layout;
        // A preset layout with one line skipped. Row 0 becomes the skipped line, so the first used
        // line is row 1, the "Date:" line.
        layout.skipLines = 1;
        CTarelogSetDlg::SScaleEncoding encoding;
        CTarelogSetDlg dlg(layout, encoding, &history);
        const auto* table = child<QTableWidget>(dlg, "printoutLines");
        QCOMPARE(cell(table, 1, CPrintoutPane::ColUse), QString("line 1"));
        // The value is what follows the colon, with its leading space kept.
        QCOMPARE(cell(table, 1, CPrintoutPane::ColValue), QString(" 05/06/2024"));

        // "Counting&Sku&Time": nothing skipped, slots 0 to 3 text, seven shown.
        chooseItem(child<QComboBox>(dlg, "modeList"), 2);
        // The preset skips nothing, so row 0 is now the first used line.
        QCOMPARE(cell(table, 0, CPrintoutPane::ColUse), QString("line 1"));
        // Slot 3 is text, so its value keeps the unit "kg". Row 4 falls in a number slot, so "
        // 0.50kg" reads as "  0.50": the unit is dropped and the leading spaces are kept.
        QCOMPARE(cell(table, 3, CPrintoutPane::ColValue), QString(" 12.50kg"));
        QCOMPARE(cell(table, 4, CPrintoutPane::ColValue), QString("  0.50"));

        chooseItem(child<QComboBox>(dlg, "dataLineList"), 3); // four lines shown
        QCOMPARE(cell(table, 3, CPrintoutPane::ColUse), QString("line 4"));
        // A line past the shown count is still read and listed, only marked as not shown.
        QCOMPARE(cell(table, 4, CPrintoutPane::ColUse), QString("line 5 (not shown)"));

        QTest::mouseClick(child<QPushButton>(dlg, "restoreDefaults"), Qt::LeftButton);
        QCOMPARE(cell(table, 0, CPrintoutPane::ColUse), QString("line 1"));
        // After the defaults, slot 2 is a number slot. The time line "10:20:30" therefore reads as
        // " 10", only the part before its first colon.
        QCOMPARE(cell(table, 2, CPrintoutPane::ColValue), QString(" 10"));
    }

    // A Chinese-label scale on a desktop whose automatic encoding is Western reads
    // right after one choice, which OK hands back and Cancel does not.
    void chineseLabelsAfterChoosing936_data()
    {
        // confirm picks which button closes the dialog.
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void chineseLabelsAfterChoosing936()
    {
        QFETCH(bool, confirm);
        CPrintoutHistory history;
        keep(history, chineseTicket());
        SLineLayout layout;
        layout.skipLines = 1;
        const SLineLayout before = layout;
        CTarelogSetDlg::SScaleEncoding encoding;
        // Sets the automatic code page to 1252, so before any choice the 936 bytes are decoded
        // with 1252.
        encoding.automatic = 1252;
        CTarelogSetDlg dlg(layout, encoding, &history);
        const auto* table = child<QTableWidget>(dlg, "printoutLines");
        // The label is checked before choosing, so the match after choosing 936 shows a real
        // change and not a label that was already right.
        QVERIFY(cell(table, 1, CPrintoutPane::ColName) != QString::fromUtf8("日期"));

        auto* codePages = child<QComboBox>(dlg, "codePageList");
        // The default stored value is 0, and the list selects the entry whose data is 0, the
        // automatic one.
        QCOMPARE(codePages->currentData().toInt(), 0);
        chooseItem(codePages, codePages->findData(936));
        // The printed text keeps its two leading spaces, while the control byte 0x02 at the start
        // of the burst does not appear in the column.
        QCOMPARE(cell(table, 0, CPrintoutPane::ColPrinted), QString::fromUtf8("  称重单 01"));
        QCOMPARE(cell(table, 1, CPrintoutPane::ColName), QString::fromUtf8("日期"));
        QCOMPARE(cell(table, 3, CPrintoutPane::ColName), QString::fromUtf8("皮重"));
        QCOMPARE(cell(table, 3, CPrintoutPane::ColValue), QString("  0.50"));
        // Choosing in the list changes only what the pane reads with. The caller's structure stays
        // untouched until OK.
        QCOMPARE(encoding.stored, 0); // nothing handed back before OK

        QTest::mouseClick(child<QPushButton>(dlg, confirm ? "okButton" : "cancelButton"), Qt::LeftButton);
        // OK writes the chosen 936 back, and Cancel leaves 0. Either way the layout's skip and
        // types are unchanged, because choosing an encoding does not alter them.
        QCOMPARE(encoding.stored, confirm ? 936 : 0);
        QCOMPARE(layout.skipLines, before.skipLines);
        QCOMPARE(layout.lineType, before.lineType);
    }

    void storedEncodingIsSelected_data()
    {
        // stored is the value the dialog is built with, and selected is the list entry's data
        // expected afterwards.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("automatic") << 0 << 0;
        QTest::newRow("950") << 950 << 950;
        QTest::newRow("UTF-8") << 65001 << 65001;
        // 437 is not in the list, so the selection falls back to the automatic entry and OK writes
        // 0 back in place of 437.
        QTest::newRow("unknown reads as automatic") << 437 << 0;
    }
    void storedEncodingIsSelected()
    {
        QFETCH(int, stored);
        QFETCH(int, selected);
        SLineLayout layout;
        CTarelogSetDlg::SScaleEncoding encoding;
        encoding.stored = stored;
        encoding.automatic = 936;
        // With no history the pane still builds and reports its code page.
        CTarelogSetDlg dlg(layout, encoding, nullptr);
        QCOMPARE(child<QComboBox>(dlg, "codePageList")->currentData().toInt(), selected);
        // An automatic selection (0) resolves to encoding.automatic, which is 936 here. Any other
        // selection is reported as it is.
        QCOMPARE(dlg.printoutPane()->codePage(), selected ? selected : 936);
        QTest::mouseClick(child<QPushButton>(dlg, "okButton"), Qt::LeftButton);
        QCOMPARE(encoding.stored, selected);
    }

    // Nothing yet, then bytes without a line end, then a burst; a burst kept on
    // another thread, as the reader thread keeps them, shows up too.
    void paneFollowsTheHistory()
    {
        CPrintoutHistory history;
        SLineLayout layout;
        CTarelogSetDlg::SScaleEncoding encoding;
        CTarelogSetDlg dlg(layout, encoding, &history);
        const auto* table = child<QTableWidget>(dlg, "printoutLines");
        const auto* status = child<QLabel>(dlg, "printoutStatus");
        const auto* raw = child<QPlainTextEdit>(dlg, "printoutRaw");
        const auto* save = child<QPushButton>(dlg, "savePrintout");
        // With an empty history, the status asks for a printout, nothing is listed or dumped, and
        // there is nothing to save.
        QVERIFY2(status->text().contains("press Print"), qPrintable(status->text()));
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(raw->toPlainText().isEmpty());
        QVERIFY(!save->isEnabled());

        // A lone carriage return does not end a line, so no row appears yet. The five bytes are
        // already in the raw view, and saving is enabled because there are bytes.
        append(history, "G: 1\r");
        QVERIFY2(status->text().contains("no line has ended"), qPrintable(status->text()));
        // The dump shows an offset, then the hex bytes padded to eight columns, then the text. The
        // CR is named and followed by a thin space, U+2009.
        QCOMPARE(raw->toPlainText(), QString::fromUtf8("0000  47 3A 20 31 0D           G: 1CR\u2009"));
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(save->isEnabled());

        append(history, "\n");
        history.endBurst();
        // The "\n" completes "G: 1\r\n". Once the burst ends, it is shown as 6 bytes and one line.
        QCOMPARE(table->rowCount(), 1);
        QVERIFY2(status->text().contains("6 bytes, 1 lines"), qPrintable(status->text()));

        // The burst is kept on a second thread. The pane's update reaches the window's thread only
        // when its event loop runs.
        std::thread reader([&] { keep(history, "A: 1\nB: 2\nC: 3\n"); });
        reader.join();
        QCOMPARE(table->rowCount(), 1); // queued: shown once the window's thread gets to it
        // QTRY_COMPARE runs the event loop until the queued update lands and the three lines show.
        QTRY_COMPARE(table->rowCount(), 3);
        // Row 2 is "C: 3", and its label is the text before the colon.
        QCOMPARE(cell(table, 2, CPrintoutPane::ColName), QString("C"));

        // Bytes of the next burst still arriving leave the last one on show.
        append(history, "D: 4\n");
        // The bytes are appended without endBurst, so the shown burst stays the previous one.
        QCOMPARE(table->rowCount(), 3);
    }

    void nothingReceivedWithoutAHistory()
    {
        SLineLayout layout;
        // A dialog built with no history gives a different status from an empty history: "Nothing
        // has been received" instead of the request to press Print.
        CTarelogSetDlg dlg(layout);
        QCOMPARE(child<QTableWidget>(dlg, "printoutLines")->rowCount(), 0);
        QVERIFY(child<QLabel>(dlg, "printoutStatus")->text().contains("Nothing has been received"));
        QVERIFY(!child<QPushButton>(dlg, "savePrintout")->isEnabled());
    }

    // The saved file holds the bytes as received, and the command line reads it.
    void savedPrintoutIsTheBytes()
    {
        CPrintoutHistory history;
        keep(history, chineseTicket());
        // The pane is built directly, without a dialog, reading with 1252.
        CPrintoutPane pane(&history, 0, 1252);
        const QString path = m_dir.filePath("printout.txt");
        QString error;
        // savePrintout reports success as a bool and puts a message in error on failure.
        QVERIFY(pane.savePrintout(path, &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the 936 bytes even though the pane decodes with 1252. The printout is
        // saved as received, not re-encoded from the displayed text.
        QCOMPARE(file.readAll(), chineseTicket());

        // A folder that does not exist makes the save fail with a non-empty message.
        QVERIFY(!pane.savePrintout(m_dir.filePath("no/such/folder/printout.txt"), &error));
        QVERIFY(!error.isEmpty());
    }

    // The raw view names each control byte in a shaded box (the symbols of the
    // dump are specks at the usual sizes); every other byte reads as in the dump.
    void rawViewNamesControlBytes()
    {
        CPrintoutHistory history;
        // The length is given explicitly because of the embedded NUL byte. Built from the literal
        // alone, the array would stop at that byte.
        keep(history, QByteArray("\x02G\t\x7f\x1b\0\xc3!1\r\n", 11));
        SLineLayout layout;
        CTarelogSetDlg::SScaleEncoding encoding;
        CTarelogSetDlg dlg(layout, encoding, &history);
        const auto* raw = child<QPlainTextEdit>(dlg, "printoutRaw");
        // Rows hold eight bytes. Each control byte is shown by its name and a thin space, and the
        // non-ASCII byte 0xC3 shows as "·".
        QCOMPARE(raw->toPlainText(), QString::fromUtf8("0000  02 47 09 7F 1B 00 C3 21  STX\u2009GHT\u2009"
                                                       "DEL\u2009ESC\u2009NUL\u2009·!\n"
                                                       "0008  31 0D 0A                 1CR\u2009LF\u2009"));
        QStringList boxed;
        // A fragment counts as boxed when it has a background brush whose colour differs from the
        // view's Base colour. Plain text on the normal background is left out.
        const QColor base = raw->palette().color(QPalette::Base);
        for (QTextBlock block = raw->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.background().style() != Qt::NoBrush && format.background().color() != base)
                    boxed << it.fragment().text();
            }
        }
        // Only the seven control names are boxed, in byte order. The "·" of 0xC3 and the printable
        // characters are not.
        QCOMPARE(boxed, QStringList({"STX", "HT", "DEL", "ESC", "NUL", "CR", "LF"}));
    }

    // The printed lines' column is as wide as the longest of them, also beside
    // a long Use text and in a narrow pane.
    void printedColumnHoldsItsLines()
    {
        CPrintoutHistory history;
        // A long first line beside a short second one. The column has to fit the long line, not
        // just the common case.
        keep(history, "Net weight of the load on the platform:   1234.56 kg\r\nT: 0.5\r\n");
        SLineLayout layout;
        layout.dataLines = 1; // the second line fills a slot that is not shown
        CTarelogSetDlg::SScaleEncoding encoding;
        CTarelogSetDlg dlg(layout, encoding, &history);
        dlg.show();
        // The dialog is shown and exposed before measuring, so the table's column widths have been
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* table = child<QTableWidget>(dlg, "printoutLines");
        QCOMPARE(table->rowCount(), 2);
        QVERIFY(cell(table, 1, CPrintoutPane::ColUse).contains("not shown"));
        const QFontMetrics metrics(table->font());
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString text = cell(table, row, CPrintoutPane::ColPrinted);
            // The width must be strictly less than the column, so no glyph touches the edge.
            QVERIFY2(metrics.horizontalAdvance(text) < table->columnWidth(CPrintoutPane::ColPrinted),
                     qPrintable(QString("%1: %2 px in %3")
                                    .arg(text)
                                    .arg(metrics.horizontalAdvance(text))
                                    .arg(table->columnWidth(CPrintoutPane::ColPrinted))));
        }
    }

    void hexDump_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("dump");
        // No bytes give an empty dump, with no offset row.
        QTest::newRow("nothing") << QByteArray() << QString();
        // The static hexDump shows control bytes as Unicode control pictures, where the raw view
        // uses names. Seven bytes are padded to the eight-column hex field.
        QTest::newRow("controls as symbols") << QByteArray("\x02G\t1\r\n\x7f", 7)
                                             << QString::fromUtf8("0000  02 47 09 31 0D 0A 7F     ␂G␉1␍␊␡");
        // The space stays a space, and each of the two bytes above 0x7F shows as "·". The ninth
        // byte starts row 0008 after a "\n", and the dump has no trailing newline.
        QTest::newRow("two rows, bytes above 0x7F")
            << QByteArray("\0 AB\xc3\xab:5\n", 9)
            << QString::fromUtf8("0000  00 20 41 42 C3 AB 3A 35  ␀ AB··:5\n0008  0A                       ␊");
    }
    void hexDump()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, dump);
        QCOMPARE(CPrintoutPane::hexDump(bytes), dump);
    }
};

QTEST_MAIN(TestPrintoutPane)
#include "tst_printoutpane.moc"
