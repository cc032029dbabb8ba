// SPDX-License-Identifier: GPL-3.0-or-later
// tarelog-sim: a virtual scale on a pseudo-terminal.
#include "serial/RequestCommand.h"
#include "tools/ScaleSimulator.h"
#include "tools/WeightStream.h"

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
#include <poll.h>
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

// The pseudo-terminal: the master is the scale's end of the cable. The slave
// (the device a listener opens) is opened once to make it raw and closed again:
// a scale's device is held by its listener alone, and Tarelog refuses a device
// that another program holds open.
struct SLine
{
    int master = -1;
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
        const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0)
            return false;
        for (int fd : {master, slave}) {
            termios t{};
            if (tcgetattr(fd, &t) == 0) {
                cfmakeraw(&t);
                tcsetattr(fd, TCSANOW, &t);
            }
        }
        ::close(slave); // the settings stay with the pseudo-terminal
        // A scale does not wait for its listener: what the line cannot take is lost.
        return fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) == 0;
    }
    ~SLine()
    {
        if (master >= 0)
            ::close(master);
    }
    // Whether a listener has the device open: the master hangs up while nobody does.
    bool listened() const
    {
        pollfd p{master, POLLIN, 0};
        return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
    }
    // What the listener sent: with XON/XOFF, DC3 stops the scale and DC1 lets it
    // go on; everything else collects in heard, where a request is looked for.
    void readListener(bool xonXoff, bool& stopped)
    {
        char c[64];
        ssize_t n;
        while ((n = ::read(master, c, sizeof c)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (xonXoff && c[i] == 0x13)
                    stopped = true;
                else if (xonXoff && c[i] == 0x11)
                    stopped = false;
                else
                    heard += c[i];
            }
        }
        // Only the end can hold the start of a request.
        if (heard.size() > 1024)
            heard.remove(0, heard.size() - 1024);
    }
    // Whether the listener has sent the request since the last time: it is
    // taken from heard, with everything before it.
    bool takeRequest(const QByteArray& request)
    {
        const qsizetype at = heard.indexOf(request);
        if (at < 0)
            return false;
        heard.remove(0, at + request.size());
        return true;
    }
    QByteArray heard;
};

