#include "SearchMatcher.h"

#include <algorithm>

namespace qm {

SearchMatcher::SearchMatcher(const QString &typed)
    : m_query(typed)
{
}

SearchMatcher::Slot &SearchMatcher::slotFor(const QChar *data, qsizetype size) const
{
    // Kept at most half full, so a probe ends soon at the buffer or a gap.
    if (2 * (m_held.size() + 1) > m_slots.size()) {
        std::vector<Slot> old(std::max<size_t>(64, 2 * m_slots.size()));
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.data)
                slotFor(slot.data, slot.size) = slot;
        }
    }
    const size_t mask = m_slots.size() - 1;
    size_t at = size_t((quintptr(data) >> 3) * 0x9E3779B97F4A7C15ULL >> 20) & mask;
    while (m_slots[at].data && (m_slots[at].data != data || m_slots[at].size != size))
        at = (at + 1) & mask;
    return m_slots[at];
}

bool SearchMatcher::matches(const QString &text) const
{
    if (m_query.isEmpty())
        return true;
    Slot &slot = slotFor(text.constData(), text.size());
    if (slot.data)
        return slot.matches;
    const bool found = m_query.matches(text);
    // The table may have grown while finding the slot; nothing moves after.
    slot = Slot{text.constData(), text.size(), found};
    m_held.push_back(text);
    return found;
}

bool SearchMatcher::matches(const Grant &grant) const
{
    if (m_query.isEmpty())
        return true;
    if (matches(grant.permission) || matches(grant.app.bestDisplayName()) || matches(grant.app.bestIdentifier()))
        return true;
    return grant.automationTarget
        && (matches(grant.automationTarget->bestDisplayName()) || matches(grant.automationTarget->bestIdentifier()));
}

} // namespace qm
