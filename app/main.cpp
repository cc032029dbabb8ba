// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DecodeCommand.h"
#include "app/ExportCommandLine.h"
#include "app/IntegrityCommandLine.h"
#include "app/ProductCommand.h"
#include "app/ReportCommand.h"
#include "app/TarelogApp.h"
#include "outbox/LocalWebServer.h"
#include "outbox/MqttWay.h"
#include "outbox/WebhookWay.h"
#include "serial/PortSettings.h"
#include "settings/ServerSettings.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/PgConnection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

const char* const kUsage =
    "usage:\n"
    "  tarelog [--connect PORT] [--baud RATE] [--framing 8N1|7E1|7O1|8N2|...] [--flow none|rtscts|xonxoff]\n"
    "                                           run the program; PORT is COMn or a device path,\n"
    "                                           opened at start at RATE (default 9600) with the\n"
    "                                           framing and flow control given (default: as stored)\n"
    "  tarelog --demo [--request-only|--stream] run it with a virtual scale, in a demo folder of its own;\n"
    "                                           with --request-only the scale prints only when asked\n"
    "                                           (Weigh button, F9, or the interval in the connect panel),\n"
    "                                           with --stream it sends its weight ten times a second\n"
    "  tarelog ... [--capture printout|stable]  how readings are taken (stored): each printout, or one\n"
    "                                           per stable load of a scale that streams its weight\n"
    "  tarelog ... [--product NAME]              check each reading against this product (stored; an\n"
    "                                           empty NAME chooses none); with --demo a demo product\n"
    "                                           of that name is made when there is none\n"
    "  tarelog ... [--server CONNINFO] [--station NAME]\n"
    "                                           send the readings on to a PostgreSQL server (a libpq\n"
    "                                           connection string or postgresql:// URL, no password)\n"
    "                                           under this station's name, for this run\n"
    "  tarelog ... [--mqtt URL] [--webhook URL] [--http [ADDR:]PORT]\n"
    "                                           for this run, send the readings to an MQTT broker\n"
    "                                           (mqtt://[user@]host[:port], mqtts://...; the password from\n"
    "                                           TARELOG_MQTT_PASSWORD or MqttPasswordFile), POST them to a\n"
    "                                           webhook, and serve the local web page and API\n"
    "  tarelog decode [--skip N] [--types DIGITS] [--codepage CP] [--chunk N] FILE...\n"
    "                                           show how captured printouts decode\n"
    "  tarelog export --from YYYY-MM-DD --to YYYY-MM-DD [--keyword K] [--language 1033|2052|3076]\n"
    "                 OUT.xls|OUT.xlsx|OUT.csv  write the records of a date range to a workbook or CSV\n"
    "  tarelog verify [FILE]                    check that no reading of Tarelog.db (or FILE) was changed,\n"
    "                                           removed or added outside Tarelog; changes nothing\n"
    "  tarelog audit [--from YYYY-MM-DD --to YYYY-MM-DD] [--csv FILE]\n"
    "                                           print the audit trail (deletes, corrections, settings),\n"
    "                                           or write it to a CSV file\n"
    "  tarelog product add NAME --nominal QN [--unit U] [--tare T] [--slot N] [--code C]\n"
    "                      [--tne E | --t1 L1 --t2 L2] [--upper U]\n"
    "  tarelog product list [--json] | tarelog product remove NAME\n"
    "                                           the products whose packs are checked\n"
    "  tarelog report --product NAME [--lot VALUE] [--from YYYY-MM-DD --to YYYY-MM-DD] (--json | --pdf "
    "FILE)\n"
    "                                           a lot's statistics and verdict, or its report as a PDF\n"
    "  tarelog --help | --version\n";