// Writes bytes at the pace of the line: one byte per character time (start
// bit, data bits, parity bit, stop bits). With XON/XOFF it holds back while the
// listener has said stop. Returns what the line took.
QByteArray sendPaced(SLine& line, const QByteArray& bytes, const SPortSettings& settings)
{
    const int fd = line.master;
    QByteArray sent;
    const long long byteNanos = BitsPerCharacter(settings) * 1000000000LL / settings.baud;
    const timespec start = monotonicNow();
    long long paused = 0; // time held back by XOFF: the pace goes on from where it stopped
    qsizetype next = 0;
    bool stopped = false;
    while (next < bytes.size() && !g_stop) {
        if (settings.flow == EFlowControl::XonXoff) {
            line.readListener(true, stopped);
            if (stopped) {
                const timespec holdFrom = monotonicNow();
                if (!sleepUntil(addNanos(holdFrom, 1000000LL)))
                    break;
                paused += nanosBetween(holdFrom, monotonicNow());
                continue;
            }
        }
        const long long elapsed = nanosBetween(start, monotonicNow()) - paused;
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
            if (!sleepUntil(addNanos(start, wait + paused)))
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
    QCoreApplication::setApplicationVersion(QStringLiteral(TARELOG_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("A virtual scale for trying Tarelog without one. It opens a pseudo-terminal, prints the "
           "device path of its end on standard output, and prints one weighing every interval, "
           "paced at the baud rate, until it is stopped (Ctrl+C) or has printed --count weighings. "
           "Open that path (or the --link path) in Tarelog at any baud rate, with the framing given "
           "here.\n"
           "Formats: ticket (multi-line ticket after a header line: Date, Time, G, T, N), "
           "ticket-cn (the same with Chinese labels in code page 936), net (one line \"NET 12.50 kg\"), "
           "st (one line \"ST,GS,+0012.50kg\").\n"
           "With --answer it also prints a weighing each time it receives that command, as a scale "
           "asked for its weight does; with --interval 0 as well, only then.\n"
           "With --stream it is a scale that sends its weight RATE times a second instead, one line a "
           "sample, while loads are put on (in motion), settle, stay and are taken off; --count "
           "then counts loads."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption formatOption(QStringLiteral("format"), tr("Printout style."), tr("NAME"),
                                          QStringLiteral("ticket"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"),
                                            tr("Time between weighings (0 with --answer: only when asked)."),
                                            tr("MS"), QStringLiteral("2000"));
    const QCommandLineOption answerOption(
        QStringLiteral("answer"),
        tr("Print a weighing whenever this command arrives, such as SI\\r\\n (escapes as in Tarelog's "
           "request setting: \\r \\n \\t \\e \\xHH)."),
        tr("CMD"));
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
    const QCommandLineOption framingOption(
        QStringLiteral("framing"),
        tr("Data bits, parity and stop bits of the line, such as 8N1 or 7E1. With 7 data bits "
           "the eighth bit of every byte carries the parity, as a receiver set to 8N1 would see it."),
        tr("FRAMING"), QStringLiteral("8N1"));
    const QCommandLineOption flowOption(QStringLiteral("flow"),
                                        tr("Flow control: none, rtscts or xonxoff. With xonxoff the "
                                           "scale stops while the listener has sent XOFF; a "
                                           "pseudo-terminal has no RTS/CTS lines."),
                                        tr("FLOW"), QStringLiteral("none"));
    const QCommandLineOption streamOption(
        QStringLiteral("stream"), tr("Send the weight RATE times a second, one line a sample."), tr("RATE"));
    const QCommandLineOption streamFormatOption(
        QStringLiteral("stream-format"),
        tr("The stream's lines: marker (\"ST,GS,+0012.34kg\" when stable, \"US,GS,...\" in motion) or "
           "plain (\"   12.34 kg\")."),
        tr("STYLE"), QStringLiteral("marker"));
    const QCommandLineOption fillOption(
        QStringLiteral("fill"),
        tr("A packing line: every net near KG (a little above on average, now and then short), no tare."),
        tr("KG"));
    const QCommandLineOption waitOption(
        QStringLiteral("wait-listener"),
        tr("Count the first interval from when a listener opens the device, not from the start (a "
           "real scale does not wait; a script that starts both at once may want it to)."));
    parser.addOptions({formatOption, intervalOption, baudOption, linkOption, countOption, seedOption,
                       logOption, framingOption, flowOption, answerOption, streamOption, streamFormatOption,
                       fillOption, waitOption});
    parser.process(app);

    bool ok = true;
    const int interval = parser.value(intervalOption).toInt(&ok);
    if (!ok || interval < 0)
        return fail(tr("--interval wants a number of milliseconds."), 2);
    QByteArray answerTo;
    if (parser.isSet(answerOption)) {
        const SRequestCommand request = DecodeRequestCommand(parser.value(answerOption));
        if (!request.ok())
            return fail(tr("--answer: %1").arg(request.error), 2);
        if (request.bytes.isEmpty())
            return fail(tr("--answer wants a command, such as SI\\r\\n."), 2);
        answerTo = request.bytes;
    }
    int streamRate = 0;
    if (parser.isSet(streamOption)) {
        streamRate = parser.value(streamOption).toInt(&ok);
        if (!ok || streamRate < 1 || streamRate > 200)
            return fail(tr("--stream wants samples a second, 1 to 200."), 2);
        if (!answerTo.isEmpty())
            return fail(tr("--stream and --answer do not go together."), 2);
    }
    const QString streamStyle = parser.value(streamFormatOption);
    if (streamStyle != QLatin1String("marker") && streamStyle != QLatin1String("plain"))
        return fail(tr("--stream-format wants marker or plain."), 2);
    if (interval == 0 && answerTo.isEmpty() && streamRate == 0)
        return fail(tr("--interval 0 wants --answer: a scale that never prints by itself is asked."), 2);
    SPortSettings settings;
    settings.baud = parser.value(baudOption).toInt(&ok);
    if (!ok || settings.baud <= 0)
        return fail(tr("--baud wants a positive rate."), 2);
    if (!ParseFraming(parser.value(framingOption), settings))
        return fail(tr("--framing wants data bits (7 or 8), parity (N, E or O) and stop bits (1 or 2), "
                       "such as 8N1 or 7E1."),
                    2);
    if (!ParseFlowControl(parser.value(flowOption), settings))
        return fail(tr("--flow wants none, rtscts or xonxoff."), 2);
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
    if (parser.isSet(fillOption)) {
        const double kg = parser.value(fillOption).toDouble(&ok);
        if (!ok || kg < 0.01 || kg > 500)
            return fail(tr("--fill wants a weight in kilograms, 0.01 to 500."), 2);
        scale.SetFill(static_cast<int>(kg * 100 + 0.5));
    }
    if (settings.dataBits == 7 && !scale.IsSevenBit())
        return fail(tr("A scale with 7 data bits cannot print this format's text."), 2);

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

    if (streamRate > 0) {
        // A line a sample, each at its moment on the clock; the first after a
        // second, time enough to connect.
        CWeightStream stream(streamStyle == QLatin1String("plain") ? CWeightStream::EFormat::Plain
                                                                   : CWeightStream::EFormat::Marker,
                             streamRate, seeded ? seed : static_cast<std::uint32_t>(::time(nullptr)));
        const long long period = 1000000000LL / streamRate;
        timespec next = addNanos(monotonicNow(), 1000000000LL);
        bool stopped = false;
        while (!g_stop && (count == 0 || stream.loadsDone() < count)) {
            if (!sleepUntil(next))
                break;
            line.readListener(settings.flow == EFlowControl::XonXoff, stopped);
            const QByteArray sent =
                sendPaced(line, CScaleSimulator::OnTheWire(stream.next(), settings), settings);
            if (log.isOpen()) {
                log.write(sent);
                log.flush();
            }
            next = addNanos(next, period);
            if (nanosBetween(next, monotonicNow()) > 0)
                next = monotonicNow(); // a slow line: the next sample follows at once
        }
        if (!linkPath.isEmpty() &&
            QFileInfo(linkPath).symLinkTarget() == QFileInfo(line.slavePath).absoluteFilePath())
            QFile::remove(linkPath);
        return 0;
    }

    // The first weighing comes one interval after start, time enough to connect;
    // with --wait-listener one interval after the listener came.
    if (parser.isSet(waitOption))
        while (!g_stop && !line.listened())
            sleepUntil(addNanos(monotonicNow(), 20000000LL));
    const bool printsByItself = interval > 0;
    timespec nextBurst = addNanos(monotonicNow(), interval * 1000000LL);
    bool stopped = false; // XOFF from the listener
    for (int k = 0; (count == 0 || k < count) && !g_stop; ++k) {
        // Until the next weighing is due or, for a scale that is asked, the command arrives.
        bool due = false;
        bool quit = false;
        while (!due && !g_stop) {
            if (answerTo.isEmpty()) {
                due = sleepUntil(nextBurst);
                quit = !due;
                break;
            }
            line.readListener(settings.flow == EFlowControl::XonXoff, stopped);
            if (line.takeRequest(answerTo))
                break;
            long long waitMs = 1000;
            if (printsByItself) {
                const long long left = nanosBetween(monotonicNow(), nextBurst);
                if (left <= 0) {
                    due = true;
                    break;
                }
                waitMs = std::min(waitMs, left / 1000000LL + 1);
            }
            if (!line.listened()) {
                // Nobody listening: the master hangs up, and poll would not wait.
                sleepUntil(addNanos(monotonicNow(), std::min(waitMs, 20LL) * 1000000LL));
                continue;
            }
            pollfd p{line.master, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(waitMs));
        }
        if (g_stop || quit)
            break;
        const bool asked = !due;
        const QByteArray sent =
            sendPaced(line, CScaleSimulator::OnTheWire(scale.NextBurst(), settings), settings);
        if (log.isOpen()) {
            log.write(sent);
            log.flush();
        }
        const timespec now = monotonicNow();
        if (printsByItself && !asked) {
            nextBurst = addNanos(nextBurst, interval * 1000000LL);
            if (nanosBetween(nextBurst, now) > 0)
                nextBurst = now; // a slow line: the next weighing follows at once
        }
        if (count > 0 && k + 1 == count) {
            // Closing the master hangs the line up and discards what the listener
            // has not read yet, and from here we cannot see how much that is: give
            // a listener two seconds to take the last weighing.
            const timespec giveUp = addNanos(now, 2000000000LL);
            while (line.listened() && nanosBetween(monotonicNow(), giveUp) > 0 &&
                   sleepUntil(addNanos(monotonicNow(), 20000000LL))) {
            }
        }
    }

    if (!linkPath.isEmpty() &&
        QFileInfo(linkPath).symLinkTarget() == QFileInfo(line.slavePath).absoluteFilePath())
        QFile::remove(linkPath);
    return 0;
}
