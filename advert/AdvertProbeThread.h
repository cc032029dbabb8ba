// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QThread>

#include <atomic>

// Set once the advert page has answered with a success status; never cleared. Written only
// by the probe thread, read by the hosts' advert timers.
extern std::atomic<bool> advertOnline;

// Asks the advert page's server, every few seconds, whether the page is there: an HTTP/1.1 GET
// over a plain socket whose status line is all that counts (200 to 300 inclusive means online;
// the body is never read, redirects are not followed). On success it sets the flag and ends;
// otherwise it goes on for as long as it runs. One per process, started by the main window.
// Only http: addresses are probed; an empty address turns it off. The first attempt leaves one
// interval after start(), each further one an interval after the previous one ended.
class CAdvertProbeThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;
    static constexpr int kTimeoutMs = 2500;

    // The flag, the pause between attempts and the time an attempt may take can be changed
    // for tests; the program uses the defaults.
    explicit CAdvertProbeThread(const QString& advertUrl, std::atomic<bool>& online = advertOnline,
                                int intervalMs = kIntervalMs, int timeoutMs = kTimeoutMs,
                                QObject* parent = nullptr);
    // Stops the thread if it still runs.
    ~CAdvertProbeThread() override;

    // Ends the probe and waits for the thread: an attempt in flight is abandoned. Returns at
    // once even while a name lookup hangs (lookups run on a thread nobody waits for). Safe to
    // call before start(), after the thread ended on its own, and more than once.
    void Stop();

signals:
    // After every attempt, from the probe thread: the HTTP status, or 0 when no HTTP answer
    // came (refused, not resolved, timed out, not HTTP).
    void attemptFinished(int httpStatus);

protected:
    void run() override;

private:
    const QString m_url;
    std::atomic<bool>& m_online;
    const int m_intervalMs;
    const int m_timeoutMs;
};
