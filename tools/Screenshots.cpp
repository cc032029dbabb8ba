// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's windows with a few readings, in each language, to PNG
// files: a look at what the operator sees. usage: tarelog-screenshots OUTDIR
#include "app/AboutDlg.h"
#include "app/TarelogApp.h"
#include "app/TarelogDlg.h"
#include "capture/PrintoutHistory.h"
#include "controls/ComboBoxMy.h"
#include "controls/MFCListCtrlEx.h"
#include "integrity/HistoryDlg.h"
#include "integrity/ReasonDlg.h"
#include "quality/ProductsDlg.h"
#include "quality/StatisticsDlg.h"
#include "records/ShowAllDataDlg.h"
#include "serial/ConnectDlg.h"
#include "settings/Language.h"
#include "settings/PrintoutPane.h"
#include "settings/ServerSettings.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "settings/TarelogSetDlg.h"
#include "store/AuditTrail.h"
#include "store/Products.h"
#include "store/Readings.h"
#include "store/Seals.h"
#include "tools/ScaleSimulator.h"
#include "tools/WeightStream.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <pty.h>
#include <unistd.h>

namespace {

// Runs a local event loop for the given milliseconds so that queued paints, layouts, timers and
// signals are handled before the caller goes on. A plain sleep would freeze the widgets in their
// unpainted state.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Under a window manager (the xcb platform) the picture is taken from the screen
// with the window's frame, as the operator sees it; offscreen, the window alone.
void save(QWidget& w, const QString& path)
{
    // Waits first so that a window just shown or resized has been laid out and painted before it
    // is grabbed.
    settle(250);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QScreen* screen = w.screen();
        const QRect frame = w.frameGeometry();
        // Grabs the frame's rectangle from the whole screen in screen coordinates, so anything
        // lying over the window at that moment appears in the picture too.
        screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
    } else {
        w.grab().save(path);
    }
    // Prints each written path on its own line on stdout.
    std::printf("%s\n", qPrintable(path));
}

// Writes the settings and twelve readings into Tarelog.db in the current directory, so main must
// change into the work directory before calling it.
void seed(CSettingsStore& store)
{
    store.WriteProfileInt(Keys::kSection, Keys::kSkipLines, 1);
    store.WriteProfileString(Keys::kSection, Keys::userName(0), QString::fromUtf8("Batch 批次"));
    store.WriteProfileString(Keys::kSection, Keys::userName(1), QStringLiteral("Operator"));
    const char* names[] = {"Date", "Time", "G", "T", "N"};
    for (int k = 0; k < 5; ++k)
        store.WriteProfileString(Keys::kSection, Keys::lineNameAuto(k), QString::fromLatin1(names[k]));
    DbConnection db = DbOpen(QStringLiteral("Tarelog.db"));
    CreateReadingsTable(db.get());
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 12; ++i) {
        SReading r;
        // Readings are a minute apart and end one minute before now: i=0 is 12 minutes back, i=11
        // is one minute back.
        const QDateTime t = now.addSecs(-60 * (12 - i));
        r.addTime = formatTimestamp(t);
        r.lineValue[0] = QStringLiteral(" ") + t.date().toString(QStringLiteral("yyyy-MM-dd"));
        r.lineValue[1] = QStringLiteral(" ") + t.time().toString(QStringLiteral("HH:mm:ss"));
        // Gross in kilograms with two decimals, e.g. i=5 gives " 25.35" (10+15 and 35 % 100).
        r.lineValue[2] = QStringLiteral(" %1.%2").arg(10 + i * 3).arg(i * 7 % 100, 2, 10, QLatin1Char('0'));
        r.lineValue[3] = QStringLiteral(" 0.50");
        // Net is normally the gross less the 0.50 tare: i=5 gives " 24.85". When the cents plus 50
        // pass 99 the cents are printed as 00, so i=8 gives " 33.00" against a gross of " 34.56".
        r.lineValue[4] = QStringLiteral(" %1.%2").arg(9 + i * 3).arg(
            i * 7 % 100 + 50 > 99 ? 0 : i * 7 % 100 + 50, 2, 10, QLatin1Char('0'));
        // The first six readings carry one batch, the other six a batch with Chinese characters,
        // so both scripts appear in the record lists.
        r.userVar[1] = i < 6 ? QStringLiteral("A-1024") : QString::fromUtf8("苹果-07");
        // Odd readings get one operator and even readings the other.
        r.userVar[2] = i % 2 ? QStringLiteral("Ann") : QStringLiteral("Li Wei");
        InsertReading(db.get(), r);
    }
    // A correction and a reading deleted but kept, so the records show their marks.
    CorrectReading(db.get(), 3, QStringLiteral("UserVar1"), QStringLiteral("A-1025"),
                   QStringLiteral("typed the wrong batch"));
    // Set before the deletion below, so that the deletion runs under the keep-deleted setting.
    store.WriteProfileInt(Keys::kSection, Keys::kKeepDeleted, 1);
    // Deletes the reading with ID 5, giving a reason. The records browser later ticks its
    // show-deleted box so that this reading appears.
    DeleteReadings(db.get(), {5}, {QStringLiteral("spilled on the pan"), true});
}

