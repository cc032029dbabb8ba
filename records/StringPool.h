// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The distinct cell texts of a workbook, each stored once. A sheet of 65,534
// rows holds close to a million texts, so they live in one UTF-16 buffer with
// end offsets and an open-addressing index of ids instead of one QString each.
class CStringPool
{
public:
    CStringPool();

    // The id of text, adding it when it is new. Ids count up from 0.
    quint32 intern(QStringView text);

    qsizetype size() const { return static_cast<qsizetype>(m_ends.size()); }
    QStringView at(quint32 id) const
    {
        const quint64 begin = id == 0 ? 0 : m_ends[id - 1];
        return QStringView(m_text.data() + begin, static_cast<qsizetype>(m_ends[id] - begin));
    }
    void clear();

private:
    void grow();

    std::vector<char16_t> m_text;
    std::vector<quint64> m_ends;
    // Each slot holds a text's hash (high half) and id + 1 (low half; 0 = free),
    // so a probe compares hashes without touching the texts.
    std::vector<quint64> m_slots;
};
