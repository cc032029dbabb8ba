// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window costs while connected to a silent scale: the process CPU
// time (every thread) and the context switches over a quiet spell.
//   bench_idle [SECONDS] [probe|waiting]
// With "probe" the advert probe runs against a port on 127.0.0.1 that nothing
// answers, so that it keeps trying every few seconds for the whole spell. With
// "waiting" the scale's device goes away once connected (its link removed): the
// port waits for it, looking for the link twice a second.
// Runs offscreen in a temporary working directory with a settings file of its own.

#include "BenchUtil.h"

#include "app/TarelogDlg.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

using namespace bench;

int main(int argc, char* argv[])
{
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const bool probe = argc > 2 && std::strcmp(argv[2], "probe") == 0;
    const bool waiting = argc > 2 && std::strcmp(argv[2], "waiting") == 0;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    QDir::setCurrent(dir.path());
    CSettingsStore store(dir.filePath(QStringLiteral("Tarelog.ini")));
    // Port 9 (discard) on the loopback: refused at once, so every attempt fails and the
    // probe goes on for the whole spell.
    store.WriteProfileString(Keys::kSection, Keys::kAdvertUrl,
                             QStringLiteral("http://127.0.0.1:9/AD/AD1.htm"));

    int master = -1, slave = -1;
    char name[256] = {};
    if (!openRawPty(master, slave, name))
        return 1;

    CTarelogDlg::SOptions options;
    options.startAdvertProbe = probe;
    CTarelogDlg dlg(store, options);
    dlg.show();
    QString error;
    const QString link = dir.filePath(QStringLiteral("scale"));
    if (waiting && !QFile::link(QString::fromLocal8Bit(name), link))
        return 1;
    if (!dlg.ConnectTo(waiting ? link : QString::fromLocal8Bit(name), 9600, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", name, qPrintable(error));
        return 1;
    }
    if (waiting) {
        // The cable is pulled.
        ::close(master);
        ::close(slave);
        master = slave = -1;
        QFile::remove(link);
    }

    // One second to settle (the open, the tip, the first paint), then the quiet spell.
    rusage start{};
    Clock::time_point wall0;
    EComState state = EComState::Closed; // at the end of the spell (quitting closes the window)
    QTimer::singleShot(1000, &app, [&] {
        getrusage(RUSAGE_SELF, &start);
        wall0 = Clock::now();
        QTimer::singleShot(idleSeconds * 1000, &app, [&] {
            state = dlg.port().State();
            QCoreApplication::quit();
        });
    });
    app.exec();
    rusage end{};
    getrusage(RUSAGE_SELF, &end);
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    dlg.port().Close();
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    if (waiting && state != EComState::Waiting) {
        std::fprintf(stderr, "the port was not waiting for its device (state %d)\n", int(state));
        return 1;
    }

    const double cpu = seconds(end) - seconds(start);
    const long switches = (end.ru_nvcsw - start.ru_nvcsw) + (end.ru_nivcsw - start.ru_nivcsw);
    std::printf("load average %.2f\n", loadAverage());
    std::printf("idle, %s, advert probe %s: %.1f ms CPU over %.1f s (%.4f %% of one core), "
                "%ld context switches (%.1f/s)\n",
                waiting ? "waiting for the device" : "connected", probe ? "on (127.0.0.1:9, refused)" : "off",
                cpu * 1e3, wall, 100.0 * cpu / wall, switches, double(switches) / wall);
    const char* prefix = probe ? "idle_probe" : waiting ? "idle_waiting" : "idle";
    figure((QByteArray(prefix) + "_cpu_ms_per_s").constData(), cpu * 1e3 / wall);
    figure((QByteArray(prefix) + "_switches_per_s").constData(), double(switches) / wall);
    return 0;
}
