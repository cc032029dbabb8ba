// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TarelogApp.h"

#include "app/TarelogDlg.h"
#include "settings/Language.h"
#include "settings/ServerSettings.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/Products.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#include <unistd.h>

namespace {

QIcon icon(const char* name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

int g_signalPipe[2] = {-1, -1};
bool g_endRequested = false;
QPointer<QWidget> g_mainWindow;

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// SIGINT, SIGTERM or SIGHUP. A modal dialog or message box runs an event loop of
// its own, and the window's loop cannot end beneath it: dismiss them first, the
// innermost first, then close the window through its close sequence.
void endOnSignal()
{
    g_endRequested = true;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == g_mainWindow)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break; // it would not go; the window closes all the same
    }
    if (auto* window = qobject_cast<CTarelogDlg*>(g_mainWindow.data()))
        window->EndOnSignal();
    else if (g_mainWindow)
        g_mainWindow->close();
}

// The platform plugin ends the process with exit() when the display connection
// is lost (a logout, the X server gone), from inside the window's event loop:
// the window's close sequence never runs, but handlers registered with atexit
// do, with the window still alive. What arrived is stored, the lock file goes.
void endAtExit()
{
    if (auto* window = qobject_cast<CTarelogDlg*>(g_mainWindow.data()))
        window->EndWithoutDisplay();
}

// Installed before the window exists, so that a signal during its set-up (while
// a message about the database is open, say) ends the program the same way.
void installSignalHandlers()
{
    if (g_signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c[16];
        while (::read(g_signalPipe[0], c, sizeof c) > 0) {
        }
        endOnSignal();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::atexit(endAtExit);
}

} // namespace

QIcon CTarelogApp::AppIcon()
{
    return icon("app");
}

const QList<QIcon>& CTarelogApp::ImageList()
{
    // Thirteen icons, in the order the toolbars index them: 3 delete, 4 export,
    // 8 refresh, 11 exit, 12 integrity.
    static const QList<QIcon> list{icon("app"),     icon("connect"), icon("settings"), icon("delete"),
                                   icon("export"),  icon("records"), icon("language"), icon("search"),
                                   icon("refresh"), icon("scale"),   icon("about"),    icon("exit"),
                                   icon("seal")};
    return list;
}

QList<QIcon> CTarelogApp::MainToolbarImages()
{
    return {icon("connect"), icon("settings"), icon("records"), icon("scale"), icon("language")};
}

int CTarelogApp::InstallLanguage(const CSettingsStore& store)
{
    const int stored = store.GetProfileInt(Keys::kSection, Keys::kLanguage, Defaults::kLanguage);
    const ELanguage language = ResolveLanguage(stored, QLocale::system());
    const QString suffix = TranslationSuffix(language);
    auto* ours = new QTranslator(qApp);
    if (ours->load(QStringLiteral(":/i18n/tarelog_%1").arg(suffix)))
        QCoreApplication::installTranslator(ours);
    auto* qt = new QTranslator(qApp);
    if (qt->load(QStringLiteral("qtbase_%1").arg(suffix), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    QLocale::setDefault(QLocale(suffix == QLatin1String("en") ? QStringLiteral("en_US") : suffix));
    return language;
}

QStringList CTarelogApp::RelaunchArguments(const SStartOptions& options)
{
    QStringList arguments;
    if (options.demo) {
        arguments << QStringLiteral("--demo"); // the demo starts its own virtual scale again
        if (options.requestOnly)
            arguments << QStringLiteral("--request-only");
        if (options.stream)
            arguments << QStringLiteral("--stream");
    } else if (!options.connectPort.isEmpty()) {
        arguments << QStringLiteral("--connect") << options.connectPort << QStringLiteral("--baud")
                  << QString::number(options.baud);
        if (!options.framing.isEmpty())
            arguments << QStringLiteral("--framing") << options.framing;
        if (!options.flow.isEmpty())
            arguments << QStringLiteral("--flow") << options.flow;
    }
    if (options.server)
        arguments << QStringLiteral("--server") << *options.server;
    if (options.station)
        arguments << QStringLiteral("--station") << *options.station;
    if (options.mqtt)
        arguments << QStringLiteral("--mqtt") << *options.mqtt;
    if (options.webhook)
        arguments << QStringLiteral("--webhook") << *options.webhook;
    if (options.http)
        arguments << QStringLiteral("--http") << *options.http;
    return arguments;
}

void CTarelogApp::Relaunch(const QStringList& arguments)
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments, QDir::currentPath());
}

