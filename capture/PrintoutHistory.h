// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <mutex>

// The raw bytes of the scale's last few printouts, as they arrived: what the
// settings dialog reads with the operator's choices, shows byte by byte and saves
// for `tarelog decode`.
//
// The reader thread appends each chunk as it arrives; the committer ends the
// burst when it takes the decoder's; the window reads copies. One lock guards
// everything, and no call blocks on anything but that lock.
//
// Bounded: at most kMaxBursts (or the number set) ended bursts and kMaxBytes of them in all (the
// newest always stays), and a burst keeps at most its first kMaxBytes bytes
// (the lines the layout's counts refer to) and counts the rest.
class CPrintoutHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxBursts = 5;
    static constexpr qsizetype kMaxBytes = 16 * 1024;

    struct SPrintout
    {
        QByteArray bytes;
        qint64 droppedBytes = 0; // received beyond kMaxBytes and not kept
        QDateTime time;          // when it ended; null while it is open
        quint64 serial = 0;      // 1 for the first burst ended, and so on; 0 for none
    };

    explicit CPrintoutHistory(QObject* parent = nullptr);

    // A chunk as the port delivered it; any thread.
    void append(const unsigned char* bytes, int count);
    // Ends the burst at its last line end (LF). Bytes after it have not made a
    // line yet: like the decoder's line buffer, they start the next burst.
    // Nothing happens while no line has ended.
    void endBurst();

    // How many ended bursts are kept (kMaxBursts unless set): a scale that
    // streams its weight ends one a sample, and the operator wants to see a few dozen.
    void setMaxBursts(int bursts);

    // The last burst ended; serial 0 when none has.
    SPrintout last() const;
    // The ended bursts, oldest first.
    QList<SPrintout> printouts() const;
    // The bytes received since the last burst ended.
    SPrintout pending() const;

signals:
    // Bytes arrived or a burst ended. Emitted on the thread that called; connect
    // to it from another thread and the call is queued.
    void changed();

private:
    mutable std::mutex m_lock;
    QList<SPrintout> m_ended;
    SPrintout m_open;
    quint64 m_serial = 0;
    int m_maxBursts = kMaxBursts;
};