int runCommand(int argc, char* argv[], int (*command)(const QStringList&, QTextStream&, QTextStream&))
{
    QCoreApplication app(argc, argv);
    // The name is set before the command runs, so anything the command looks up by application
    // name finds Tarelog's entries.
    QCoreApplication::setApplicationName(QStringLiteral("Tarelog"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(2) drops the program name and the subcommand word. For "tarelog verify FILE" the command
    // sees only ["FILE"]. Its return value becomes the process exit code.
    return command(app.arguments().mid(2), out, err);
}

// The report subcommand starts on its own path because the kind of application object depends on
// its arguments. A PDF needs the widget machinery to draw its charts, while JSON output needs
// none. The arguments are therefore read from argv before any application object exists.
int runReport(int argc, char* argv[])
{
    QStringList args;
    // These are the same arguments runCommand would pass, starting after the subcommand, but they
    // are collected by hand because no application object exists yet to supply arguments().
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    // The offscreen platform is forced only when none of the three variables is set. A platform or
    // display the user chose is therefore kept.
    if (ReportWantsPdf(args)) {
        // The charts are drawn by widgets' machinery; without a display they are drawn off screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        // A JSON report works without any display, so the non-GUI core application is enough.
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Tarelog"));
    // The report reads the same stored settings the window uses. The lot parameter defaults to 0
    // when it is not stored. The station name comes from the stored server settings, since the
    // command line's --server and --station are not read on this path.
    CSettingsStore store;
    CTarelogApp::InstallLanguage(store);
    SReportContext context;
    context.lotParameter = store.GetProfileInt(Keys::kSection, Keys::kLotParameter, 0);
    context.station = LoadServerSettings(store).stationName();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The command's result is the exit code, just as on the runCommand path.
    return RunReportCommand(args, context, out, err);
}

} // namespace

// A subcommand is recognised only as the very first argument and only by an exact match. Anything
// else is read as options for the windowed program. Usage errors exit with 2, and --help and
// --version exit with 0.
int main(int argc, char* argv[])
{
    if (argc >= 2 && qstrcmp(argv[1], "decode") == 0)
        return runCommand(argc, argv, &RunDecodeCommand);
    if (argc >= 2 && qstrcmp(argv[1], "export") == 0)
        return runCommand(argc, argv, &RunExportCommand);
    if (argc >= 2 && qstrcmp(argv[1], "verify") == 0)
        return runCommand(argc, argv, &RunVerifyCommand);
    if (argc >= 2 && qstrcmp(argv[1], "audit") == 0)
        return runCommand(argc, argv, &RunAuditCommand);
    if (argc >= 2 && qstrcmp(argv[1], "product") == 0)
        return runCommand(argc, argv, &RunProductCommand);
    if (argc >= 2 && qstrcmp(argv[1], "report") == 0)
        return runReport(argc, argv);

    CTarelogApp::SStartOptions options;
    // Each flag that takes a value checks i + 1 < argc. If such a flag comes last with no value,
    // it fails that check and falls through to the unknown-argument error below. A flag given
    // twice keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("tarelog %s\n", TARELOG_VERSION);
            return 0;
        }
        if (a == "--demo") {
            options.demo = true;
            continue;
        }
        if (a == "--request-only") {
            options.requestOnly = true;
            continue;
        }
        if (a == "--stream") {
            options.stream = true;
            continue;
        }
        // "printout" maps to mode 0 and "stable" to mode 1. Any other word stops the program
        // before the window opens.
        if (a == "--capture" && i + 1 < argc) {
            const QByteArray value(argv[++i]);
            if (value == "printout") {
                options.captureMode = 0;
            } else if (value == "stable") {
                options.captureMode = 1;
            } else {
                std::fprintf(stderr, "tarelog: --capture wants printout or stable, not \"%s\"\n",
                             value.constData());
                return 2;
            }
            continue;
        }
        // Each value is checked by the parser of the way it configures, and the parsed results are
        // thrown away. The options keep the raw text, so a URL or listen address is checked here
        // and again where it is used. A value the parser rejects exits with 2 and the parser's
        // reason.
        if ((a == "--mqtt" || a == "--webhook" || a == "--http") && i + 1 < argc) {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            QString error;
            bool ok = true;
            if (a == "--mqtt") {
                CMqttWay::SOptions mqtt;
                ok = CMqttWay::ParseUrl(value, &mqtt, &error);
                options.mqtt = value;
            } else if (a == "--webhook") {
                ok = CWebhookWay::CheckUrl(value, &error);
                options.webhook = value;
            } else {
                QHostAddress address;
                quint16 port = 0;
                ok = CLocalWebServer::ParseListen(value, &address, &port, &error);
                options.http = value;
            }
            if (!ok) {
                std::fprintf(stderr, "tarelog: %s: %s\n", a.constData(), qPrintable(error));
                return 2;
            }
            continue;
        }
        // Trimming means a blank NAME, such as " ", counts as empty and chooses no product.
        if (a == "--product" && i + 1 < argc) {
            options.product = QString::fromLocal8Bit(argv[++i]).trimmed();
            continue;
        }
        // The station name is taken as given. The server value is checked first, because its
        // connection string must not carry a password.
        if ((a == "--server" || a == "--station") && i + 1 < argc) {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (a == "--station") {
                options.station = value;
                continue;
            }
            // A password on the command line would show in every process list.
            if (const QString problem = PgConnInfoProblem(value);
                !value.trimmed().isEmpty() && !problem.isEmpty()) {
                std::fprintf(stderr, "tarelog: --server cannot be used: %s\n", qPrintable(problem));
                return 2;
            }
            options.server = value;
            continue;
        }
        if ((a == "--connect" || a == "--baud" || a == "--framing" || a == "--flow") && i + 1 < argc) {
            const QByteArray value(argv[++i]);
            // This is a scratch object: the parsers fill it only to prove that the text is valid,
            // and the options keep the text itself.
            SPortSettings check;
            if (a == "--connect") {
                // The port name is not checked here; whether it can be opened is found out later,
                // when the window starts.
                options.connectPort = QString::fromLocal8Bit(value);
            } else if (a == "--framing") {
                options.framing = QString::fromLocal8Bit(value);
                if (!ParseFraming(options.framing, check)) {
                    std::fprintf(stderr,
                                 "tarelog: --framing wants data bits (7 or 8), parity (N, E or O) and stop "
                                 "bits (1 or 2), such as 8N1 or 7E1, not \"%s\"\n",
                                 value.constData());
                    return 2;
                }
            } else if (a == "--flow") {
                options.flow = QString::fromLocal8Bit(value);
                if (!ParseFlowControl(options.flow, check)) {
                    std::fprintf(stderr, "tarelog: --flow wants none, rtscts or xonxoff, not \"%s\"\n",
                                 value.constData());
                    return 2;
                }
            } else {
                bool ok = false;
                // Only a positive integer is required here. For example, "9600" passes, while "0"
                // or "96k" exits with 2. Whether the rate is one the port accepts is not checked
                // at this point.
                options.baud = value.toInt(&ok);
                if (!ok || options.baud <= 0) {
                    std::fprintf(stderr, "tarelog: --baud wants a rate such as 9600, not \"%s\"\n",
                                 value.constData());
                    return 2;
                }
            }
            continue;
        }
        // The whole usage text follows the message on stderr, and nothing after this argument is
        // read.
        std::fprintf(stderr, "tarelog: unknown argument \"%s\"\n%s", argv[i], kUsage);
        return 2;
    }
    // Combinations are checked after the loop because flags may come in any order. For example,
    // "--stream --demo" passes, but "--demo --stream --request-only" is refused.
    if (options.stream && (!options.demo || options.requestOnly)) {
        std::fprintf(stderr, "tarelog: --stream goes with --demo (and not with --request-only); for a real "
                             "scale choose --capture stable\n");
        return 2;
    }
    // The request-only switch shapes only the virtual scale, so on its own it is refused rather
    // than ignored.
    if (options.requestOnly && !options.demo) {
        std::fprintf(stderr, "tarelog: --request-only goes with --demo; for a real scale choose the "
                             "request in the connect panel\n");
        return 2;
    }

    // The GUI application is created only after every argument has passed. Because of this,
    // --help, --version and argument errors never need a display.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarelog"));
    QApplication::setApplicationVersion(QStringLiteral(TARELOG_VERSION));
    // Qt derives the default QSettings and standard-path locations from the organization and
    // application names.
    QApplication::setOrganizationName(QStringLiteral("Tarelog"));
    // Everything parsed above reaches the program only through options, and the value InitInstance
    // returns is the exit code.
    return CTarelogApp::InitInstance(options);
}
