// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a forwarder until it is killed: the server tests kill it in the middle of
// a backlog. Arguments: FILE CONNINFO STATION BATCH-ROWS [KILL-AT]. With KILL-AT
// it kills itself the moment the server has committed the batch that holds that
// local ID, before the forwarder does anything else.
#include "store/ServerForwarder.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/prctl.h>

int main(int argc, char* argv[])
{
    // It goes with the test, however the test ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 && args.size() != 6)
        return 2;
    CServerForwarder::SOptions options;
    options.databaseFile = args.at(1);
    options.server = args.at(2);
    options.station = args.at(3);
    options.batchRows = args.at(4).toInt();
    CServerForwarder forwarder;
    if (args.size() == 6) {
        const qint64 killAt = args.at(5).toLongLong();
        QObject::connect(
            &forwarder, &CServerForwarder::forwarded, &forwarder,
            [killAt](qint64 lastId) {
                if (lastId >= killAt)
                    ::raise(SIGKILL);
            },
            Qt::DirectConnection);
    }
    forwarder.start(options);
    return app.exec();
}
