// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/StringPool.h"

#include <QHash>

namespace {

quint32 hashOf(QStringView text)
{
    // Seed 0 gives a text the same hash on every call, which the hashes stored in the slots and
    // the rehash in grow() rely on.
    return static_cast<quint32>(qHash(text, 0));
}

quint64 slotFor(quint32 hash, quint32 id)
{
    // The id is stored plus one so that a zero slot means free: id 0 with hash h becomes h << 32 |
    // 1.
    return (quint64(hash) << 32) | (id + 1);
}

} // namespace

CStringPool::CStringPool()
{
    clear();
}

void CStringPool::clear()
{
    m_text.clear();
    m_ends.clear();
    // The slot count stays a power of two (1024, then doubled by grow), so hash & mask picks a
    // text's first slot.
    m_slots.assign(1024, 0);
}

quint32 CStringPool::intern(QStringView text)
{
    const quint32 h = hashOf(text);
    const size_t mask = m_slots.size() - 1;
    size_t slot = h & mask;
    // Linear probing ends because a free slot always exists: the table is kept at most half full.
    while (m_slots[slot] != 0) {
        const quint64 entry = m_slots[slot];
        if (quint32(entry >> 32) == h) {
            const quint32 id = quint32(entry) - 1;
            if (at(id) == text)
                return id;
        }
        slot = (slot + 1) & mask;
    }
    const auto id = static_cast<quint32>(m_ends.size());
    m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
    m_ends.push_back(m_text.size());
    m_slots[slot] = slotFor(h, id);
    // Keep the table at most half full so probes stay short.
    if (m_ends.size() * 2 > m_slots.size())
        grow();
    return id;
}

void CStringPool::grow()
{
    std::vector<quint64> old(m_slots.size() * 2, 0);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (quint64 entry : old) {
        if (entry == 0)
            continue;
        size_t slot = (entry >> 32) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = entry;
    }
}
