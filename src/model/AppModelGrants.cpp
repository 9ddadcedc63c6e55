/*
 * Answers questions about the displayed grants: which are shown, how each has changed, what its
 * journal entry says and whether its app is missing. rebuildDisplayGrants() stores the shown
 * grants with an index by id, and the filters and lookups here read from those.
 */
#include "AppModel.h"

#include "MissingPaths.h"
#include "PreparedScan.h"
#include "RowContext.h"
#include "SearchMatcher.h"
#include "SectionLists.h"
#include "TextQuery.h"

#include <QTimeZone>


namespace qm {

void AppModel::rebuildDisplayGrants()
{
    dropGroupings();
    // Screenshot mode ignores the defaultMacAppsOnly switch.
    DisplayGrants display =
        DisplayGrants::of(m_result.grants, !screenshotMode() && m_services.config.defaultMacAppsOnly);
    // The index holds positions in m_displayGrants, so the two must be replaced together. An old
    // index over a new list would return another grant or run past the end.
    m_displayGrants = std::move(display.shown);
    m_grantedGrants = std::move(display.granted);
    m_displayGrantIndex = std::move(display.index);
}

std::optional<GrantChangeKind> AppModel::changeKind(const Grant &grant) const
{
    return changeKindOf(m_changeMarkers, grant);
}

JournalEntry AppModel::entry(const Grant &grant) const
{
    return journalEntryOf(m_journalEntries, grant, now());
}

bool AppModel::isMissingAppOrFile(const Grant &grant) const
{
    return isMissingPath(grant.app.path, m_missingPathCache, m_services.pathExists);
}

// Asks the path service directly, without the cache that isMissingAppOrFile() passes along.
bool AppModel::pathIsMissing(const QString &path) const
{
    return !m_services.pathExists(path);
}

QList<Grant> AppModel::visibleGrants() const
{
    // The permission list's rows, less the apps the user trusts when asked to hide them.
    QList<Grant> grants = permissionAuditGrants();
    if (m_hideTrustedApps) {
        grants.removeIf([this](const Grant &grant) { return trustedAppKeys().contains(grant.app.bestIdentifier()); });
    }
    return grants;
}

bool AppModel::filterMatches(const Grant &grant, GrantFilter filter) const
{
    // Only the journal filters need the grant's entry; the others skip its lookup.
    switch (filter) {
    case GrantFilter::all: return true;
    case GrantFilter::changes: return changeKind(grant).has_value();
    case GrantFilter::missingApp: return isMissingAppOrFile(grant);
    // A note of nothing but spaces still counts as missing.
    case GrantFilter::needsNote: return entry(grant).note.trimmed().isEmpty();
    case GrantFilter::reviewDue: return entry(grant).isReviewDue(now(), calendarZone());
    case GrantFilter::reviewLater: return entry(grant).status == JournalStatus::reviewLater;
    case GrantFilter::removeSoon: return entry(grant).status == JournalStatus::removeSoon;
    case GrantFilter::highRisk: return grant.riskBand() == RiskBand::high;
    }
    // The switch has no default, so a compiler can warn about an unhandled enumerator; this line
    // covers a value outside the enumeration.
    return false;
}

QList<Grant> AppModel::filteredGrants() const
{
    const SearchMatcher search(m_searchText);
    QList<Grant> grants;
    for (const Grant &grant : std::as_const(m_displayGrants)) {
        // The filter runs first, and a grant it rejects is not searched.
        if (filterMatches(grant) && search.matches(grant))
            grants.append(grant);
    }
    return sortedGrants(std::move(grants), m_selectedSort, m_changeMarkers);
}

std::optional<Grant> AppModel::selectedGrant() const
{
    // A selected id whose grant is no longer displayed gives none, the same as no selection.
    return m_selectedGrantID ? displayedGrant(*m_selectedGrantID) : std::nullopt;
}

std::optional<Grant> AppModel::displayedGrant(const QString &grantID) const
{
    const auto it = m_displayGrantIndex.constFind(grantID);
    if (it == m_displayGrantIndex.constEnd())
        return std::nullopt;
    // Returned by value, so the caller's grant stays valid when the list is rebuilt.
    return m_displayGrants.at(*it);
}

} // namespace qm
