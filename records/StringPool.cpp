#include "records/StringPool.h"

namespace {

quint32 hashOf(QStringView text)
{
    // FNV-1a over the code units: cheap, and good enough for cell texts.
    quint32 h = 2166136261u;
    for (QChar c : text) {
        h = (h ^ c.unicode()) * 16777619u;
    }
    return h;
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
    m_hashes.clear();
    m_slots.assign(1024, 0);
}

quint32 CStringPool::intern(QStringView text)
{
    const quint32 h = hashOf(text);
    const size_t mask = m_slots.size() - 1;
    size_t slot = h & mask;
    while (m_slots[slot] != 0) {
        const quint32 id = m_slots[slot] - 1;
        if (m_hashes[id] == h && at(id) == text)
            return id;
        slot = (slot + 1) & mask;
    }
    const auto id = static_cast<quint32>(m_ends.size());
    m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
    m_ends.push_back(m_text.size());
    m_hashes.push_back(h);
    m_slots[slot] = id + 1;
    // Keep the table at most half full so probes stay short.
    if (m_ends.size() * 2 > m_slots.size())
        grow();
    return id;
}

void CStringPool::grow()
{
    m_slots.assign(m_slots.size() * 2, 0);
    const size_t mask = m_slots.size() - 1;
    for (quint32 id = 0; id < m_hashes.size(); ++id) {
        size_t slot = m_hashes[id] & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = id + 1;
    }
}
