// tarelog-sim: a virtual scale on a pseudo-terminal.
#include "tools/ScaleSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("ScaleSimulator", text);
}

int fail(const QString& message, int exitCode)
{
    std::fprintf(stderr, "tarelog-sim: %s\n", qPrintable(message));
    return exitCode;
}

timespec monotonicNow()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec addNanos(timespec t, long long nanos)
{
    nanos += t.tv_nsec;
    t.tv_sec += static_cast<time_t>(nanos / 1000000000LL);
    t.tv_nsec = static_cast<long>(nanos % 1000000000LL);
    return t;
}

long long nanosBetween(const timespec& from, const timespec& to)
{
    return (to.tv_sec - from.tv_sec) * 1000000000LL + (to.tv_nsec - from.tv_nsec);
}

// Sleeps until an instant of CLOCK_MONOTONIC. False when a stop signal came first.
bool sleepUntil(const timespec& when)
{
    while (!g_stop) {
        const int r = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr);
        if (r == 0)
            return !g_stop;
        if (r != EINTR)
            return false;
    }
    return false;
}

// The pseudo-terminal: the master is the scale's end of the cable. We keep a
// descriptor of the slave as well, so the line's raw settings stay put and we can
// see whether the listener has taken everything.
struct SLine
{
    int master = -1;
    int slave = -1;
    QString slavePath;

    bool open()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        char name[128] = {};
        if (ptsname_r(master, name, sizeof name) != 0)
            return false;
        slavePath = QString::fromLocal8Bit(name);
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0)
            return false;
        for (int fd : {master, slave}) {
            termios t{};
            if (tcgetattr(fd, &t) == 0) {
                cfmakeraw(&t);
                tcsetattr(fd, TCSANOW, &t);
            }
        }
        // A scale does not wait for its listener: what the line cannot take is lost.
        return fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) == 0;
    }
    ~SLine()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    int unread() const
    {
        int queued = 0;
        return ioctl(slave, FIONREAD, &queued) == 0 ? queued : 0;
    }
};

