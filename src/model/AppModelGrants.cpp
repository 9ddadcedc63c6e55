#include "AppModel.h"

#include "MissingPaths.h"
#include "PreparedScan.h"
#include "RowContext.h"
#include "SearchMatcher.h"
#include "SectionLists.h"
#include "TextOrder.h"
#include "TextQuery.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace qm {

void AppModel::rebuildDisplayGrants()
{
    dropGroupings();
    DisplayGrants display =
        DisplayGrants::of(m_result.grants, !screenshotMode() && m_services.config.defaultMacAppsOnly);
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
    return isMissingPath(grant.app.path, m_missingPathCache, presentPaths());
}

bool AppModel::appIsMissing(const AppGroup &group) const
{
    return isMissingPath(group.path, m_missingPathCache, presentPaths());
}

bool AppModel::pathIsMissing(const QString &path) const
{
    return qm::pathIsMissing(path, presentPaths());
}

const QSet<QString> *AppModel::presentPaths() const
{
    return screenshotMode() && m_screenshotData ? &m_screenshotData->presentPaths : nullptr;
}

bool AppModel::isDefaultMacPath(const QString &path)
{
    const QStringList &prefixes = defaultMacAppPathPrefixes();
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&path](const QString &prefix) { return path.startsWith(prefix); });
}

bool AppModel::isDefaultMacIdentity(const AppIdentity &identity)
{
    if (identity.path)
        return isDefaultMacPath(*identity.path);
    if (identity.bundleIdentifier) {
        const QString &identifier = *identity.bundleIdentifier;
        if (!identifier.startsWith(QLatin1String("com.apple.")))
            return false;
        const QStringList &excluded = nonDefaultAppleBundlePrefixes();
        return std::none_of(excluded.cbegin(), excluded.cend(),
                            [&identifier](const QString &prefix) { return identifier.startsWith(prefix); });
    }
    return false;
}

bool AppModel::isDefaultMacGrant(const Grant &grant)
{
    return isDefaultMacIdentity(grant.app)
        && (!grant.automationTarget || isDefaultMacIdentity(*grant.automationTarget));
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

bool AppModel::searchMatches(const Grant &grant) const
{
    return SearchMatcher(m_searchText).matches(grant);
}

bool AppModel::filterMatches(const Grant &grant, GrantFilter filter) const
{
    // Only the journal filters need the grant's entry; the others skip its lookup.
    switch (filter) {
    case GrantFilter::all: return true;
    case GrantFilter::changes: return changeKind(grant).has_value();
    case GrantFilter::missingApp: return isMissingAppOrFile(grant);
    case GrantFilter::needsNote: return entry(grant).note.trimmed().isEmpty();
    case GrantFilter::reviewDue: return entry(grant).isReviewDue(now(), calendarZone());
    case GrantFilter::reviewLater: return entry(grant).status == JournalStatus::reviewLater;
    case GrantFilter::removeSoon: return entry(grant).status == JournalStatus::removeSoon;
    case GrantFilter::highRisk: return grant.riskBand() == RiskBand::high;
    }
    return false;
}

int AppModel::changeSortRank(const std::optional<GrantChangeKind> &kind)
{
    return qm::changeSortRank(kind);
}

bool AppModel::comparePermission(const Grant &left, const Grant &right) const
{
    const int permission = TextOrder::plainCompare(left.permission, right.permission);
    if (permission != 0)
        return permission < 0;
    return TextOrder::plainLess(left.app.bestDisplayName(), right.app.bestDisplayName());
}

bool AppModel::compareApp(const Grant &left, const Grant &right) const
{
    const QLocale locale;
    const int app = TextOrder::plainCompare(locale.toLower(left.app.bestDisplayName()),
                                            locale.toLower(right.app.bestDisplayName()));
    if (app != 0)
        return app < 0;
    return comparePermission(left, right);
}

bool AppModel::compareRisk(const Grant &left, const Grant &right) const
{
    if (left.riskRank != right.riskRank)
        return left.riskRank > right.riskRank;
    return compareApp(left, right);
}

bool AppModel::compareRecent(const Grant &left, const Grant &right) const
{
    const int recent = TextOrder::plainCompare(left.lastModified.value_or(QString()),
                                               right.lastModified.value_or(QString()));
    if (recent != 0)
        return recent > 0;
    return compareRisk(left, right);
}

bool AppModel::compareChange(const Grant &left, const Grant &right) const
{
    const int l = changeSortRank(changeKind(left));
    const int r = changeSortRank(changeKind(right));
    if (l != r)
        return l < r;
    return compareRecent(left, right);
}

QList<Grant> AppModel::sort(QList<Grant> grants) const
{
    return sort(std::move(grants), m_selectedSort);
}

QList<Grant> AppModel::sort(QList<Grant> grants, GrantSort order) const
{
    return sortedGrants(std::move(grants), order, m_changeMarkers);
}

QList<Grant> AppModel::filteredGrants() const
{
    const SearchMatcher search(m_searchText);
    QList<Grant> grants;
    for (const Grant &grant : std::as_const(m_displayGrants)) {
        if (filterMatches(grant) && search.matches(grant))
            grants.append(grant);
    }
    return sort(std::move(grants));
}

std::optional<Grant> AppModel::selectedGrant() const
{
    if (!m_selectedGrantID)
        return std::nullopt;
    for (const Grant &grant : std::as_const(m_displayGrants)) {
        if (grant.id() == *m_selectedGrantID)
            return grant;
    }
    return std::nullopt;
}

} // namespace qm
