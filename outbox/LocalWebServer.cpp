// SPDX-License-Identifier: GPL-3.0-or-later
#include "outbox/LocalWebServer.h"

#include "store/OutboxProgress.h"
#include "store/Readings.h"

#include <QCoreApplication>
#include <QDate>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Upper bound on the limit a /api/readings request may ask for; a larger limit is cut to it, not
// refused.
constexpr int kMaxLimit = 1000;

// Serializes a one-element JSON array and drops the brackets, leaving a quoted, escaped JSON
// string literal: a"b becomes ["a\"b"] and then "a\"b".
QByteArray jsonString(const QString& text)
{
    // A JSON string is a JavaScript string: the page's texts go in as data, never as code.
    QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    quoted = quoted.mid(1, quoted.size() - 2);
    quoted.replace("</", "<\\/"); // and never close the script they stand in
    return quoted;
}

// The page: no external scripts, styles or fonts. %1… are filled in as JSON.
const char kPage[] = R"HTML(<!DOCTYPE html>
<html lang="%LANG%"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title id="title"></title>
<style>
body{font-family:sans-serif;margin:0;background:#f4f6f8;color:#1b2530}
header{background:#123f5a;color:#fff;padding:10px 16px;font-size:20px}
#last{margin:16px;padding:16px;background:#fff;border-radius:6px;box-shadow:0 1px 3px #0002}
#lastValue{font-size:56px;font-weight:bold}
#lastMeta{color:#566;margin-top:6px}
#live{font-size:20px;margin-top:8px;color:#566}
#state{margin:0 16px;color:#a00}
h2{font-size:16px;margin:16px 16px 6px}
table{border-collapse:collapse;margin:0 16px 16px;background:#fff}
td,th{border:1px solid #ccd;padding:3px 8px;text-align:left}
form{margin:16px}
</style></head><body>
<header id="heading"></header>
<form id="tokenForm" hidden><label id="tokenLabel" for="token"></label>
<input id="token" type="password" autocomplete="off"> <button>OK</button></form>
<div id="last"><div id="lastTitle"></div><div id="lastValue">—</div><div id="lastMeta"></div><div id="live"></div></div>
<div id="state"></div>
<h2 id="todayTitle"></h2>
<table><thead><tr id="head"></tr></thead><tbody id="rows"></tbody></table>
<script>
const T = {title: %TITLE%, last: %LAST%, today: %TODAY%, none: %NONE%, token: %TOKEN%, lost: %LOST%};
const needsToken = %NEEDS_TOKEN%;
const firstToday = %FIRST_TODAY%;
let token = sessionStorage.getItem('tarelogToken') || '';
let shown = new Set();
let columns = null;
const $ = id => document.getElementById(id);
$('title').textContent = T.title; $('heading').textContent = T.title;
$('lastTitle').textContent = T.last; $('todayTitle').textContent = T.today;
$('lastMeta').textContent = T.none; $('tokenLabel').textContent = T.token + ' ';
function headers() { return token ? {'Authorization': 'Bearer ' + token} : {}; }
function askToken() { $('tokenForm').hidden = false; }
$('tokenForm').addEventListener('submit', e => {
  e.preventDefault(); token = $('token').value; sessionStorage.setItem('tarelogToken', token);
  $('tokenForm').hidden = true; start();
});
async function api(path) {
  const r = await fetch(path, {headers: headers(), cache: 'no-store'});
  if (r.status === 401) { askToken(); throw new Error('token'); }
  return r;
}
function cellsOf(r) {
  const time = (r.saved_at || '').slice(11);
  return [String(r.id), time].concat(Object.values(r.values || {}), Object.values(r.parameters || {}));
}
function addRow(r) {
  if (shown.has(r.id) || !(r.saved_at || '').startsWith(today())) return;
  shown.add(r.id);
  if (!columns) {
    columns = ['Id', ''].concat(Object.keys(r.values || {}), Object.keys(r.parameters || {}));
    for (const c of columns) { const th = document.createElement('th'); th.textContent = c; $('head').appendChild(th); }
  }
  const tr = document.createElement('tr');
  for (const c of cellsOf(r)) { const td = document.createElement('td'); td.textContent = c; tr.appendChild(td); }
  $('rows').prepend(tr);
}
function today() { const d = new Date(); const p = n => String(n).padStart(2, '0');
  return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate()); }
function showLast(r) {
  const values = Object.values(r.values || {});
  const numbers = Object.keys(r.numbers || {});
  $('lastValue').textContent = numbers.length ? String(r.values[numbers[0]]).trim() : (values[0] || '').trim() || '—';
  $('lastValue').dataset.id = r.id;
  $('lastMeta').textContent = '#' + r.id + '  ' + (r.saved_at || '') + '  ' + (r.station || '');
}
function handle(block) {
  let event = 'message', data = '';
  for (const line of block.split('\n')) {
    if (line.startsWith('event:')) event = line.slice(6).trim();
    else if (line.startsWith('data:')) data += line.slice(5).trim();
  }
  if (!data) return;
  const d = JSON.parse(data);
  if (event === 'reading') { addRow(d); showLast(d); }
  else if (event === 'weight') $('live').textContent = d.text + '  ' + d.state;
}
async function listen() {
  try {
    const r = await api('/api/events');
    $('state').textContent = '';
    const reader = r.body.getReader(); const dec = new TextDecoder(); let buf = '';
    for (;;) {
      const {value, done} = await reader.read();
      if (done) break;
      buf += dec.decode(value, {stream: true});
      let i;
      while ((i = buf.indexOf('\n\n')) >= 0) { handle(buf.slice(0, i)); buf = buf.slice(i + 2); }
    }
  } catch (e) { if (e.message === 'token') return; }
  $('state').textContent = T.lost;
  setTimeout(listen, 2000);
}
async function start() {
  try {
    const list = await (await api('/api/readings?since=' + firstToday + '&limit=1000')).json();
    for (const r of list) addRow(r);
    const l = await api('/api/last');
    if (l.status === 200) showLast(await l.json());
  } catch (e) { if (e.message === 'token') return; }
  listen();
}
if (needsToken && !token) askToken(); else start();
</script></body></html>
)HTML";

} // namespace

bool CLocalWebServer::ParseListen(const QString& text, QHostAddress* address, quint16* port, QString* error)
{
    const QString t = text.trimmed();
    QString host;
    QString portText = t;
    if (t.startsWith(QLatin1Char('['))) { // [IPv6]:PORT
        const qsizetype close = t.indexOf(QLatin1String("]:"));
        if (close < 0) {
            *error = tr("listen on [ADDRESS]:PORT or PORT");
            return false;
        }
        // For [::1]:9000, close is the index of "]:", so host is ::1 and the port text is 9000.
        host = t.mid(1, close - 1);
        portText = t.mid(close + 2);
    } else if (const qsizetype colon = t.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = t.left(colon);
        portText = t.mid(colon + 1);
    }
    bool ok = false;
    const uint p = portText.toUInt(&ok);
    // Port 0 is refused, as is anything non-numeric or above 65535.
    if (!ok || p == 0 || p > 65535) {
        *error = tr("listen on [ADDRESS:]PORT, a port from 1 to 65535, not \"%1\"").arg(t);
        return false;
    }
    QHostAddress a = QHostAddress::LocalHost;
    // setAddress parses only literal addresses, so a host name fails here.
    if (!host.isEmpty() && !a.setAddress(host)) {
        *error = tr("\"%1\" is not an IP address").arg(host);
        return false;
    }
    *address = a;
    *port = static_cast<quint16>(p);
    return true;
}

CLocalWebServer::CLocalWebServer()
{
    m_thread.setObjectName(QStringLiteral("web"));
}

CLocalWebServer::~CLocalWebServer()
{
    // Stopping in the destructor joins the web thread before the members it uses go away.
    stop();
}

bool CLocalWebServer::start(const SOptions& options, const SReadingJsonContext& context, QString* error)
{
    // A second start while running returns true and keeps the options of the first.
    if (m_thread.isRunning())
        return true;
    // Only a loopback address may run without a token; any other address with an empty token is
    // refused before a thread starts.
    if (!options.address.isLoopback() && options.token.isEmpty()) {
        *error = tr("listening on %1 needs a token file (HttpTokenFile): only 127.0.0.1 may go without")
                     .arg(options.address.toString());
        return false;
    }
    m_options = options;
    {
        QMutexLocker guard(&m_lock);
        m_jsonContext = context;
    }
    // m_context lives on the web thread: everything queued to it, and the keep-alive timer
    // parented to it, runs there, and it is deleted there once the thread finishes.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    bool ok = false;
    // BlockingQueuedConnection runs begin on the web thread and waits for it, so ok and error stay
    // valid; calling start from the web thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_context, [this, &ok, error] { ok = begin(error); }, Qt::BlockingQueuedConnection);
    // A failed begin still leaves the thread running, so stop is needed to end it.
    if (!ok)
        stop();
    return ok;
}

void CLocalWebServer::stop()
{
    if (!m_thread.isRunning())
        return;
    // The server, the event responders and the connection belong to the web thread, so they are
    // dropped there before the thread is told to quit.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_events.clear();
            delete m_server;
            m_server = nullptr;
            m_db.reset();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // With m_context null, readingStored and liveWeight return at once until the next start.
    m_context = nullptr;
}

void CLocalWebServer::setContext(const SReadingJsonContext& context)
{
    // Guarded because readingJsonAfter reads the context on the web thread.
    QMutexLocker guard(&m_lock);
    m_jsonContext = context;
}

void CLocalWebServer::setStatus(const QJsonObject& status)
{
    QMutexLocker guard(&m_lock);
    m_status = status;
}

void CLocalWebServer::readingStored(qint64 id)
{
    if (!m_context)
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this, id] {
            QByteArray json;
            // Only the last element, written to json, is used; for id 42 this is one reading after
            // 41. If none comes back, nothing is broadcast.
            readingJsonAfter(id - 1, 1, &json);
            if (!json.isEmpty())
                broadcast("reading", json);
        },
        Qt::QueuedConnection);
}

