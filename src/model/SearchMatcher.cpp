/*
 * Tests the search text against single texts and whole grants; an empty query matches everything.
 * Grants go through the text overload, so repeated buffers reuse earlier answers.
 */
#include "SearchMatcher.h"

namespace qm {

SearchMatcher::SearchMatcher(const QString &typed)
    : m_query(typed)
{
}

bool SearchMatcher::matches(const QString &text) const
{
    if (m_query.isEmpty())
        return true;
    // Two texts can start at one address and differ in length, so the size must agree too.
    const auto it = m_seen.constFind(text.constData());
    if (it != m_seen.constEnd() && it->text.size() == text.size())
        return it->matches;
    const bool found = m_query.matches(text);
    m_seen.insert(text.constData(), Seen{text, found});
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
