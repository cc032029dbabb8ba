// SPDX-License-Identifier: GPL-3.0-or-later
#include "advert/AdvertFiles.h"
#include "advert/AdvertPanel.h"
#include "advert/AdvertProbeThread.h"
#include "advert/WebBrowser2.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace {

// A small HTTP/1.1 server on 127.0.0.1. Each request gets the reply planned for its path, or
// else the next one of the plan (the last one repeats). Records the paths asked for.
class CTestHttpServer : public QObject
{
public:
    struct SReply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html";
        bool hang = false; // accept and never answer
        QByteArray raw;    // sent as it is instead of an HTTP answer
    };

    CTestHttpServer() { connect(&m_server, &QTcpServer::newConnection, this, &CTestHttpServer::accept); }

    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    void close() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    QList<SReply> plan;
    QHash<QString, SReply> routes;
    QStringList requests;
    QList<QByteArray> heads; // request line and headers of each request
    std::function<void(const QString& path)> onRequest;

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void readRequest(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        heads.append(buffer.left(buffer.indexOf("\r\n\r\n")));
        m_buffers.remove(socket);
        const QString path = requestLine.value(1);
        requests.append(path);
        if (onRequest)
            onRequest(path);

        SReply reply;
        if (routes.contains(path))
            reply = routes.value(path);
        else if (!plan.isEmpty())
            reply = plan.size() > 1 ? plan.takeFirst() : plan.first();
        if (reply.hang)
            return;
        if (!reply.raw.isEmpty()) {
            socket->write(reply.raw);
            socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Test\r\n";
        if (reply.status >= 300 && reply.status < 400)
            head += "Location: /elsewhere\r\n";
        if (reply.status != 204)
            head += "Content-Type: " + reply.contentType +
                    "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + (reply.status == 204 ? QByteArray() : reply.body));
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

CTestHttpServer::SReply status(int code)
{
    CTestHttpServer::SReply r;
    r.status = code;
    r.body = "<html><body>status " + QByteArray::number(code) + "</body></html>";
    return r;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs the test in a fresh working directory and goes back afterwards.
class CWorkingDir
{
public:
    CWorkingDir()
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~CWorkingDir() { QDir::setCurrent(m_old); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// What a probe reports, taken on the test's thread: the probe sends it from its
// own, and a list that thread appended to could not be read here while it runs.
class CAttemptLog : public QObject
{
public:
    explicit CAttemptLog(CAdvertProbeThread& probe)
    {
        connect(
            &probe, &CAdvertProbeThread::attemptFinished, this, [this](int status) { codes.append(status); },
            Qt::QueuedConnection);
    }
    // The codes, with whatever the probe sent before now delivered.
    const QList<int>& taken()
    {
        QCoreApplication::sendPostedEvents(this);
        return codes;
    }

    QList<int> codes;
};

} // namespace

class TestAdvert : public QObject
{
    Q_OBJECT
public slots:
    // Stands in for the system browser.
    void openInBrowser(const QUrl& url) { m_opened.append(url); }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void probeStatus_data();
    void probeStatus();
    void probeGoesOnUntilSuccess();
    void probeByName();
    void probeAttemptTimesOut();
    void probeWithDefaultTimings();
    void probeStopsCleanly();
    void probeOffWithoutUrl();
    void proxyFromTheSystem();

    void embeddedFiles();
    void prepareReplacesEarlierFiles();
    void extractFailures_data();
    void extractFailures();
    void prepareWhereFilesCannotBeWritten();

    void fallbackPageShowsBanner();
    void webPageWithPicture();
    void failedWebPageKeepsPageShown();

    void hostsNavigateOnce();

private:
    QList<QUrl> m_opened;
};

void TestAdvert::initTestCase()
{
    // Nothing but 127.0.0.1 is ever asked, and never through a proxy.
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openInBrowser");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
}

void TestAdvert::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestAdvert::probeStatus_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("raw"); // instead of an answer with that code
    QTest::addColumn<bool>("online");
    QTest::newRow("199") << 199 << QByteArray() << false;
    QTest::newRow("200") << 200 << QByteArray() << true;
    QTest::newRow("204") << 204 << QByteArray() << true;
    QTest::newRow("300") << 300 << QByteArray() << true;
    QTest::newRow("301") << 301 << QByteArray() << false;
    QTest::newRow("404") << 404 << QByteArray() << false;
    QTest::newRow("500") << 500 << QByteArray() << false;
    QTest::newRow("HTTP/1.0, no reason") << 200 << QByteArray("HTTP/1.0 200\r\n\r\n") << true;
    QTest::newRow("status line cut by close") << 204 << QByteArray("HTTP/1.1 204 No Content") << true;
    QTest::newRow("not HTTP") << 0 << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << false;
    QTest::newRow("no status line") << 0 << QByteArray("\r") << false;
}

void TestAdvert::probeStatus()
{
    QFETCH(int, code);
    QFETCH(QByteArray, raw);
    QFETCH(bool, online);
    CTestHttpServer server;
    server.plan = {status(code)};
    server.plan.first().raw = raw;
    QVERIFY(server.listen());
    std::atomic<bool> flag{false};
    CAdvertProbeThread probe(server.url(QStringLiteral("/AD/AD1.htm")), flag, 20, 2000);
    CAttemptLog attempts(probe);
    probe.start();

    if (online) {
        QTRY_VERIFY_WITH_TIMEOUT(flag.load(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(probe.isFinished(), 10000);
        QCOMPARE(server.requests, QStringList{QStringLiteral("/AD/AD1.htm")});
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(attempts.codes.size() >= 3, 10000);
        QVERIFY(!flag.load());
        QVERIFY(probe.isRunning());
        probe.Stop();
        QVERIFY(server.requests.size() >= 3);
    }
    const QList<int> codes = attempts.taken();
    QVERIFY(!codes.isEmpty());
    QCOMPARE(codes, QList<int>(codes.size(), code));
}

void TestAdvert::probeGoesOnUntilSuccess()
{
    // No server yet: reserve a port, then let nothing listen on it.
    CTestHttpServer server;
    QVERIFY(server.listen());
    const quint16 port = server.port();
    server.close();

    std::atomic<bool> flag{false};
    CAdvertProbeThread probe(QStringLiteral("http://127.0.0.1:%1/AD/AD1.htm").arg(port), flag, 20, 2000);
    CAttemptLog attempts(probe);
    probe.start();
    QTRY_VERIFY_WITH_TIMEOUT(!attempts.codes.isEmpty(), 10000);
    QCOMPARE(attempts.codes.first(), 0); // refused

    QList<bool> onlineAtRequest;
    server.onRequest = [&](const QString&) { onlineAtRequest.append(flag.load()); };
    server.plan = {status(404), status(500), status(301), status(199), status(204)};
    QVERIFY(server.listen(port));

    QTRY_VERIFY_WITH_TIMEOUT(flag.load(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(probe.isFinished(), 10000);
    QList<int> answered;
    for (int code : attempts.taken())
        if (code != 0)
            answered.append(code);
    QCOMPARE(answered, (QList<int>{404, 500, 301, 199, 204}));
    // Each request left only after the previous answer was weighed: none of them set the flag.
    QCOMPARE(onlineAtRequest, (QList<bool>{false, false, false, false, false}));
    QCOMPARE(server.requests.size(), 5);
}

void TestAdvert::probeByName()
{
    // The name goes through the resolver; of its addresses, the one listening takes it.
    CTestHttpServer server;
    server.plan = {status(200)};
    QVERIFY(server.listen());
    std::atomic<bool> flag{false};
    CAdvertProbeThread probe(QStringLiteral("http://localhost:%1/AD/AD1.htm").arg(server.port()), flag, 20,
                             2000);
    probe.start();
    QTRY_VERIFY_WITH_TIMEOUT(flag.load(), 10000);
    QCOMPARE(server.requests, QStringList{QStringLiteral("/AD/AD1.htm")});
    const QList<QByteArray> head = server.heads.first().split('\n');
    QCOMPARE(head.first().trimmed(), QByteArray("GET /AD/AD1.htm HTTP/1.1"));
    QVERIFY(head.contains("Host: localhost:" + QByteArray::number(server.port()) + "\r"));
}

void TestAdvert::probeAttemptTimesOut()
{
    CTestHttpServer server;
    CTestHttpServer::SReply silent;
    silent.hang = true;
    server.plan = {silent, status(200)};
    QVERIFY(server.listen());
    std::atomic<bool> flag{false};
    CAdvertProbeThread probe(server.url(QStringLiteral("/AD/AD1.htm")), flag, 20, 300);
    CAttemptLog attempts(probe);
    probe.start();
    QTRY_VERIFY_WITH_TIMEOUT(flag.load(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(probe.isFinished(), 10000);
    QCOMPARE(attempts.taken(), (QList<int>{0, 200}));
}

void TestAdvert::probeWithDefaultTimings()
{
    CTestHttpServer server;
    server.plan = {status(200)};
    QVERIFY(server.listen());
    std::atomic<bool> flag{false};
    CAdvertProbeThread probe(server.url(QStringLiteral("/AD/AD1.htm")), flag);
    probe.start();
    QTRY_VERIFY_WITH_TIMEOUT(flag.load(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(probe.isFinished(), 10000);
    QCOMPARE(server.requests.size(), 1);
}

void TestAdvert::probeStopsCleanly()
{
    CTestHttpServer server;
    CTestHttpServer::SReply silent;
    silent.hang = true;
    server.plan = {silent};
    QVERIFY(server.listen());
    const QString url = server.url(QStringLiteral("/AD/AD1.htm"));
    std::atomic<bool> flag{false};

    {
        CAdvertProbeThread never(url, flag, 20, 2000);
        never.Stop(); // never started
    }
    {
        CAdvertProbeThread early(url, flag, 20, 2000);
        early.start();
        early.Stop(); // before the first attempt
        QVERIFY(early.isFinished());
    }
    {
        // With an attempt in flight that would take far longer than the test.
        CAdvertProbeThread busy(url, flag, 20, 600000);
        busy.start();
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests.isEmpty(), 10000);
        busy.Stop();
        QVERIFY(busy.isFinished());
        busy.Stop(); // twice is harmless
    }
    {
        auto destroyed = std::make_unique<CAdvertProbeThread>(url, flag, 20, 600000);
        destroyed->start();
        destroyed.reset(); // the destructor stops it
    }
    QVERIFY(!flag.load());
}

void TestAdvert::probeOffWithoutUrl()
{
    std::atomic<bool> flag{false};
    CAdvertProbeThread probe(QString(), flag, 20, 2000);
    CAttemptLog attempts(probe);
    probe.start();
    QVERIFY(probe.wait(10000));
    QCOMPARE(attempts.taken(), QList<int>());
    QVERIFY(!flag.load());
}

// With http_proxy set, the probe and the page go through the proxy (here the
// test server, standing in for it), asking for the whole address; a host in
// no_proxy is reached directly.
void TestAdvert::proxyFromTheSystem()
{
    CTestHttpServer proxy;
    CTestHttpServer::SReply page;
    page.body = "<html><body><p>through the proxy</p></body></html>";
    proxy.plan = {page};
    QVERIFY(proxy.listen());
    const QByteArray oldProxy = qgetenv("http_proxy");
    const QByteArray oldNoProxy = qgetenv("no_proxy");
    qputenv("http_proxy", "http://ann:s3cret@127.0.0.1:" + QByteArray::number(proxy.port()));
    qputenv("no_proxy", "direct.invalid");
    const auto restore = qScopeGuard([&] {
        qputenv("http_proxy", oldProxy);
        qputenv("no_proxy", oldNoProxy);
    });
    const QString address = QStringLiteral("http://advert.invalid/AD/AD1.htm");

    std::atomic<bool> flag{false};
    CAdvertProbeThread probe(address, flag, 20, 2000);
    probe.start();
    QTRY_VERIFY_WITH_TIMEOUT(flag.load(), 10000);
    QCOMPARE(proxy.requests.first(), address);
    const QList<QByteArray> head = proxy.heads.first().split('\n');
    QVERIFY(head.contains("Host: advert.invalid\r"));
    QVERIFY(head.contains("Proxy-Authorization: Basic " + QByteArray("ann:s3cret").toBase64() + "\r"));

    CWebBrowser2 browser;
    QSignalSpy loaded(&browser, &CWebBrowser2::pageLoaded);
    browser.Navigate(address);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.at(0).at(0).toBool(), true);
    QVERIFY(browser.toPlainText().contains(QStringLiteral("through the proxy")));
    QCOMPARE(proxy.requests.last(), address);

    // A host the proxy is not for: the probe goes there directly (and finds nothing).
    std::atomic<bool> direct{false};
    CAdvertProbeThread probeDirect(QStringLiteral("http://direct.invalid/AD/AD1.htm"), direct, 20, 2000);
    CAttemptLog attempts(probeDirect);
    const qsizetype before = proxy.requests.size();
    probeDirect.start();
    QTRY_VERIFY_WITH_TIMEOUT(!attempts.codes.isEmpty(), 10000);
    QVERIFY(!direct.load());
    QCOMPARE(proxy.requests.size(), before);
}

void TestAdvert::embeddedFiles()
{
    const QString page = QString::fromUtf8(readAll(kFallbackPageResource));
    QVERIFY(page.contains(
        QStringLiteral("<a href=\"%1\" target=\"_blank\"><img src=\"1.png\"").arg(kDefaultHomeUrl)));
    QVERIFY(page.contains(QLatin1String("scroll=\"no\"")));

    QImage picture;
    QVERIFY(picture.loadFromData(readAll(kFallbackPictureResource), "PNG"));
    QCOMPARE(picture.size(), QSize(408, 60));
}

void TestAdvert::prepareReplacesEarlierFiles()
{
    CWorkingDir dir;
    for (const char* name : {"2.htm", "1.png"}) {
        QFile stale(dir.path() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(5000, 'x'));
    }
    PrepareAdvertFiles();
    QCOMPARE(fallbackPagePath, dir.path() + QStringLiteral("/2.htm"));
    QCOMPARE(fallbackPicturePath, dir.path() + QStringLiteral("/1.png"));
    QCOMPARE(readAll(fallbackPagePath), readAll(kFallbackPageResource));
    QCOMPARE(readAll(fallbackPicturePath), readAll(kFallbackPictureResource));
}

void TestAdvert::extractFailures_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("target"); // relative to a fresh directory
    QTest::addColumn<bool>("written");
    QTest::newRow("written") << kFallbackPictureResource << "1.png" << true;
    QTest::newRow("no such resource") << ":/advert/3.htm"
                                      << "3.htm" << false;
    QTest::newRow("target is a directory") << kFallbackPageResource << "adir" << false;
    QTest::newRow("directory missing") << kFallbackPageResource << "missing/2.htm" << false;
}

void TestAdvert::extractFailures()
{
    QFETCH(QString, resource);
    QFETCH(QString, target);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("adir")));
    const QString path = dir.path() + QLatin1Char('/') + target;
    QCOMPARE(ExtractResourceToFile(resource, path), written);
    if (written)
        QCOMPARE(readAll(path), readAll(resource));
    else
        QVERIFY(!QFileInfo(path).isFile());
}

void TestAdvert::prepareWhereFilesCannotBeWritten()
{
    // Names taken by directories stand for any place the files cannot be written.
    CWorkingDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2.htm")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("1.png")));
    PrepareAdvertFiles();
    QCOMPARE(fallbackPagePath, dir.path() + QStringLiteral("/2.htm"));
    QVERIFY(QFileInfo(fallbackPagePath).isDir());

    // The page control still goes to the page and shows what it finds: nothing.
    CWebBrowser2 browser;
    browser.Navigate(fallbackPagePath);
    QCOMPARE(browser.address(), fallbackPagePath);
    QVERIFY(browser.toPlainText().isEmpty());
}

void TestAdvert::fallbackPageShowsBanner()
{
    CWorkingDir dir;
    PrepareAdvertFiles();
    CWebBrowser2 browser;
    browser.resize(600, 60);
    browser.Navigate(fallbackPagePath);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));

    const QImage banner = browser.document()
                              ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("1.png")))
                              .value<QImage>();
    QCOMPARE(banner.size(), QSize(408, 60));
    // No margins: the picture starts at the top left corner.
    QCOMPARE(browser.document()->documentLayout()->hitTest(QPointF(0, 0), Qt::ExactHit), 0);
    // The line is a little taller than the band; the wheel must not shift the banner.
    QWheelEvent wheel(QPointF(20, 20), browser.mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(browser.viewport(), &wheel);
    QCOMPARE(browser.verticalScrollBar()->value(), 0);

    m_opened.clear();
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(m_opened, QList<QUrl>{QUrl(kDefaultHomeUrl)});
    QCOMPARE(browser.navigateCount(), 1);
    QCOMPARE(browser.address(), fallbackPagePath);
}

void TestAdvert::webPageWithPicture()
{
    CTestHttpServer server;
    CTestHttpServer::SReply page;
    // A page from a server in the mainland, in its own code page.
    page.body = QStringEncoder("GB18030").encode(QStringLiteral(
        "<html><body><p>称重</p><a href=\"more.htm\"><img src=\"img/b.png\"></a></body></html>"));
    page.contentType = "text/html; charset=GB18030";
    server.routes.insert(QStringLiteral("/AD/AD1.htm"), page);
    CTestHttpServer::SReply picture;
    picture.body = pngBytes(120, 90);
    picture.contentType = "image/png";
    server.routes.insert(QStringLiteral("/AD/img/b.png"), picture);
    QVERIFY(server.listen());

    CWebBrowser2 browser;
    browser.resize(400, 200);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QSignalSpy loaded(&browser, &CWebBrowser2::pageLoaded);
    QSignalSpy pictures(&browser, &CWebBrowser2::imageLoaded);
    browser.Navigate(server.url(QStringLiteral("/AD/AD1.htm")));
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.at(0).at(0).toBool(), true);
    QVERIFY(browser.toPlainText().contains(QStringLiteral("称重")));

    QTRY_COMPARE_WITH_TIMEOUT(pictures.size(), 1, 10000);
    QCOMPARE(pictures.at(0).at(0).toUrl(), QUrl(server.url(QStringLiteral("/AD/img/b.png"))));
    QCOMPARE(server.requests.count(QStringLiteral("/AD/img/b.png")), 1);
    // Laid out again with the picture's own size.
    QTRY_VERIFY_WITH_TIMEOUT(browser.document()->size().height() >= 90, 5000);

    // The picture's link, relative to the page, opens outside.
    m_opened.clear();
    const QRectF text =
        browser.document()->documentLayout()->blockBoundingRect(browser.document()->lastBlock());
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, text.topLeft().toPoint() + QPoint(30, 30));
    QCOMPARE(m_opened, QList<QUrl>{QUrl(server.url(QStringLiteral("/AD/more.htm")))});
    QCOMPARE(browser.navigateCount(), 1);
    QVERIFY(!server.requests.contains(QStringLiteral("/AD/more.htm")));
}

void TestAdvert::failedWebPageKeepsPageShown()
{
    CWorkingDir dir;
    PrepareAdvertFiles();
    CTestHttpServer server;
    server.plan = {status(404)};
    QVERIFY(server.listen());

    CWebBrowser2 browser;
    browser.Navigate(fallbackPagePath);
    const QString shown = browser.toHtml();
    QSignalSpy loaded(&browser, &CWebBrowser2::pageLoaded);
    browser.Navigate(server.url(QStringLiteral("/AD/AD1.htm")));
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.at(0).at(0).toBool(), false);
    QCOMPARE(browser.toHtml(), shown);
}

