// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ScaleDecoder.h"
#include "capture/ScaleRequester.h"

#include <QtTest>

// The requester against a live decoder; the port is a list of what was written.
class TestRequester : public QObject
{
    Q_OBJECT

    SLineLayout m_layout;
    SReading m_reading;
    std::unique_ptr<CScaleDecoder> m_decoder;
    std::unique_ptr<CScaleRequester> m_requester;
    QList<QByteArray> m_written;
    bool m_portTakes = true;

    void line(const QByteArray& text)
    {
        const QByteArray bytes = text + "\r\n";
        m_decoder->feed(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
                        nullptr);
    }
    // What the committer does once the scale has been silent for a burst end.
    void endBurst() { m_decoder->takeEndedBursts(CScaleDecoder::Clock::now(), true); }

private slots:
    void init()
    {
        m_layout = SLineLayout();
        m_layout.lineType.fill(Text);
        m_decoder = std::make_unique<CScaleDecoder>(m_layout, m_reading, 1252);
        m_decoder->setBurstEnd(std::chrono::milliseconds(100));
        m_written.clear();
        m_portTakes = true;
        m_requester = std::make_unique<CScaleRequester>(*m_decoder, [this](const QByteArray& bytes) {
            if (m_portTakes)
                m_written << bytes;
            return m_portTakes;
        });
    }

    // Without a command nothing is ever written, whatever asks.
    void noCommandSendsNothing()
    {
        m_requester->setPortOpen(true);
        m_requester->setInterval(1);
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::NoCommand);
        QVERIFY(!m_requester->intervalTimer().isActive());
        QTest::qWait(50);
        QVERIFY(m_written.isEmpty());
    }

    void closedPortAndRefusedWrite()
    {
        m_requester->setCommand("SI\r\n");
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::PortClosed);
        m_requester->setPortOpen(true);
        m_portTakes = false; // the device is away
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::Failed);
        m_portTakes = true;
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::Sent);
        QCOMPARE(m_written, QList<QByteArray>({"SI\r\n"}));
    }

    // A request asked for while a printout arrives waits until its burst has
    // ended, and then goes out once.
    void noRequestWhileABurstArrives()
    {
        m_requester->setCommand("P\r\n");
        m_requester->setPortOpen(true);
        line("G: 1.00kg");
        QVERIFY(m_decoder->burstInProgress());
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::Waiting);
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::Waiting); // still one request
        QTest::qWait(200);
        QVERIFY(m_written.isEmpty());
        endBurst();
        QTRY_COMPARE(m_written, QList<QByteArray>({"P\r\n"}));
        QTest::qWait(100);
        QCOMPARE(m_written.size(), 1);
    }

    // After a request, the next waits for the answer: until it has arrived and
    // ended, or the answer's time has passed without one.
    void nextRequestWaitsForTheAnswer()
    {
        m_requester->setCommand("S\r\n");
        m_requester->setPortOpen(true);
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::Sent);
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::Waiting);
        QTest::qWait(100);
        QCOMPARE(m_written.size(), 1);
        line("S S     12.50 g"); // the answer
        QTest::qWait(100);
        QCOMPARE(m_written.size(), 1);
        endBurst();
        QTRY_COMPARE(m_written.size(), 2);

        // A scale that never answers holds the next request for the answer's time only.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(m_requester->requestNow(), CScaleRequester::EResult::Waiting);
        QTRY_COMPARE_WITH_TIMEOUT(m_written.size(), 3, 5000);
        QVERIFY(clock.elapsed() >= CScaleRequester::kAnswerWait.count() - 100);
    }

    // The interval sends while the port is open, and stops with it.
    void intervalRunsWhileOpen()
    {
        m_requester->setCommand("W\r\n");
        m_requester->setInterval(1);
        QVERIFY(!m_requester->intervalTimer().isActive());
        m_requester->setPortOpen(true);
        QVERIFY(m_requester->intervalTimer().isActive());
        QTRY_COMPARE_WITH_TIMEOUT(m_written.size(), 2, 5000);
        QCOMPARE(m_written, QList<QByteArray>({"W\r\n", "W\r\n"}));
        m_requester->setPortOpen(false);
        QVERIFY(!m_requester->intervalTimer().isActive());
        m_requester->setPortOpen(true);
        m_requester->setInterval(0);
        QVERIFY(!m_requester->intervalTimer().isActive());
    }
};

QTEST_GUILESS_MAIN(TestRequester)
#include "tst_requester.moc"
