#include "app/TarelogApp.h"

#include "app/TarelogDlg.h"
#include "settings/Language.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSocketNotifier>
#include <QTranslator>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QIcon icon(const char* name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

QIcon CTarelogApp::AppIcon()
{
    return icon("app");
}

const QList<QIcon>& CTarelogApp::ImageList()
{
    // Twelve icons, in the order the toolbars index them: 3 delete, 4 export,
    // 8 refresh, 11 exit.
    static const QList<QIcon> list{icon("app"),     icon("connect"), icon("settings"), icon("delete"),
                                   icon("export"),  icon("records"), icon("language"), icon("search"),
                                   icon("refresh"), icon("scale"),   icon("about"),    icon("exit")};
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

void CTarelogApp::Relaunch()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QDir::currentPath());
}

int CTarelogApp::InitInstance(const SStartOptions& options)
{
    CSettingsStore store;
    const int language = InstallLanguage(store);

    CTarelogDlg::SOptions dlgOptions;
    dlgOptions.language = language;
    dlgOptions.scaleCodePage =
        ScaleCodePage(store.GetProfileInt(Keys::kSection, Keys::kScaleCodePage, 0), QLocale::system());
    dlgOptions.relaunch = &CTarelogApp::Relaunch;
    CTarelogDlg dlg(store, dlgOptions);

    // SIGINT and SIGTERM close the window through its close sequence.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &dlg);
        QObject::connect(notifier, &QSocketNotifier::activated, &dlg, [&dlg] {
            char c;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
            dlg.close();
        });
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }

    dlg.show();
    if (!options.connectPort.isEmpty()) {
        QString error;
        if (!dlg.ConnectTo(options.connectPort, options.baud, &error) && !error.isEmpty())
            QMessageBox::warning(&dlg, QCoreApplication::applicationName(), error);
    }
    dlg.exec();
    return 0;
}
