// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IntegrationSetDlg.h"

#include "outbox/LocalWebServer.h"
#include "outbox/MqttWay.h"
#include "outbox/WebhookWay.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QThread>
#include <QVBoxLayout>

#include <functional>

// Builds three groups of fields, each with a result label and a Test button. m_settings keeps the
// given settings until OnOK replaces them.
CIntegrationSetDlg::CIntegrationSetDlg(const SIntegrationSettings& settings, const QString& station,
                                       QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_station(station)
{
    setObjectName(QStringLiteral("IntegrationSetDlg"));
    setWindowTitle(tr("Integration"));
    auto* outer = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("Every stored reading can go on to other systems as JSON, in order and at "
                                "least once. Passwords and tokens are read from files readable by you only "
                                "(chmod 600); an MQTT password may also come from TARELOG_MQTT_PASSWORD."),
                             this);
    intro->setWordWrap(true);
    outer->addWidget(intro);

    // Every text field is made wide enough for about 40 average characters, whatever the font.
    const auto field = [this](const QString& name, const QString& text, const QString& placeholder) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder);
        edit->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
        return edit;
    };
    // The result text can be selected, so an error message can be copied.
    const auto result = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    // The button is returned through the reference so the caller's member points at it. Without
    // auto-default, a focused Test button does not become the default, and Return still reaches
    // OK.
    const auto testRow = [this](QPushButton*& button, const QString& name, QLabel* label) {
        auto* row = new QHBoxLayout;
        button = new QPushButton(tr("Test"), this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        row->addWidget(button);
        row->addWidget(label, 1);
        return row;
    };

    auto* mqttBox = new QGroupBox(tr("MQTT broker"), this);
    auto* mqttForm = new QFormLayout(mqttBox);
    m_mqtt = field(QStringLiteral("mqttUrl"), settings.mqtt, QStringLiteral("mqtt://user@broker.plant:1883"));
    m_mqttTopic = field(QStringLiteral("mqttTopic"), settings.mqttTopic, QStringLiteral("tarelog/{station}"));
    m_mqttCaFile = field(QStringLiteral("mqttCaFile"), settings.mqttCaFile, tr("the system's CAs"));
    m_mqttPasswordFile = field(QStringLiteral("mqttPasswordFile"), settings.mqttPasswordFile, tr("none"));
    m_mqttResult = result(QStringLiteral("mqttResult"));
    mqttForm->addRow(tr("Address"), m_mqtt);
    mqttForm->addRow(tr("Topic"), m_mqttTopic);
    mqttForm->addRow(tr("CA file"), m_mqttCaFile);
    mqttForm->addRow(tr("Password file"), m_mqttPasswordFile);
    mqttForm->addRow(testRow(m_mqttTest, QStringLiteral("mqttTest"), m_mqttResult));
    outer->addWidget(mqttBox);

    auto* webhookBox = new QGroupBox(tr("Webhook"), this);
    auto* webhookForm = new QFormLayout(webhookBox);
    m_webhook =
        field(QStringLiteral("webhookUrl"), settings.webhook, QStringLiteral("https://erp.plant/weighings"));
    m_webhookTokenFile = field(QStringLiteral("webhookTokenFile"), settings.webhookTokenFile, tr("none"));
    m_webhookResult = result(QStringLiteral("webhookResult"));
    webhookForm->addRow(tr("Address"), m_webhook);
    webhookForm->addRow(tr("Token file"), m_webhookTokenFile);
    webhookForm->addRow(testRow(m_webhookTest, QStringLiteral("webhookTest"), m_webhookResult));
    outer->addWidget(webhookBox);

    auto* httpBox = new QGroupBox(tr("Local web page and API"), this);
    auto* httpForm = new QFormLayout(httpBox);
    m_httpListen =
        field(QStringLiteral("httpListen"), settings.httpListen, tr("off; 8080 for 127.0.0.1:8080"));
    m_httpTokenFile = field(QStringLiteral("httpTokenFile"), settings.httpTokenFile,
                            tr("needed unless it listens on 127.0.0.1"));
    m_httpResult = result(QStringLiteral("httpResult"));
    httpForm->addRow(tr("Listen on"), m_httpListen);
    httpForm->addRow(tr("Token file"), m_httpTokenFile);
    httpForm->addRow(testRow(m_httpTest, QStringLiteral("httpTest"), m_httpResult));
    outer->addWidget(httpBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    outer->addWidget(buttons);
    // OK goes through OnOK, which checks the addresses before accepting; Cancel rejects at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &CIntegrationSetDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_mqttTest, &QPushButton::clicked, this, &CIntegrationSetDlg::OnTestMqtt);
    connect(m_webhookTest, &QPushButton::clicked, this, &CIntegrationSetDlg::OnTestWebhook);
    connect(m_httpTest, &QPushButton::clicked, this, &CIntegrationSetDlg::OnTestHttp);
    // The dialog cannot be shrunk below what its fields and wrapped labels need.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
}

// Trimmed field texts; an empty text means the feature is not set.
SIntegrationSettings CIntegrationSetDlg::fromFields() const
{
    SIntegrationSettings s;
    s.mqtt = m_mqtt->text().trimmed();
    s.mqttTopic = m_mqttTopic->text().trimmed();
    s.mqttCaFile = m_mqttCaFile->text().trimmed();
    s.mqttPasswordFile = m_mqttPasswordFile->text().trimmed();
    s.webhook = m_webhook->text().trimmed();
    s.webhookTokenFile = m_webhookTokenFile->text().trimmed();
    s.httpListen = m_httpListen->text().trimmed();
    s.httpTokenFile = m_httpTokenFile->text().trimmed();
    return s;
}

// A failure is shown in dark red. A success uses the dialog's own palette, which clears a red left
// by an earlier failure.
void CIntegrationSetDlg::showResult(QLabel* label, bool ok, const QString& text)
{
    QPalette palette = this->palette();
    if (!ok)
        palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    label->setPalette(palette);
    label->setText(text);
}

// Runs work on its own thread while a local event loop keeps the dialog painting and responsive.
// An empty result from work means success; any other text is shown as the error. The button stays
// disabled meanwhile, so a second test cannot start from the nested loop.
void CIntegrationSetDlg::runTest(QPushButton* button, QLabel* label, std::function<QString()> work)
{
    button->setEnabled(false);
    showResult(label, true, tr("Trying…"));
    QString outcome;
    // outcome is captured by reference; this holds because the function waits for the thread
    // before outcome goes out of scope.
    QThread* thread = QThread::create([&outcome, work] { outcome = work(); });
    QEventLoop loop;
    // Connected before start(), so the finished signal cannot be missed.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(); // the panel stays live while the test waits for an answer
    // finished may be emitted slightly before the thread has returned; waiting makes the delete
    // that follows proper.
    thread->wait();
    delete thread;
    button->setEnabled(true);
    showResult(label, outcome.isEmpty(), outcome.isEmpty() ? tr("It works.") : outcome);
}

// The address is checked before anything is read. A password from the environment variable takes
// precedence, and the password file is read only when the variable is not set.
void CIntegrationSetDlg::OnTestMqtt()
{
    const SIntegrationSettings s = fromFields();
    CMqttWay::SOptions options;
    QString error;
    if (s.mqtt.isEmpty()) {
        showResult(m_mqttResult, false, tr("No broker is set."));
        return;
    }
    bool ok = CMqttWay::ParseUrl(s.mqtt, &options, &error);
    if (ok && qEnvironmentVariableIsSet("TARELOG_MQTT_PASSWORD"))
        options.password = qEnvironmentVariable("TARELOG_MQTT_PASSWORD");
    else if (ok && !s.mqttPasswordFile.isEmpty())
        ok = ReadSecretFile(s.mqttPasswordFile, &options.password, &error);
    if (!ok) {
        showResult(m_mqttResult, false, error);
        return;
    }
    options.caFile = s.mqttCaFile;
    options.topic = s.topic(m_station);
    // The options are captured by value, so the test thread works on its own copy.
    runTest(m_mqttTest, m_mqttResult, [options] { return CMqttWay::Test(options); });
}

void CIntegrationSetDlg::OnTestWebhook()
{
    const SIntegrationSettings s = fromFields();
    QString error;
    QString token;
    if (s.webhook.isEmpty()) {
        showResult(m_webhookResult, false, tr("No webhook is set."));
        return;
    }
    // The token file is read only after the address has been accepted.
    bool ok = CWebhookWay::CheckUrl(s.webhook, &error);
    if (ok && !s.webhookTokenFile.isEmpty())
        ok = ReadSecretFile(s.webhookTokenFile, &token, &error);
    if (!ok) {
        showResult(m_webhookResult, false, error);
        return;
    }
    const QUrl url(s.webhook);
    // Copied into a local variable so the lambda captures values rather than this.
    const QString station = m_station;
    runTest(m_webhookTest, m_webhookResult,
            [url, token, station] { return CWebhookWay::Test(url, token, station); });
}

// Unlike the other tests, this one runs on the GUI thread without runTest: it only tries to bind.
// Any address other than loopback needs a token file, and the token file must be readable.
void CIntegrationSetDlg::OnTestHttp()
{
    const SIntegrationSettings s = fromFields();
    QHostAddress address;
    quint16 port = 0;
    QString error;
    QString token;
    if (s.httpListen.isEmpty()) {
        showResult(m_httpResult, false, tr("The web page is off."));
        return;
    }
    bool ok = CLocalWebServer::ParseListen(s.httpListen, &address, &port, &error);
    if (ok && !address.isLoopback() && s.httpTokenFile.isEmpty()) {
        ok = false;
        error =
            tr("listening on %1 needs a token file: only 127.0.0.1 may go without").arg(address.toString());
    }
    if (ok && !s.httpTokenFile.isEmpty())
        ok = ReadSecretFile(s.httpTokenFile, &token, &error);
    if (ok) {
        // The probe closes its socket when it goes out of scope, so the port is free again as soon
        // as this block ends.
        QTcpServer probe;
        if (!probe.listen(address, port))
            ok = false,
            error = tr("%1 port %2: %3").arg(address.toString()).arg(port).arg(probe.errorString());
    }
    showResult(m_httpResult, ok, ok ? tr("It can listen there.") : error);
}

// Checks only that each address that is set can be parsed; no secret file is read and nothing is
// connected. The first field that fails shows its message and gets the focus, and the dialog stays
// open.
void CIntegrationSetDlg::OnOK()
{
    const SIntegrationSettings s = fromFields();
    QString error;
    CMqttWay::SOptions options;
    if (!s.mqtt.isEmpty() && !CMqttWay::ParseUrl(s.mqtt, &options, &error)) {
        showResult(m_mqttResult, false, error);
        m_mqtt->setFocus();
        return;
    }
    if (!s.webhook.isEmpty() && !CWebhookWay::CheckUrl(s.webhook, &error)) {
        showResult(m_webhookResult, false, error);
        m_webhook->setFocus();
        return;
    }
    QHostAddress address;
    quint16 port = 0;
    if (!s.httpListen.isEmpty() && !CLocalWebServer::ParseListen(s.httpListen, &address, &port, &error)) {
        showResult(m_httpResult, false, error);
        m_httpListen->setFocus();
        return;
    }
    // The only place the stored settings change; Cancel leaves the ones the dialog was given.
    m_settings = s;
    accept();
}

// The text shown now: a test's outcome, an OnOK error, or empty before either.
QString CIntegrationSetDlg::mqttResult() const
{
    return m_mqttResult->text();
}

QString CIntegrationSetDlg::webhookResult() const
{
    return m_webhookResult->text();
}

QString CIntegrationSetDlg::httpResult() const
{
    return m_httpResult->text();
}
