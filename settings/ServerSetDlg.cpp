// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ServerSetDlg.h"

#include "store/PgConnection.h"
#include "store/ServerReadings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// What the test thread hands back to the window: whether this station may add readings, and the
// text shown under the button. connected stays false for every refusal, including a connection
// that works but cannot store readings.
struct STestResult
{
    bool connected = false;
    QString report;
};

// Runs on the test's thread.
STestResult tryServer(const QString& server, const std::shared_ptr<std::atomic<bool>>& stop)
{
    // The stop flag is shared with the dialog and handed to every server call here so they can
    // poll it; endTest raises it when the dialog closes or a new test starts.
    const PgStopCheck stopCheck = [stop] { return stop->load(); };
    SPgError error;
    // Reads error when called, not when made, so it reports whatever the failing call left there.
    auto notConnected = [&] {
        return STestResult{false, CServerSetDlg::tr("Not connected: %1").arg(error.message)};
    };
    PgConnection conn = PgConnect(server, &error, stopCheck);
    if (!conn)
        return notConnected();
    // Text travels as UTF-8; a database that stores it in another encoding
    // refuses every reading with a character it lacks.
    const QString encoding = conn->serverEncoding();
    // Any encoding other than exactly UTF8 ends the test here, before the table is created or
    // checked.
    if (encoding != QLatin1String("UTF8"))
        return {false,
                CServerSetDlg::tr("Connected to PostgreSQL %1, but its database stores text as %2, not "
                                  "UTF-8: readings with characters %2 lacks (Chinese text, for one) "
                                  "could not be stored there. Use a database created with ENCODING "
                                  "'UTF8'.")
                    .arg(conn->serverVersion(), encoding)};
    SServerTableAccess access;
    // CheckServerTableAccess runs only when CreateServerTable succeeded (the || short-circuits);
    // either failing leaves its reason in error.
    if (!CreateServerTable(conn.get(), &error, stopCheck) ||
        !CheckServerTableAccess(conn.get(), &access, &error, stopCheck))
        return {false,
                CServerSetDlg::tr("Connected to PostgreSQL %1, but the table SaveData cannot be used: %2")
                    .arg(conn->serverVersion(), error.message)};
    // A table that exists and can be read still fails the test when the connected user may not
    // insert; the user name comes from access.
    if (!access.insert)
        return {false, CServerSetDlg::tr("Connected to PostgreSQL %1 as %2, but the server does not let this "
                                         "station add readings to SaveData.")
                           .arg(conn->serverVersion(), access.user)};
    return {true, CServerSetDlg::tr("Connected to PostgreSQL %1 as %2 (text stored as UTF-8); this station "
                                    "may add readings.")
                      .arg(conn->serverVersion(), access.user)};
}

} // namespace

// Builds the fields from the stored settings and lays them out; a stored server string that
// PgConnInfoProblem rejects leaves the field empty and shows the reason in the state label
// instead.
CServerSetDlg::CServerSetDlg(const SServerSettings& settings, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerSetDlg"));
    setWindowTitle(tr("Server"));

    // A string with a password (written into the file by hand) is neither used nor
    // shown again; the operator enters the server anew.
    const QString problem = PgConnInfoProblem(settings.server);
    m_server = new QLineEdit(problem.isEmpty() ? settings.server : QString(), this);
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setPlaceholderText(QStringLiteral("host=db.example dbname=tarelog user=station1"));
    // Wide enough for about sixty average characters, so a typical connection string fits without
    // scrolling.
    m_server->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    m_station = new QLineEdit(settings.station, this);
    m_station->setObjectName(QStringLiteral("station"));
    // The placeholder shows the name used when the field stays empty, the same fallback as
    // stationName().
    m_station->setPlaceholderText(DefaultStationName());

    auto* hint =
        new QLabel(tr("A libpq connection string or a postgresql:// URL; empty keeps the readings in "
                      "Tarelog.db only. Every reading is stored in Tarelog.db first and sent on to the "
                      "server; while the server cannot be reached, the readings wait and go later. "
                      "The password comes from ~/.pgpass, PGPASSWORD or a service file, never from here. "
                      "Empty station: the host name."),
                   this);
    hint->setWordWrap(true);

    m_test = new QPushButton(tr("Test connection"), this);
    m_test->setObjectName(QStringLiteral("testButton"));
    // Not auto-default, so Enter while the button has focus still goes to OK rather than starting
    // a test.
    m_test->setAutoDefault(false);
    connect(m_test, &QPushButton::clicked, this, &CServerSetDlg::OnTestConnection);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("testResult"));
    m_result->setWordWrap(true);
    // Selectable, so the operator can copy the server's error text.
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("currentState"));
    m_state->setWordWrap(true);
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_state->setVisible(!problem.isEmpty());
    if (!problem.isEmpty())
        m_state->setText(tr("The stored server setting is not used: %1").arg(problem));

    // Offered only when the server refuses the name because another file holds it.
    m_takeOver = new QCheckBox(this);
    m_takeOver->setObjectName(QStringLiteral("takeOver"));
    // Hidden until setServerState reports a holder.
    m_takeOver->setVisible(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through OnOK, which may keep the dialog open; Cancel closes it directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &CServerSetDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("Server:"), m_server);
    form->addRow(tr("Station:"), m_station);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_state);
    layout->addWidget(m_takeOver);
    layout->addWidget(hint);
    layout->addWidget(m_test, 0, Qt::AlignLeft);
    layout->addWidget(m_result);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