QString CTarelogApp::SimulatorPath()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {dir.filePath(QStringLiteral("tarelog-sim")),
                                     dir.filePath(QStringLiteral("../tools/tarelog-sim"))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

namespace {

// The demo runs in a folder of its own, with its own settings and database, so
// that trying the program leaves the operator's readings alone; a virtual scale
// prints a weighing every two seconds.
// The demo's product: 25 kg sacks, the weight in the ticket's net line, the
// limits from the legal table. Made when the demo has no product of that name.
constexpr int kDemoFillKg = 25;

bool prepareDemoProduct(const QString& name, QString& error)
{
    DbConnection db = DbOpen(QStringLiteral("Tarelog.db"));
    bool found = false;
    SProduct product;
    if (!db || CreateProductsTable(db.get()) != 0 || SelectProduct(db.get(), name, &product, &found) != 0) {
        error = QStringLiteral("cannot make the demo product in Tarelog.db");
        return false;
    }
    if (found)
        return true;
    product.name = name;
    product.code = QStringLiteral("DEMO-25");
    product.nominal = kDemoFillKg;
    product.unit = QStringLiteral("kg");
    product.slot = 5; // after the shop line: Date, Time, G, T, N
    if (SaveProduct(db.get(), product) != 0) {
        error = QStringLiteral("cannot make the demo product: %1").arg(DbLastError(db.get()));
        return false;
    }
    return true;
}

bool prepareDemo(QProcess& scale, bool requestOnly, bool stream, const QString& product, QString& port,
                 QString& error)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Tarelog/demo");
    if (!QDir().mkpath(dir) || !QDir::setCurrent(dir)) {
        error = QStringLiteral("cannot use the demo folder %1").arg(dir);
        return false;
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
    CSettingsStore store;
    if (store.GetProfileString(Keys::kSection, Keys::kSkipLines).isEmpty()) {
        store.WriteProfileInt(Keys::kSection, Keys::kSkipLines, 1); // the ticket starts with a shop line
        store.WriteProfileString(Keys::kSection, Keys::userName(0), QStringLiteral("Batch"));
        store.WriteProfileString(Keys::kSection, Keys::kAdvertUrl,
                                 QString()); // the demo stays off the network
    }
    // A scale that prints only when asked answers the standard command set's SI.
    const QString ask = QStringLiteral("SI\\r\\n");
    if (requestOnly && store.GetProfileString(Keys::kSection, Keys::kScaleRequest).isEmpty())
        store.WriteProfileString(Keys::kSection, Keys::kScaleRequest, ask);
    // The streaming demo scale marks stable samples ST and those in motion US.
    SCaptureSetting capture = LoadCaptureSetting(store);
    capture.mode = stream ? SCaptureSetting::StableLoad : SCaptureSetting::EachPrintout;
    if (stream && capture.stable.stableMarker.isEmpty() && capture.stable.unstableMarker.isEmpty()) {
        capture.stable.stableMarker = QStringLiteral("ST");
        capture.stable.unstableMarker = QStringLiteral("US");
    }
    SaveCaptureSetting(store, capture);
    // The stream's reading is one weight: one column, named, instead of the ticket's five.
    store.WriteProfileInt(Keys::kSection, Keys::kDataLines, stream ? 1 : 5);
    store.WriteProfileString(Keys::kSection, Keys::lineName(0),
                             stream ? QStringLiteral("Weight") : QString());
    const QString simulator = CTarelogApp::SimulatorPath();
    if (simulator.isEmpty()) {
        error = QStringLiteral("the virtual scale tarelog-sim is not beside the program");
        return false;
    }
    scale.setProgram(simulator);
#ifdef Q_OS_LINUX
    // Should this program die without its close sequence (SIGKILL, a crash), the
    // scale goes with it instead of printing into a pseudo-terminal for ever.
    scale.setChildProcessModifier([parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1); // it died before the request took hold
    });
#endif
    QStringList arguments{QStringLiteral("--format"), QStringLiteral("ticket"), QStringLiteral("--interval"),
                          requestOnly ? QStringLiteral("0") : QStringLiteral("2000")};
    if (requestOnly)
        arguments << QStringLiteral("--answer") << ask;
    if (stream)
        arguments = {QStringLiteral("--stream"), QStringLiteral("10"), QStringLiteral("--stream-format"),
                     QStringLiteral("marker")};
    if (!product.isEmpty()) {
        // The demo packs near the demo product's quantity.
        if (!stream && !prepareDemoProduct(product, error))
            return false;
        arguments << QStringLiteral("--fill") << QString::number(kDemoFillKg);
    }
    scale.setArguments(arguments);
    scale.start();
    if (!scale.waitForStarted(5000) || !scale.waitForReadyRead(5000)) {
        error = QStringLiteral("the virtual scale did not start");
        return false;
    }
    port = QString::fromLocal8Bit(scale.readLine()).trimmed();
    return !port.isEmpty();
}

} // namespace