// Writes bytes at the pace of the line: one byte per ten bit times (start bit,
// eight data bits, stop bit). Returns what the line took.
QByteArray sendPaced(int fd, const QByteArray& bytes, int baud)
{
    QByteArray sent;
    const long long byteNanos = 10LL * 1000000000LL / baud;
    const timespec start = monotonicNow();
    qsizetype next = 0;
    while (next < bytes.size() && !g_stop) {
        const long long elapsed = nanosBetween(start, monotonicNow());
        const qsizetype due = std::min<qsizetype>(bytes.size(), elapsed / byteNanos + 1);
        if (due > next) {
            const ssize_t n = ::write(fd, bytes.constData() + next, static_cast<size_t>(due - next));
            if (n > 0)
                sent.append(bytes.constData() + next, n);
            else if (n < 0 && errno == EINTR)
                continue;
            next = due; // bytes the line would not take are gone, as on a real cable
        }
        if (next < bytes.size()) {
            // Wake for the next byte, but no more often than once a millisecond.
            const long long wait = std::max(next * byteNanos, elapsed + 1000000LL);
            if (!sleepUntil(addNanos(start, wait)))
                break;
        }
    }
    return sent;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarelog-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("A virtual scale for trying Tarelog without one. It opens a pseudo-terminal, prints the "
           "device path of its end on standard output, and prints one weighing every interval, "
           "paced at the baud rate, until it is stopped (Ctrl+C) or has printed --count weighings. "
           "Open that path (or the --link path) in Tarelog at any baud rate.\n"
           "Formats: ticket (multi-line ticket after a header line: Date, Time, G, T, N), "
           "ticket-cn (the same with Chinese labels in code page 936), net (one line \"NET 12.50 kg\"), "
           "st (one line \"ST,GS,+0012.50kg\")."));
    parser.addHelpOption();
    const QCommandLineOption formatOption(QStringLiteral("format"), tr("Printout style."), tr("NAME"),
                                          QStringLiteral("ticket"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"), tr("Time between weighings."),
                                            tr("MS"), QStringLiteral("2000"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), tr("Line speed the printout is paced at."),
                                        tr("RATE"), QStringLiteral("9600"));
    const QCommandLineOption linkOption(QStringLiteral("link"), tr("Also make the device reachable at PATH."),
                                        tr("PATH"));
    const QCommandLineOption countOption(QStringLiteral("count"), tr("Stop after N weighings (0: never)."),
                                         tr("N"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        tr("Same weighings, dates and times on every run."), tr("N"));
    const QCommandLineOption logOption(QStringLiteral("log"), tr("Write every byte sent to FILE."),
                                       tr("FILE"));
    parser.addOptions(
        {formatOption, intervalOption, baudOption, linkOption, countOption, seedOption, logOption});
    parser.process(app);

    bool ok = true;
    const int interval = parser.value(intervalOption).toInt(&ok);
    if (!ok || interval < 0)
        return fail(tr("--interval wants a number of milliseconds."), 2);
    const int baud = parser.value(baudOption).toInt(&ok);
    if (!ok || baud <= 0)
        return fail(tr("--baud wants a positive rate."), 2);
    const int count = parser.value(countOption).toInt(&ok);
    if (!ok || count < 0)
        return fail(tr("--count wants a number."), 2);
    const bool seeded = parser.isSet(seedOption);
    const uint seed = parser.value(seedOption).toUInt(&ok);
    if (seeded && !ok)
        return fail(tr("--seed wants a number."), 2);
    CScaleSimulator scale(parser.value(formatOption), seeded, seed);
    if (!scale.IsValid())
        return fail(
            tr("Unknown format; one of: %1.").arg(CScaleSimulator::Formats().join(QStringLiteral(", "))), 2);

    QFile log;
    if (parser.isSet(logOption)) {
        log.setFileName(parser.value(logOption));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(tr("Cannot write %1.").arg(log.fileName()), 1);
    }

    SLine line;
    if (!line.open())
        return fail(tr("Cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno))),
                    1);

    const QString linkPath = parser.value(linkOption);
    if (!linkPath.isEmpty()) {
        // Replace a stale link from an earlier run, never anything else.
        if (QFileInfo(linkPath).isSymLink())
            QFile::remove(linkPath);
        if (::symlink(QFile::encodeName(line.slavePath).constData(),
                      QFile::encodeName(linkPath).constData()) != 0)
            return fail(
                tr("Cannot make the link %1: %2").arg(linkPath, QString::fromLocal8Bit(std::strerror(errno))),
                1);
    }

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", qPrintable(line.slavePath));
    std::fflush(stdout);

    // The first weighing comes one interval after start, time enough to connect.
    timespec nextBurst = addNanos(monotonicNow(), interval * 1000000LL);
    for (int k = 0; (count == 0 || k < count) && sleepUntil(nextBurst); ++k) {
        const QByteArray sent = sendPaced(line.master, scale.NextBurst(), baud);
        if (log.isOpen()) {
            log.write(sent);
            log.flush();
        }
        nextBurst = addNanos(nextBurst, interval * 1000000LL);
        const timespec now = monotonicNow();
        if (nanosBetween(nextBurst, now) > 0)
            nextBurst = now; // a slow line: the next weighing follows at once
        if (count > 0 && k + 1 == count) {
            // Closing the master hangs the line up and discards what is unread:
            // give the listener up to two seconds to take the last weighing.
            const timespec giveUp = addNanos(now, 2000000000LL);
            while (line.unread() > 0 && nanosBetween(monotonicNow(), giveUp) > 0 &&
                   sleepUntil(addNanos(monotonicNow(), 20000000LL))) {
            }
            sleepUntil(addNanos(monotonicNow(), 200000000LL));
        }
    }

    if (!linkPath.isEmpty() &&
        QFileInfo(linkPath).symLinkTarget() == QFileInfo(line.slavePath).absoluteFilePath())
        QFile::remove(linkPath);
    return 0;
}
