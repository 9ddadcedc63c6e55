/*
 * Picks which grants and app groups each section list shows, and in what order. A grant first has
 * to pass the visibility settings, then a section's own test: a change marker, a need for
 * attention or high risk. The three *SectionGrants() functions each scan the grants and sort their
 * result, while sectionGrantRows() fills all three lists in one pass over grants already ordered
 * by grantsByRisk(). The two routes share isVisible() and needsAttention(), so a change to either
 * helper reaches both.
 */
#include "SectionLists.h"

#include "TextOrder.h"

#include <algorithm>

namespace qm {

namespace {

// Each setting can only hide a grant, and one that applies is enough. The trust test reads
// trustedAppKeys directly rather than isTrusted(), so a key held only in fullyTrustedAppKeys
// doesn't hide its grants.
bool isVisible(const RowContext &context, const Grant &grant, const GrantVisibility &visibility)
{
    if (!visibility.showAllPermissions && !grant.isEverydayPermission())
        return false;
    if (visibility.hideDeletedApps && context.isMissing(grant.app.path))
        return false;
    return !(visibility.hideTrustedApps && context.trustedAppKeys.contains(grant.app.bestIdentifier()));
}

// Whether a grant's row belongs in Needs attention, as grantRow() would make it.
bool needsAttention(const RowContext &context, const Grant &grant)
{
    if (context.isMissing(grant.app.path))
        return true;
    // Looks the entry up directly instead of through context.entry(), which would build a
    // placeholder for each grant without one. No entry means no attention, unless the app is
    // missing.
    const auto entry = context.journalEntries.constFind(grant.journalKey());
    return entry != context.journalEntries.constEnd()
        && (entry->status == JournalStatus::removeSoon || entry->isReviewDue(context.now, context.zone));
}

// The granted grants the settings leave visible that `keep` keeps, copying only those.
template <typename Keep>
QList<Grant> visibleGrantsWhere(const RowContext &context, const SharedGrants &grantedGrants,
                                const GrantVisibility &visibility, Keep keep)
{
    QList<Grant> grants;
    for (const Grant &grant : grantedGrants) {
        if (isVisible(context, grant, visibility) && keep(grant))
            grants.append(grant);
    }
    return grants;
}

} // namespace

QList<Grant> recentSectionGrants(const RowContext &context, const SharedGrants &grantedGrants,
                                 const GrantVisibility &visibility)
{
    QList<Grant> grants = visibleGrantsWhere(context, grantedGrants, visibility, [&context](const Grant &grant) {
        return context.changeMarkers.contains(grant.journalKey());
    });
    return sortedGrants(std::move(grants), GrantSort::change, context.changeMarkers);
}

QList<Grant> needsAttentionSectionGrants(const RowContext &context, const SharedGrants &grantedGrants,
                                         const GrantVisibility &visibility)
{
    QList<Grant> grants = visibleGrantsWhere(context, grantedGrants, visibility,
                                             [&context](const Grant &grant) { return needsAttention(context, grant); });
    return sortedGrants(std::move(grants), GrantSort::risk, context.changeMarkers);
}

QList<Grant> highRiskSectionGrants(const RowContext &context, const SharedGrants &grantedGrants,
                                   const GrantVisibility &visibility)
{
    QList<Grant> grants = visibleGrantsWhere(context, grantedGrants, visibility,
                                             [](const Grant &grant) { return grant.riskBand() == RiskBand::high; });
    return sortedGrants(std::move(grants), GrantSort::risk, context.changeMarkers);
}

// Sorts positions rather than grants, so the result shares the existing records and copies no
// Grant. The markers are passed empty, as the order wanted here is by risk alone. The result is
// the input sectionGrantRows() expects.
QList<SharedGrant> grantsByRisk(const SharedGrants &grantedGrants)
{
    const QList<SharedGrant> &shared = grantedGrants.shared();
    QList<SharedGrant> byRisk;
    byRisk.reserve(shared.size());
    for (const qsizetype place : sortedPlaces(grantedGrants, GrantSort::risk, {}))
        byRisk.append(shared.at(place));
    return byRisk;
}

// Precondition: byRisk is already in risk order. needsAttention and highRisk are never sorted here
// and simply inherit that order, so an unsorted input would leave both out of order.
SectionGrantRows sectionGrantRows(const RowContext &context, const QList<SharedGrant> &byRisk,
                                  const GrantVisibility &visibility)
{
    SectionGrantRows lists;
    // Stable sorts: a subset of the risk order is in the risk order, and
    // sorted by change it is in the change order, risk breaking the ties.
    for (const SharedGrant &grant : byRisk) {
        if (!isVisible(context, *grant, visibility))
            continue;
        const bool highRisk = grant->riskBand() == RiskBand::high;
        // Most grants land in no list: whether one does is looked up first,
        // and its whole row made only then.
        if (!highRisk && !context.changeMarkers.contains(grant.journalKey()) && !needsAttention(context, *grant))
            continue;
        GrantRow row = grantRow(context, grant);
        const bool attention = row.reviewDue || row.isMissing || row.journalStatus == JournalStatus::removeSoon;
        // The lists aren't exclusive: a changed, high-risk grant of a missing app goes into all
        // three. The move into highRisk therefore comes last, after the other lists have taken
        // their copies.
        if (row.change)
            lists.recent.append(row);
        if (attention)
            lists.needsAttention.append(row);
        if (highRisk)
            lists.highRisk.append(std::move(row));
    }
    // Pairs each row with its lastModified text, so that the comparisons don't fetch it through
    // the shared grant each time.
    QList<std::pair<GrantRow, QString>> recent;
    recent.reserve(lists.recent.size());
    for (GrantRow &row : lists.recent) {
        // Taken before the row is moved into the pair, since it is read through the row's grant.
        QString lastModified = row.grant->lastModified.value_or(QString());
        recent.append({std::move(row), std::move(lastModified)});
    }
    // Lower change rank first, then the greater lastModified text. Rows equal in both keep their
    // risk order, which std::sort would not guarantee.
    std::stable_sort(recent.begin(), recent.end(), [](const auto &l, const auto &r) {
        const int lc = changeSortRank(l.first.change);
        const int rc = changeSortRank(r.first.change);
        if (lc != rc)
            return lc < rc;
        return TextOrder::plainCompare(l.second, r.second) > 0;
    });
    // The moved-from rows are still in place, so the list has the right length and each slot is
    // just refilled in sorted order.
    for (qsizetype i = 0; i < recent.size(); ++i)
        lists.recent[i] = std::move(recent[i].first);
    return lists;
}

// Keeps the order of `all`. showAllPermissions plays no part here, as it concerns single grants
// rather than groups.
QList<AppGroup> listedAppGroups(const RowContext &context, const QList<AppGroup> &all,
                                const GrantVisibility &visibility, bool highRiskOnly)
{
    QList<AppGroup> groups;
    for (const AppGroup &group : all) {
        if (visibility.hideDeletedApps && context.isMissing(group.path))
            continue;
        if (visibility.hideTrustedApps && context.trustedAppKeys.contains(group.id))
            continue;
        if (highRiskOnly && !group.hasHighRisk())
            continue;
        groups.append(group);
    }
    return groups;
}

} // namespace qm
