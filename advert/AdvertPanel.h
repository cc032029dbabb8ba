// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "advert/AdvertProbeThread.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <atomic>

class CWebBrowser2;

// The advert strip of a host window (main window, records browser): the page control as the
// host's child 101, first showing the local fallback page, and the host's advert timer that
// sends the control to the advert page once the probe has found it online. Lives on the
// user-interface thread; the host owns it as a child object.
class CAdvertPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kControlId = 101;
    static constexpr int kTimerMs = 3000;

    // Creates the page control as a visible child of host in rect (host client pixels), at the
    // top of the sibling order; see BandRect(). advertUrl empty: the control never leaves the
    // fallback page. The flag can be changed for tests; hosts use the process flag.
    CAdvertPanel(QWidget* host, const QRect& rect, const QString& advertUrl,
                 const std::atomic<bool>& online = advertOnline);

    // The band from x = left to the host's right edge and from y = 2 to y = 62.
    static QRect BandRect(const QWidget* host, int left);

    // Shows the fallback page (fallbackPagePath) and starts the advert timer.
    void Start();
    // The timer's tick: the first one that finds the flag set sends the control to the advert
    // page; every other tick does nothing. Public so that a host or a test can drive it.
    void OnAdvertTimer();

    CWebBrowser2* browser() const { return m_browser; }
    bool advertNavigated() const { return m_advertNavigated; }
    bool timerActive() const { return m_timer.isActive(); }

private:
    CWebBrowser2* m_browser;
    QTimer m_timer;
    const QString m_advertUrl;
    const std::atomic<bool>& m_online;
    bool m_advertNavigated = false;
};
