// SPDX-License-Identifier: GPL-3.0-or-later
#include "advert/AdvertPanel.h"

#include "advert/AdvertFiles.h"
#include "advert/WebBrowser2.h"

#include <algorithm>

// Shows the fallback page in the host's page control, then polls on a timer until the shared
// online flag is set, and then navigates once to the advert page. The constructor places and shows
// the control and wires the timer. Start must follow, and must come after PrepareAdvertFiles has
// set the fallback path; otherwise Navigate gets an empty path and shows an empty page.
CAdvertPanel::CAdvertPanel(QWidget* host, const QRect& rect, const QString& advertUrl,
                           const std::atomic<bool>& online)
    : QObject(host)
    , m_browser(new CWebBrowser2(host))
    , m_advertUrl(advertUrl.trimmed())
    , m_online(online)
{
    m_browser->setObjectName(QStringLiteral("advertBrowser"));
    m_browser->setProperty("controlId", kControlId);
    m_browser->setGeometry(rect);
    m_browser->raise();
    m_browser->show();
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &CAdvertPanel::OnAdvertTimer);
}

QRect CAdvertPanel::BandRect(const QWidget* host, int left)
{
    return QRect(left, 2, std::max(0, host->width() - left), 60);
}

void CAdvertPanel::Start()
{
    m_browser->Navigate(fallbackPagePath);
    m_timer.start();
}

void CAdvertPanel::OnAdvertTimer()
{
    if (m_advertNavigated || m_advertUrl.isEmpty() || !m_online.load(std::memory_order_acquire))
        return;
    m_advertNavigated = true;
    m_browser->Navigate(m_advertUrl);
}
