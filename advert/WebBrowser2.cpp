// SPDX-License-Identifier: GPL-3.0-or-later
#include "advert/WebBrowser2.h"

#include "controls/ToolBarEx.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

// Renders a local HTML file, or an http(s) page with its web pictures, in a read-only text
// browser. Navigate cancels the previous page's fetches and bumps a generation number. A web page
// arrives in onPageFinished. The document requests pictures through loadResource, and they land in
// onImageFinished, which drops answers of older generations. showHtml decodes the bytes and sets
// the base address that pictures and links resolve against.
constexpr int kPageTimeoutMs = 15000;

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The charset parameter of a Content-Type header value, if any.
QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        // The parameter name is matched without regard to case, and the value loses surrounding
        // spaces and quotes, so charset="utf-8" gives utf-8.
        if (p.toLower().startsWith("charset="))
            return p.mid(8).trimmed().replace('"', QByteArray());
    }
    return {};
}

} // namespace

CWebBrowser2::CWebBrowser2(QWidget* parent)
    : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::NoFocus);
    // The band is as wide as the window lets it be, a page often narrower: where
    // the page leaves room (and sets no background of its own) the band shows
    // the toolbar's colour, not a white gap.
    QPalette band = palette();
    band.setColor(QPalette::Base, QColor(CToolBarEx::BackgroundColor));
    setPalette(band);
    // A page never scrolls: the band shows its top left part, whatever the wheel or the text
    // cursor ask for (a line with a picture is a little taller than the picture).
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, bar, [bar](int value) {
            // Setting the value back to 0 raises valueChanged again with 0, which this test lets
            // pass, so the handler does not loop.
            if (value != 0)
                bar->setValue(0);
        });
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CWebBrowser2::openLink);
}

void CWebBrowser2::Navigate(const QString& address)
{
    ++m_navigateCount;
    m_address = address;
    // Cancelling first means a late page or picture reply for the previous address can no longer
    // replace what this call shows.
    cancelFetches();

    const QString trimmed = address.trimmed();
    const QUrl url(trimmed);
    if (isWebUrl(url)) {
        QNetworkRequest request(url);
        request.setTransferTimeout(kPageTimeoutMs);
        m_pageReply = net()->get(request);
        connect(m_pageReply, &QNetworkReply::finished, this,
                [this, reply = m_pageReply.data()] { onPageFinished(reply); });
        return;
    }

    QByteArray bytes;
    // A file: URL gives its local path; any other text is opened as a file name, so a relative
    // path is taken from the working directory.
    QFile file(url.isLocalFile() ? url.toLocalFile() : trimmed);
    if (!trimmed.isEmpty() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const QFileInfo info(file.fileName());
    // A missing or unreadable file is shown as an empty page with pageLoaded(false), and its
    // absolute address still becomes the base, so relative pictures resolve beside it.
    showHtml(bytes, {}, QUrl::fromLocalFile(info.absoluteFilePath()));
    emit pageLoaded(!bytes.isEmpty());
}

namespace {

// The system's proxy settings (http_proxy, https_proxy, no_proxy and the
// desktop's), as the reachability probe follows them.
class CSystemProxyFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return systemProxyForQuery(query);
    }
};

} // namespace

QNetworkAccessManager* CWebBrowser2::net()
{
    if (!m_net) {
        m_net = new QNetworkAccessManager(this);
        m_net->setProxyFactory(new CSystemProxyFactory);
    }
    return m_net;
}

void CWebBrowser2::cancelFetches()
{
    // Each image reply captures this value, and onImageFinished drops any reply whose value is
    // older.
    ++m_generation;
    if (m_pageReply) {
        m_pageReply->disconnect(this);
        m_pageReply->abort();
        m_pageReply->deleteLater();
    }
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_imageReplies)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    m_imageReplies.clear();
    m_pendingImages.clear();
    // Failed addresses are forgotten too, so a new page tries a picture again even if it failed
    // before.
    m_failedImages.clear();
}

void CWebBrowser2::onPageFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A network error, or any status outside 200 to 299, leaves the page already shown in place.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        emit pageLoaded(false);
        return;
    }
    showHtml(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->url());
    emit pageLoaded(true);
}

void CWebBrowser2::showHtml(const QByteArray& bytes, const QByteArray& contentType, const QUrl& base)
{
    // The encoding comes from the Content-Type charset first, then from what decoderForHtml
    // detects in the bytes, and last from UTF-8. A local file has no header, so it starts at the
    // second step.
    QStringDecoder decoder;
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty())
        decoder = QStringDecoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString html = decoder.decode(bytes);

    m_base = base;
    // The document's base drops file name, query and fragment, so relative names resolve in the
    // page's directory; m_base keeps the full address for loadResource and openLink.
    document()->setBaseUrl(base.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment));
    setHtml(html);
    document()->setDocumentMargin(0);
}

QVariant CWebBrowser2::loadResource(int type, const QUrl& name)
{
    const QUrl url = name.isRelative() ? m_base.resolved(name) : name;
    if (type != QTextDocument::ImageResource || !isWebUrl(url))
        return QTextBrowser::loadResource(type, url);
    // A failed address answers with nothing at once, so repeated layouts do not start the fetch
    // again.
    if (m_failedImages.contains(url))
        return {};

    // Asked for again at every layout and paint until it is there: fetch it only once.
    auto pending = m_pendingImages.find(url);
    if (pending != m_pendingImages.end()) {
        // The same picture can be asked for under several names, such as a relative one and an
        // absolute one; each name is kept so that each gets the image.
        pending->insert(name);
        return {};
    }
    m_pendingImages.insert(url, {name});
    QNetworkRequest request(url);
    request.setTransferTimeout(kPageTimeoutMs);
    QNetworkReply* reply = net()->get(request);
    m_imageReplies.append(reply);
    // The generation at request time travels with the reply, so a reply belonging to a page no
    // longer shown is dropped.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, url, generation = m_generation] { onImageFinished(reply, url, generation); });
    return {};
}

void CWebBrowser2::onImageFinished(QNetworkReply* reply, const QUrl& url, quint64 generation)
{
    reply->deleteLater();
    m_imageReplies.removeAll(reply);
    if (generation != m_generation)
        return;
    const QSet<QUrl> names = m_pendingImages.take(url);
    QImage image;
    if (reply->error() != QNetworkReply::NoError || !image.loadFromData(reply->readAll())) {
        m_failedImages.insert(url);
        return;
    }
    // The image is registered under every name the document used and under the resolved address,
    // so the document finds it among its added resources without calling loadResource again.
    for (const QUrl& name : names)
        document()->addResource(QTextDocument::ImageResource, name, image);
    document()->addResource(QTextDocument::ImageResource, url, image);
    // The picture's size is known only now: lay the page out again.
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
    emit imageLoaded(url);
}

void CWebBrowser2::openLink(const QUrl& link)
{
    const QUrl url = link.isRelative() ? m_base.resolved(link) : link;
    // An address that is still invalid after resolving is ignored; a valid one, web or local, goes
    // to the desktop's handler.
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