CServerSetDlg::~CServerSetDlg()
{
    // Stops and joins a running test before the widgets go, so the thread never outlives the
    // dialog it reports to.
    endTest();
}

SServerSettings CServerSetDlg::settings() const
{
    return {m_server->text().trimmed(), m_station->text().trimmed()};
}

void CServerSetDlg::setCurrentState(const QString& text)
{
    m_state->setText(text);
    m_state->setVisible(!text.isEmpty());
    fitToContent();
}

void CServerSetDlg::setServerState(const QString& text, const SServerState& state)
{
    setCurrentState(text);
    m_holder = state.holder;
    // Recorded with the host-name fallback applied; takeOverFrom compares against it, so a name
    // edited after the offer gets no takeover.
    m_holderStation = settings().stationName();
    // Unticked on every new state, so a confirmation never carries over to another holder.
    m_takeOver->setChecked(false);
    m_takeOver->setVisible(!m_holder.isNull());
    if (!m_holder.isNull()) {
        m_takeOver->setText(
            tr("This PC replaces the one on host %1 as station \"%2\"").arg(m_holder.host, m_holderStation));
        m_takeOver->setToolTip(
            tr("The server records it; from then on it refuses the other file's readings."));
    }
    fitToContent();
}

// Null unless a holder was reported, the box is ticked and the station still resolves to the same
// name; offered for "line2" and renamed to "line3", it returns null.
QUuid CServerSetDlg::takeOverFrom() const
{
    // Only for the name it was offered for.
    if (m_holder.isNull() || !m_takeOver->isChecked() || settings().stationName() != m_holderStation)
        return {};
    return m_holder.file;
}

void CServerSetDlg::OnTestConnection()
{
    const QString server = m_server->text().trimmed();
    // An empty server needs no thread: the result is shown at once.
    if (server.isEmpty()) {
        showTestResult(false, tr("No server: the readings stay in Tarelog.db."));
        return;
    }
    // Any earlier test is stopped and joined first, so at most one test thread runs.
    endTest();
    // The button stays disabled until showTestResult enables it again.
    m_test->setEnabled(false);
    m_result->setText(tr("Testing…"));
    fitToContent();
    // A fresh flag per test; the thread holds its own shared copy, so the flag lives as long as
    // either side needs it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stopTest = stop;
    // The window stays responsive while the server is slow to answer; the result
    // comes back as an event, which Qt drops should the window be gone by then.
    m_testThread.reset(QThread::create([this, server, stop] {
        const STestResult result = tryServer(server, stop);
        // Queued to the dialog's thread, the only one allowed to touch its widgets.
        QMetaObject::invokeMethod(
            this, [this, result] { showTestResult(result.connected, result.report); }, Qt::QueuedConnection);
    }));
    m_testThread->start();
}

// Does nothing when no test has run; otherwise raises the stop flag and blocks until the thread
// returns, which lasts as long as the current server call takes to notice the flag.
void CServerSetDlg::endTest()
{
    if (!m_testThread)
        return;
    m_stopTest->store(true);
    m_testThread->wait();
    // Deletes the finished QThread, so the next test starts from null.
    m_testThread.reset();
}

// Runs on the GUI thread for a test's result and for the empty-server case alike; testFinished
// carries the same values out.
void CServerSetDlg::showTestResult(bool connected, const QString& report)
{
    m_test->setEnabled(true);
    m_result->setText(report);
    fitToContent();
    emit testFinished(connected, report);
}

void CServerSetDlg::fitToContent()
{
    // Wrapped texts take more lines as they grow (a test's result, the state):
    // the window grows with them and never cuts one.
    layout()->activate();
    // activate makes the layout take the new texts into account first; the height is then measured
    // for the current width, so a result wrapping to three lines asks for more than one that fits
    // on one.
    const int needed = layout()->totalHeightForWidth(width());
    // Raising the minimum keeps the operator from shrinking the window below it; a window already
    // taller is left as it is.
    setMinimumHeight(needed);
    if (height() < needed)
        resize(width(), needed);
}

void CServerSetDlg::showEvent(QShowEvent* e)
{
    // Fits again once shown, when the window has its real width.
    QDialog::showEvent(e);
    fitToContent();
}

void CServerSetDlg::OnOK()
{
    const QString server = m_server->text().trimmed();
    // An empty server is accepted as is, meaning readings stay in Tarelog.db; a non-empty one must
    // pass PgConnInfoProblem or the dialog stays open with the reason.
    if (!server.isEmpty()) {
        if (const QString problem = PgConnInfoProblem(server); !problem.isEmpty()) {
            QMessageBox::warning(this, QCoreApplication::applicationName(),
                                 tr("This server setting cannot be used: %1").arg(problem));
            return;
        }
    }
    accept();
}
