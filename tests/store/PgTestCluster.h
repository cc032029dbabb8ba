// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

// A throw-away PostgreSQL cluster for tests and benchmarks: made by initdb in a
// temporary folder, listening only on a Unix socket in that folder, stopped and
// removed at the end. Run as root (as CI runs), the server runs as the postgres
// system user. Debian's binaries live in /usr/lib/postgresql/<version>/bin.
//
// The database's locale folds every letter in lower() and ILIKE, so a search that
// should fold ASCII letters only shows the difference here.
class CPgTestCluster
{
public:
    explicit CPgTestCluster(bool durable = false)
        : m_durable(durable)
    {
    }
    ~CPgTestCluster() { stop(); }
    CPgTestCluster(const CPgTestCluster&) = delete;
    CPgTestCluster& operator=(const CPgTestCluster&) = delete;

    // initdb and the first start; false with the reason in error.
    bool start(QString* error)
    {
        m_bin = binDir();
        if (m_bin.isEmpty())
            return fail(error, QStringLiteral("no /usr/lib/postgresql/*/bin/initdb: install postgresql"));
        if (!m_dir.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw)
                return fail(error, QStringLiteral("running as root without a postgres user"));
            if (::chown(QFile::encodeName(m_dir.path()).constData(), pw->pw_uid, pw->pw_gid) != 0)
                return fail(error, QStringLiteral("cannot give the folder to postgres"));
            m_asPostgres = true;
        }
        watchThisProcess();
        QString output;
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QStringLiteral("postgres"),
                  QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                 &output))
            return fail(error, QStringLiteral("initdb failed: ") + output);
        m_initialised = true;
        if (!startServer(&output))
            return fail(error, QStringLiteral("pg_ctl start failed: ") + output);
        return true;
    }

    bool startServer(QString* output = nullptr)
    {
        QString options = QStringLiteral("-k '%1' -c listen_addresses='' -p %2 -c max_connections=60")
                              .arg(m_dir.path())
                              .arg(kPort);
        if (!m_durable)
            options += QStringLiteral(" -c fsync=off -c full_page_writes=off -c synchronous_commit=off");
        m_running = run(QStringLiteral("pg_ctl"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir.filePath("server.log"),
                         QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                         QStringLiteral("-o"), options, QStringLiteral("start")},
                        output);
        return m_running;
    }
    // Stops the server the way an administrator does (fast: connections are ended).
    bool stopServer(QString* output = nullptr)
    {
        if (!m_running)
            return true;
        const bool ok = run(QStringLiteral("pg_ctl"),
                            {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("fast"),
                             QStringLiteral("-w"), QStringLiteral("stop")},
                            output);
        m_running = !ok;
        return ok;
    }
    void stop()
    {
        if (m_initialised)
            stopServer();
        m_initialised = false;
    }

    bool isRunning() const { return m_running; }
    QString socketDir() const { return m_dir.path(); }
    QString conninfo(const QString& database = QStringLiteral("postgres"),
                     const QString& user = QStringLiteral("postgres")) const
    {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
            .arg(m_dir.path())
            .arg(kPort)
            .arg(database, user);
    }
    QString psqlPath() const { return m_bin + QStringLiteral("/psql"); }

    // Runs SQL through psql, a reader independent of the program; the output
    // unaligned, tuples only, fields separated by '|'. Empty on failure, with ok false.
    QString psql(const QString& sql, bool* ok = nullptr,
                 const QString& database = QStringLiteral("postgres")) const
    {
        QProcess p;
        p.start(psqlPath(), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                             QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                             QStringLiteral("-d"), conninfo(database), QStringLiteral("-c"), sql});
        const bool done =
            p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok)
            *ok = done;
        if (!done)
            qWarning("psql: %s", p.readAllStandardError().constData());
        return done ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
    }

private:
    static constexpr int kPort = 5432;

    static QString binDir()
    {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        QString best;
        int bestVersion = -1;
        for (const QString& v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const int version = v.toInt();
            if (version > bestVersion && QFile::exists(root.filePath(v + QStringLiteral("/bin/initdb")))) {
                best = root.filePath(v + QStringLiteral("/bin"));
                bestVersion = version;
            }
        }
        return best;
    }
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    // A test that aborts (a timeout, a crash) runs no destructor: a small shell
    // waits for this process to end, then stops the server and removes its folder,
    // so no server outlives its test. After a normal end it finds nothing to do.
    void watchThisProcess() const
    {
        QStringList command{
            QStringLiteral("-c"),
            QStringLiteral("pid=$1; dir=$2; shift 2; while kill -0 \"$pid\" 2>/dev/null; do sleep 1; "
                           "done; \"$@\" >/dev/null 2>&1; rm -rf \"$dir\""),
            QStringLiteral("pg-watch"), QString::number(::getpid()), m_dir.path()};
        if (m_asPostgres)
            command << runuserPath() << QStringLiteral("-u") << QStringLiteral("postgres")
                    << QStringLiteral("--");
        command << m_bin + QStringLiteral("/pg_ctl") << QStringLiteral("-D") << dataDir()
                << QStringLiteral("-m") << QStringLiteral("immediate") << QStringLiteral("stop");
        QProcess::startDetached(QStringLiteral("/bin/sh"), command);
    }
    static QString runuserPath()
    {
        return QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }

    bool run(const QString& tool, const QStringList& arguments, QString* output) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir.path());
        const QString program = m_bin + QLatin1Char('/') + tool;
        if (m_asPostgres)
            p.start(runuserPath(), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                               QStringLiteral("--"), program} +
                                       arguments);
        else
            p.start(program, arguments);
        const bool ok =
            p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }
    static bool fail(QString* error, const QString& text)
    {
        if (error)
            *error = text;
        return false;
    }

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_durable = false;
    bool m_asPostgres = false;
    bool m_initialised = false;
    bool m_running = false;
};