void TestAdvert::hostsNavigateOnce()
{
    CWorkingDir dir;
    PrepareAdvertFiles();
    CTestHttpServer server;
    server.plan = {status(200)};
    QVERIFY(server.listen());
    const QString advertUrl = server.url(QStringLiteral("/AD/AD1.htm"));
    std::atomic<bool> online{false};

    QWidget mainWindow;
    mainWindow.resize(800, 400);
    auto* mainPanel =
        new CAdvertPanel(&mainWindow, CAdvertPanel::BandRect(&mainWindow, 290), advertUrl, online);
    mainPanel->Start();
    CWebBrowser2* mainBrowser = mainWindow.findChild<CWebBrowser2*>(QStringLiteral("advertBrowser"));
    QCOMPARE(mainBrowser, mainPanel->browser());
    QCOMPARE(mainBrowser->geometry(), QRect(290, 2, 510, 60));
    QCOMPARE(mainBrowser->address(), fallbackPagePath);

    mainPanel->OnAdvertTimer(); // still offline
    QVERIFY(!mainPanel->advertNavigated());
    QCOMPARE(mainBrowser->navigateCount(), 1);

    online = true;
    mainPanel->OnAdvertTimer();
    QVERIFY(mainPanel->advertNavigated());
    QCOMPARE(mainBrowser->address(), advertUrl);
    mainPanel->OnAdvertTimer();
    QCOMPARE(mainBrowser->navigateCount(), 2);
    QVERIFY(mainPanel->timerActive());

    // Records browsers opened afterwards: the fallback page first, the advert page at the
    // first tick of their own timer, once. The main window is not sent again.
    for (int round = 0; round < 2; ++round) {
        QWidget records;
        records.resize(700, 300);
        CAdvertPanel recordsPanel(&records, CAdvertPanel::BandRect(&records, 275), advertUrl, online);
        recordsPanel.Start();
        QCOMPARE(recordsPanel.browser()->geometry(), QRect(275, 2, 425, 60));
        QCOMPARE(recordsPanel.browser()->address(), fallbackPagePath);
        QVERIFY(!recordsPanel.advertNavigated());
        QTRY_VERIFY_WITH_TIMEOUT(recordsPanel.advertNavigated(), 10000);
        QCOMPARE(recordsPanel.browser()->address(), advertUrl);
        QCOMPARE(recordsPanel.browser()->navigateCount(), 2);
    }
    QCOMPARE(mainBrowser->navigateCount(), 2);
}

QTEST_MAIN(TestAdvert)
#include "tst_advert.moc"