// A packing line: 500 g of coffee in kilograms (T1 0.485, T2 0.47), weighed in
// the ticket's N line; a lot of 60 packs, two of them short, one rejected.
void seedFilling()
{
    // Opens the same database file that seed filled, in the current directory, and adds the
    // products table and the lot to it.
    DbConnection db = DbOpen(QStringLiteral("Tarelog.db"));
    CreateProductsTable(db.get());
    SProduct coffee;
    coffee.name = QStringLiteral("Coffee 500 g");
    coffee.code = QStringLiteral("CF-500");
    coffee.nominal = 0.5;
    coffee.unit = QStringLiteral("kg");
    coffee.slot = 5;
    SaveProduct(db.get(), coffee);
    // Limits derived from the product's nominal, used below to classify each pack's net.
    const SFillLimits limits = ProductLimits(coffee);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 60; ++i) {
        // Spreads the packs over 497 to 509 g: i=0 gives 497, and i=1 gives 497 + 7919 % 13 = 499.
        int grams = 497 + (i * 7919) % 13; // 497 .. 509
        // Packs 17 and 41 are set to 481 g and pack 52 to 468 g, overriding the spread above.
        if (i == 17 || i == 41)
            grams = 481;
        if (i == 52)
            grams = 468;
        SReading r;
        // Packs are 20 s apart, the last one 20 s before now.
        const QDateTime t = now.addSecs(-20 * (60 - i));
        r.addTime = formatTimestamp(t);
        r.lineValue[0] = QStringLiteral(" ") + t.date().toString(QStringLiteral("yyyy-MM-dd"));
        r.lineValue[1] = QStringLiteral(" ") + t.time().toString(QStringLiteral("HH:mm:ss"));
        // The gross is in kilograms with three decimals, e.g. 499 g gives " 0.499".
        r.lineValue[2] = QStringLiteral(" %1").arg(grams / 1000.0, 0, 'f', 3);
        r.lineValue[3] = QStringLiteral(" 0.000");
        // With a tare of 0.000 the net line is the same text as the gross line.
        r.lineValue[4] = r.lineValue[2];
        r.userVar[1] = QStringLiteral("A-1024");
        r.product = coffee.name;
        // The stored net is the net text without its leading space, e.g. "0.499".
        r.net = r.lineValue[4].trimmed();
        // Classifies the pack in kilograms against the product's limits and stores the zone's code
        // with the reading.
        r.zone = ZoneCode(ClassifyNet(grams / 1000.0, limits));
        InsertReading(db.get(), r);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarelog"));
    // Relative to the directory the program was started in; the absolute path has to be taken
    // before the change of directory below, or the pictures would land in the temporary directory.
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);
    const QString out = QDir(outDir).absolutePath();
    // The database and settings file are written inside this directory, which is removed when work
    // goes out of scope at the end of main.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    CSettingsStore store(work.filePath(QStringLiteral("Tarelog.ini")));
    seed(store);
    seedFilling();
    // Written after both seeding functions and before any dialog is built, so each dialog reads
    // it.
    store.WriteProfileInt(Keys::kSection, Keys::kLotParameter, 1);
    // A scale asked for its weight: the Weigh button shows.
    store.WriteProfileString(Keys::kSection, Keys::kScaleRequest, QStringLiteral("SI\\r\\n"));

    // One pass per language; the translators installed here are removed at the end of the pass, so
    // translations never stack from one language to the next.
    for (ELanguage lang : {LangEnglish, LangSimplifiedChinese, LangTraditionalChinese}) {
        const QString suffix = TranslationSuffix(lang);
        QTranslator translator;
        // A missing translation only prints a note; the pass still takes its pictures.
        if (!translator.load(QStringLiteral(":/i18n/tarelog_%1").arg(suffix)))
            std::fprintf(stderr, "no translation for %s\n", qPrintable(suffix));
        QCoreApplication::installTranslator(&translator);
        // Qt's own texts (the standard buttons) as the program shows them.
        QTranslator qtTexts;
        // Qt's own translations are looked up in Qt's translations directory and installed only
        // when found.
        if (qtTexts.load(QStringLiteral("qtbase_%1").arg(suffix),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTexts);
        // English uses the en_US locale, and every other language uses its suffix as the locale
        // name.
        QLocale::setDefault(QLocale(suffix == QLatin1String("en") ? QStringLiteral("en_US") : suffix));

        CTarelogDlg::SOptions options;
        options.language = lang;
        options.startAdvertProbe = false;
        CTarelogDlg dlg(store, options);
        // The first parameter field gets the batch used by the seeded readings.
        dlg.paramField(0)->setEditText(QStringLiteral("A-1024"));
        dlg.show();
        // A scale on a pseudo-terminal, so that the status line shows a port in use.
        int master = -1, slave = -1;
        char name[128] = {};
        // The dialog opens the pseudo-terminal by its name, so the slave end is not needed here.
        // The master end stays open until the pictures of the connected window are taken, then is
        // closed after the port.
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            ::close(slave);
            dlg.ConnectTo(QString::fromLocal8Bit(name), 9600, nullptr);
        }
        // Waits a full second so that the tip shown after connecting has gone before the grab.
        settle(1000); // the tip of the connect goes
        save(dlg, QStringLiteral("%1/main_%2.png").arg(out, suffix));
        // The status line at the least width, and the window at a large size.
        const QSize first = dlg.size();
        // The narrow picture uses the window's minimum width at its first height.
        dlg.resize(dlg.minimumWidth(), first.height());
        save(dlg, QStringLiteral("%1/main_narrow_%2.png").arg(out, suffix));
        dlg.resize(1400, first.height());
        save(dlg, QStringLiteral("%1/main_wide_%2.png").arg(out, suffix));
        // Restores the first size, so the later pictures of this window (the filling check) use
        // it.
        dlg.resize(first);
        dlg.port().Close();
        if (master >= 0)
            ::close(master);
        {
            // With a server that cannot be reached: its state joins the status line.
            CTarelogDlg::SOptions withServer = options;
            // Port 1 on the local host with a one-second connect timeout, so the connection
            // attempt fails quickly; the 2.5 s wait below covers the first failed try.
            withServer.server =
                SServerSettings{QStringLiteral("host=127.0.0.1 port=1 dbname=tarelog connect_timeout=1"),
                                QStringLiteral("Line 1")};
            // Built in its own block, so this second main window is destroyed before the next
            // dialogs are shown.
            CTarelogDlg served(store, withServer);
            served.show();
            settle(2500); // the first try fails
            save(served, QStringLiteral("%1/main_server_%2.png").arg(out, suffix));
            served.resize(served.minimumWidth(), served.height());
            save(served, QStringLiteral("%1/main_server_narrow_%2.png").arg(out, suffix));
        }

        // The settings with a printout of the virtual scale; Chinese labels where the
        // interface is Simplified Chinese.
        SLineLayout layout = dlg.scaleDecoder().layoutSnapshot();
        // Seeded with a fixed seed, so the printout is the same in every run and differs between
        // passes only by format.
        CScaleSimulator scale(
            lang == LangSimplifiedChinese ? QStringLiteral("ticket-cn") : QStringLiteral("ticket"), true, 7);
        const QByteArray burst = scale.NextBurst();
        CPrintoutHistory printouts;
        // The burst is appended and then closed with endBurst, so the pane shows it as one
        // complete printout.
        printouts.append(reinterpret_cast<const unsigned char*>(burst.constData()), int(burst.size()));
        printouts.endBurst();
        CTarelogSetDlg::SScaleEncoding encoding;
        // The automatic code page comes from the default setting, the interface language and the
        // system locale.
        encoding.automatic = ScaleCodePage(Defaults::kScaleCodePage, lang, QLocale::system());
        CTarelogSetDlg settings(layout, encoding, &printouts, &dlg);
        settings.show();
        save(settings, QStringLiteral("%1/settings_%2.png").arg(out, suffix));
        // The raw tab is only shot when a tab widget with this object name exists.
        if (auto* tabs = settings.findChild<QTabWidget*>(QStringLiteral("printoutTabs"))) {
            // Index 1 is shot as the raw view, then index 0 is restored.
            tabs->setCurrentIndex(1);
            save(settings, QStringLiteral("%1/settings_raw_%2.png").arg(out, suffix));
            tabs->setCurrentIndex(0);
        }
        {
            // A scale that streams its weight, one reading per stable load: the
            // stable rule's fields below the choice, its samples in the pane.
            CPrintoutHistory samples;
            // 64 lines at 10 per second are 6.4 s of stream: 15 empty lines, 6 rising, 20 settled,
            // 4 falling, 15 empty again, then 4 rising.
            CWeightStream stream(CWeightStream::EFormat::Marker, 10, 11);
            QByteArray lines;
            for (int i = 0; i < 64; ++i)
                lines += stream.next();
            samples.append(reinterpret_cast<const unsigned char*>(lines.constData()), int(lines.size()));
            samples.endBurst();
            SLineLayout streamLayout;
            // A one-line layout with nothing skipped, so each streamed line is one reading.
            streamLayout.skipLines = 0;
            streamLayout.dataLines = 1;
            streamLayout.lineName[0] = QStringLiteral("Weight");
            streamLayout.userName[0] = QStringLiteral("Batch");
            CTarelogSetDlg streaming(streamLayout, encoding, &samples, &dlg);
            SCaptureSetting capture;
            capture.mode = SCaptureSetting::StableLoad;
            capture.stable.stableMarker = QStringLiteral("ST");
            capture.stable.unstableMarker = QStringLiteral("US");
            streaming.setCapture(capture);
            streaming.show();
            save(streaming, QStringLiteral("%1/stream_settings_%2.png").arg(out, suffix));
        }

        int port = 2, baud = 3;
        SPortSettings line = dlg.lineSettings();
        // 7E1 is seven data bits, even parity and one stop bit.
        ParseFraming(QStringLiteral("7E1"), line);
        // The lambda fills the port list with a single name and the number 3.
        CConnectDlg connectPanel(port, baud, line, false, &dlg, [](QStringList& names, QList<int>& numbers) {
            names << QStringLiteral("FT232R USB UART (ttyUSB0) (COM3)");
            numbers << 3;
        });
        // The backslashes stay literal text, the same form as the request stored in the settings.
        connectPanel.setRequest(QStringLiteral("SI\\r\\n"), 5);
        connectPanel.show();
        save(connectPanel, QStringLiteral("%1/connect_%2.png").arg(out, suffix));

        CShowAllDataDlg browser(layout, lang, &dlg, &store);
        browser.setToolbarImages(CTarelogApp::ImageList());
        // Ticked so that the deleted reading 5 and its mark are listed.
        browser.showDeletedBox()->setChecked(true);
        browser.show();
        settle(500); // the search and the marks
        save(browser, QStringLiteral("%1/records_%2.png").arg(out, suffix));
        // Delete with nothing selected: the "Unselected" message.
        QTimer::singleShot(600, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                save(*box, QStringLiteral("%1/records_unselected_%2.png").arg(out, suffix));
                box->accept();
            }
        });
        // Clears the selection so that OnDelete finds nothing selected.
        browser.list().clearSelection();
        browser.OnDelete();

        // A correction asks why; a reading's history shows every value it had.
        CReasonDlg reason(
            QCoreApplication::translate("CShowAllDataDlg", "Correct %1 of reading %2\nfrom “%3”\nto “%4”?")
                .arg(QString::fromUtf8("Batch 批次"))
                .arg(3)
                .arg(QStringLiteral("A-1024"), QStringLiteral("A-1025")),
            {QStringLiteral("typed the wrong batch")}, true, &browser);
        // The title is translated in the browser's own context, so it matches what the browser
        // shows for a real correction.
        reason.setWindowTitle(QCoreApplication::translate("CShowAllDataDlg", "Correct a reading"));
        reason.show();
        save(reason, QStringLiteral("%1/correct_%2.png").arg(out, suffix));
        {
            // Reading 3 is the one corrected in seed, so its history has an entry.
            DbConnection db = DbOpenReadOnly(QStringLiteral("Tarelog.db"));
            QList<SAuditEntry> entries;
            SelectReadingHistory(db.get(), 3, &entries);
            CCellTable cells;
            // The reading's add time is read with a query and passed as the first cell of the
            // result.
            DbGetTable(db.get(), QStringLiteral("select AddTime from SaveData where ID=3"), cells);
            CHistoryDlg history(3, cells.cell(0, 0), SelectReadingSeal(db.get(), 3), entries,
                                {{QStringLiteral("UserVar1"), QString::fromUtf8("Batch 批次")}}, &browser);
            history.show();
            save(history, QStringLiteral("%1/history_%2.png").arg(out, suffix));
        }

        CAboutDlg about(&dlg);
        about.show();
        save(about, QStringLiteral("%1/about_%2.png").arg(out, suffix));

        // Filling control: the live check after a short pack, the products, the lot's statistics.
        dlg.ChooseProduct(QStringLiteral("Coffee 500 g"));
        // The count before feeding; the loop below waits up to 50 × 100 ms = 5 s for it to change.
        const int settled = dlg.settledReadings();
        // A ticket in the seeded layout with a net of 0.483 kg, below the product's 0.5 kg
        // nominal.
        const QByteArray pack = "\x02  SHOP 01\r\nDate: 2024-05-06\r\nTime: 10:20:30\r\nG: 0.483kg\r\n"
                                "T: 0.000kg\r\nN: 0.483kg\r\n";
        // Fed straight into the decoder, without going through a port.
        dlg.scaleDecoder().feed(reinterpret_cast<const unsigned char*>(pack.constData()), int(pack.size()),
                                &dlg);
        for (int i = 0; i < 50 && dlg.settledReadings() == settled; ++i)
            settle(100);
        save(dlg, QStringLiteral("%1/filling_main_%2.png").arg(out, suffix));
        {
            CProductsDlg products(dlg.db(), layout, 1, &dlg);
            products.select(QStringLiteral("Coffee 500 g"));
            products.show();
            save(products, QStringLiteral("%1/products_%2.png").arg(out, suffix));
        }
        // The statistics window may not open; then its pictures are skipped.
        dlg.OnStatistics();
        if (CStatisticsDlg* statistics = dlg.statisticsWindow()) {
            statistics->resize(900, 640);
            statistics->drawCharts();
            // The figures beside each chart: the run chart, the histogram, the X-bar/s chart.
            const char* tabNames[] = {"statistics", "statistics_histogram", "statistics_xbar"};
            // At most three tabs are shot, the number of names in tabNames.
            for (int t = 0; t < statistics->tabs()->count() && t < 3; ++t) {
                statistics->tabs()->setCurrentIndex(t);
                save(*statistics,
                     QStringLiteral("%1/%2_%3.png").arg(out, QLatin1String(tabNames[t]), suffix));
            }
            statistics->close();
        }
        // Clears the product before the next pass, which chooses it again.
        dlg.ChooseProduct(QString());
        QCoreApplication::removeTranslator(&qtTexts);
        QCoreApplication::removeTranslator(&translator);
    }
    // Returns without entering the application's event loop; all the waiting was done in settle.
    return 0;
}