int CTarelogApp::InitInstance(const SStartOptions& startOptions)
{
    SStartOptions options = startOptions;
    QProcess demoScale;
    if (options.demo) {
        QString error;
        if (!prepareDemo(demoScale, options.requestOnly, options.stream, options.product.value_or(QString()),
                         options.connectPort, error)) {
            std::fprintf(stderr, "tarelog: --demo: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("tarelog: demo in %s, virtual scale on %s\n", qPrintable(QDir::currentPath()),
                    qPrintable(options.connectPort));
        std::fflush(stdout);
    }
    CSettingsStore store;
    const int language = InstallLanguage(store);
    // --capture is stored, as --connect stores the port it opens.
    if (options.captureMode) {
        SCaptureSetting capture = LoadCaptureSetting(store);
        capture.mode = *options.captureMode;
        SaveCaptureSetting(store, capture);
    }

    // --product is stored, so the next start checks against it too.
    if (options.product)
        store.WriteProfileString(Keys::kSection, Keys::kProduct, *options.product);

    CTarelogDlg::SOptions dlgOptions;
    dlgOptions.language = language;
    dlgOptions.scaleCodePage =
        ScaleCodePage(store.GetProfileInt(Keys::kSection, Keys::kScaleCodePage, Defaults::kScaleCodePage),
                      static_cast<ELanguage>(language), QLocale::system());
    dlgOptions.relaunch = [arguments = RelaunchArguments(startOptions)] { Relaunch(arguments); };
    SServerSettings server = LoadServerSettings(store);
    if (options.server)
        server.server = options.server->trimmed();
    if (options.station)
        server.station = options.station->trimmed();
    dlgOptions.server = server;
    if (options.mqtt || options.webhook || options.http) {
        SIntegrationSettings integration = LoadIntegrationSettings(store);
        if (options.mqtt)
            integration.mqtt = options.mqtt->trimmed();
        if (options.webhook)
            integration.webhook = options.webhook->trimmed();
        if (options.http)
            integration.httpListen = options.http->trimmed();
        dlgOptions.integration = integration;
    }
    // SIGINT, SIGTERM and SIGHUP close the window through its close sequence.
    g_endRequested = false;
    installSignalHandlers();
    CTarelogDlg dlg(store, dlgOptions);
    g_mainWindow = &dlg;

    // A signal while a message box of the set-up was open has ended it; the
    // window must not come (back) up after its close sequence has run.
    if (!g_endRequested) {
        dlg.show();
        if (!options.connectPort.isEmpty()) {
            // Framing and flow control not given keep what the connect panel stored.
            SPortSettings line = dlg.lineSettings();
            line.baud = options.baud;
            if (!options.framing.isEmpty())
                ParseFraming(options.framing, line); // checked on the command line
            if (!options.flow.isEmpty())
                ParseFlowControl(options.flow, line);
            QString error;
            bool badArgument = false;
            if (!dlg.ConnectTo(options.connectPort, line, &error, &badArgument)) {
                std::fprintf(stderr, "tarelog: cannot open %s: %s\n", qPrintable(options.connectPort),
                             qPrintable(error));
                if (badArgument)
                    QMessageBox::warning(&dlg, QCoreApplication::applicationName(), error);
            }
        }
    }
    if (!g_endRequested)
        dlg.exec();
    if (demoScale.state() != QProcess::NotRunning) {
        demoScale.terminate();
        demoScale.waitForFinished(3000);
    }
    return 0;
}
