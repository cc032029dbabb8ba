// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The advert panel's page control: shows a local HTML file or a web page, with its pictures,
// and nothing else. No scripts run (there is no script engine), no scroll bars, no frame, no
// margins. A click on a link opens it in the system's browser; the control never follows it.
class CWebBrowser2 : public QTextBrowser
{
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    // address: a local file path (or file: URL), or an http(s) URL. A local file is shown at
    // once (a missing one as an empty page). A web page is fetched in the background and
    // replaces what is shown when it arrives with a success status; on failure the page
    // shown stays. Pictures of a web page are fetched in the background too.
    void Navigate(const QString& address);

    // The address of the last Navigate, and how many there were.
    QString address() const { return m_address; }
    int navigateCount() const { return m_navigateCount; }

signals:
    // A web page navigation ended: shown (true) or failed (false). A local file: at once.
    void pageLoaded(bool ok);
    // A picture of the shown web page arrived and is shown.
    void imageLoaded(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void showHtml(const QByteArray& bytes, const QByteArray& contentType, const QUrl& base);
    void onPageFinished(QNetworkReply* reply);
    void onImageFinished(QNetworkReply* reply, const QUrl& url, quint64 generation);
    void openLink(const QUrl& link);
    void cancelFetches();
    QNetworkAccessManager* net();

    QNetworkAccessManager* m_net = nullptr; // made at the first web address
    QPointer<QNetworkReply> m_pageReply;
    QList<QPointer<QNetworkReply>> m_imageReplies;
    // Resource names as the document asked for them, by the web address they were fetched from.
    QHash<QUrl, QSet<QUrl>> m_pendingImages;
    QSet<QUrl> m_failedImages;
    QUrl m_base; // the address of the page shown; links and pictures resolve against it
    QString m_address;
    int m_navigateCount = 0;
    quint64 m_generation = 0; // bumped by every navigation; late answers of older ones are dropped
};