void CLocalWebServer::liveWeight(const QString& text, const QString& state)
{
    if (!m_context)
        return;
    // The JSON is built on the caller's thread and captured by value, so the queued call carries
    // its own copy.
    QJsonObject o;
    o.insert(QStringLiteral("text"), text);
    o.insert(QStringLiteral("state"), state);
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    QMetaObject::invokeMethod(m_context, [this, json] { broadcast("weight", json); }, Qt::QueuedConnection);
}

bool CLocalWebServer::authorized(const QHttpServerRequest& request) const
{
    // With no token configured, every request passes.
    if (m_options.token.isEmpty())
        return true;
    const QByteArray expected = "Bearer " + m_options.token.toUtf8();
    const QByteArray given = request.value("Authorization");
    // Compared in full whatever differs first, so the time taken says nothing of the token.
    if (given.size() != expected.size())
        return false;
    // Only the length can end the check early; equal lengths go through every byte, OR-ing the XOR
    // of each pair, so diff stays 0 only if all bytes match.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return diff == 0;
}

QByteArray CLocalWebServer::readingJsonAfter(qint64 afterId, int limit, QByteArray* last) const
{
    // The context is copied under the lock and the lock is released before the query, so
    // setContext does not wait on the database.
    SReadingJsonContext context;
    {
        QMutexLocker guard(&m_lock);
        context = m_jsonContext;
    }
    CCellTable cells;
    int rows = 0;
    QJsonArray list;
    // Without a connection, or when the select fails, the result is the empty array [] and *last
    // is empty.
    if (m_db && SelectReadingsAfter(m_db.get(), afterId, limit, cells, &rows) == 0) {
        for (int r = 0; r < rows; ++r)
            list.append(ReadingJsonObject(ReadingFromRow(cells, r), context));
    }
    // last receives only the final reading of the list, as a compact object, the form that
    // broadcast sends.
    if (last)
        *last = list.isEmpty() ? QByteArray() : QJsonDocument(list.last().toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void CLocalWebServer::broadcast(const QByteArray& event, const QByteArray& data)
{
    // Server-sent event framing: a blank line ends each event. Compact JSON carries no line
    // breaks, so the data fits on its one data: line.
    const QByteArray message = "event: " + event + "\ndata: " + data + "\n\n";
    for (auto it = m_events.begin(); it != m_events.end();) {
        QTcpSocket* socket = it->socket();
        // A listener whose socket is gone or not connected is dropped here; erase returns the next
        // one, so the iterator stays valid.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            it = m_events.erase(it);
            continue;
        }
        it->writeBody(message);
        // Flushed at once so the event reaches the page without waiting for more output.
        socket->flush();
        ++it;
    }
}

QByteArray CLocalWebServer::page() const
{
    // Today's readings are those after the last one of the days before.
    qint64 firstToday = 0;
    // firstToday is the highest ID stored before today's date, or 0 when there is none, and the
    // page asks for readings after it: if yesterday's last reading was 310, today's list starts
    // after 310.
    if (m_db) {
        CCellTable cells;
        if (DbGetTable(m_db.get(),
                       QStringLiteral("select coalesce((select max(ID) from SaveData where AddTime < ?), 0)"), cells,
                       nullptr, nullptr, {formatDate(QDate::currentDate())}) == 0)
            firstToday = cells.utf8At(1).toLongLong();
    }
    QByteArray html(kPage);
    // A locale name such as en_US becomes the tag en-US for the lang attribute.
    const QString language = QLocale().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    html.replace("%LANG%", language.toUtf8());
    // Each text goes in as a JSON string, so quotes or a closing tag in a translation cannot break
    // out of the script.
    html.replace("%TITLE%", jsonString(m_options.pageTitle));
    html.replace("%LAST%", jsonString(m_options.lastReading));
    html.replace("%TODAY%", jsonString(m_options.todaysReadings));
    html.replace("%NONE%", jsonString(m_options.noReading));
    html.replace("%TOKEN%", jsonString(m_options.tokenPrompt));
    html.replace("%LOST%", jsonString(m_options.connectionLost));
    // Written as a bare JavaScript boolean, which makes the page ask for a token before its first
    // request.
    html.replace("%NEEDS_TOKEN%", m_options.token.isEmpty() ? "false" : "true");
    html.replace("%FIRST_TODAY%", QByteArray::number(firstToday));
    return html;
}

bool CLocalWebServer::begin(QString* error)
{
    // begin runs on the web thread, so this connection is used only there. A failed open leaves
    // m_db empty: /api/last answers 204, /api/readings answers [] and the page counts from 0.
    m_db = DbOpen(m_options.databaseFile, m_options.legacyCodePage);
    m_server = new QHttpServer;
    // Shared by the routes that return a response; the event route writes the same 401 through its
    // responder.
    const auto unauthorized = [] {
        QHttpServerResponse response(QByteArrayLiteral("text/plain"), QByteArrayLiteral("a token is needed\n"),
                                     QHttpServerResponse::StatusCode::Unauthorized);
        response.addHeader(QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Bearer"));
        return response;
    };
    // The page itself needs no token, and each data route checks it. The policy lets only the
    // page's inline script and style run and lets it fetch only from this server.
    m_server->route(QStringLiteral("/"), [this](const QHttpServerRequest&) {
        QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), page());
        response.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
        response.addHeader(QByteArrayLiteral("Content-Security-Policy"),
                           QByteArrayLiteral("default-src 'self'; script-src 'unsafe-inline'; style-src "
                                             "'unsafe-inline'; connect-src 'self'"));
        return response;
    });
    m_server->route(QStringLiteral("/api/last"), [this, unauthorized](const QHttpServerRequest& request) {
        if (!authorized(request))
            return unauthorized();
        QByteArray json;
        if (m_db) {
            // The last ID is looked up, then read back as the one reading after lastId − 1; with
            // no readings the answer is 204 No Content.
            const qint64 lastId = SelectLastReadingId(m_db.get());
            if (lastId > 0)
                readingJsonAfter(lastId - 1, 1, &json);
        }
        if (json.isEmpty())
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
        return QHttpServerResponse(QByteArrayLiteral("application/json"), json);
    });
    m_server->route(QStringLiteral("/api/readings"), [this, unauthorized](const QHttpServerRequest& request) {
        if (!authorized(request))
            return unauthorized();
        bool okSince = true;
        bool okLimit = true;
        const QString sinceText = request.query().queryItemValue(QStringLiteral("since"));
        const QString limitText = request.query().queryItemValue(QStringLiteral("limit"));
        // A missing since means 0 and a missing limit means 100; a limit of 5000 is served as
        // 1000, while a negative since or a limit below 1 gets 400.
        const qint64 since = sinceText.isEmpty() ? 0 : sinceText.toLongLong(&okSince);
        const int limit = limitText.isEmpty() ? 100 : limitText.toInt(&okLimit);
        if (!okSince || !okLimit || since < 0 || limit < 1)
            return QHttpServerResponse(QByteArrayLiteral("text/plain"),
                                       QByteArrayLiteral("since and limit are numbers, limit from 1\n"),
                                       QHttpServerResponse::StatusCode::BadRequest);
        return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                   readingJsonAfter(since, std::min(limit, kMaxLimit)));
    });
    m_server->route(QStringLiteral("/api/status"), [this, unauthorized](const QHttpServerRequest& request) {
        if (!authorized(request))
            return unauthorized();
        // The lock is held while the status object is copied into the response.
        QMutexLocker guard(&m_lock);
        return QHttpServerResponse(m_status);
    });
    m_server->route(QStringLiteral("/api/events"),
                    [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                        if (!authorized(request)) {
                            responder.write(QByteArrayLiteral("a token is needed\n"),
                                            {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")},
                                             {QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Bearer")}},
                                            QHttpServerResponder::StatusCode::Unauthorized);
                            return;
                        }
                        // Kept open: every event goes to every listener until it leaves.
                        responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
                        responder.writeHeaders({{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/event-stream")},
                                                {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")}});
                        // A line starting with a colon is an event-stream comment: it carries no
                        // data, so the page's handler ignores it.
                        responder.writeBody(QByteArrayLiteral(": listening\n\n"));
                        // Moving the responder in keeps its connection open, and broadcast and the
                        // keep-alive timer write to it from here on.
                        m_events.push_back(std::move(responder));
                    });
    // listen returns the port in use, or 0 when binding fails; the server is then deleted and
    // begin reports the failure.
    m_port = m_server->listen(m_options.address, m_options.port);
    if (m_port == 0) {
        *error = tr("%1 port %2 cannot be listened on (in use?)").arg(m_options.address.toString()).arg(m_options.port);
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // A listener that went is forgotten at the next event; a quiet line is kept
    // open by a comment now and then, which also finds those gone.
    auto* keepAlive = new QTimer(m_context);
    connect(keepAlive, &QTimer::timeout, m_context, [this] {
        for (auto it = m_events.begin(); it != m_events.end();) {
            QTcpSocket* socket = it->socket();
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                it = m_events.erase(it);
                continue;
            }
            it->writeBody(QByteArrayLiteral(": still here\n\n"));
            ++it;
        }
    });
    // Fires every 15 seconds; the timer is a child of m_context, so it is deleted with it when the
    // thread finishes.
    keepAlive->start(15000);
    return true;
}
