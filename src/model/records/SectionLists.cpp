#include "SectionLists.h"

#include "GrantSort.h"

#include <algorithm>

namespace qm {

namespace {

bool isVisible(const RowContext &context, const Grant &grant, const GrantVisibility &visibility)
{
    if (!visibility.showAllPermissions && !grant.isEverydayPermission())
        return false;
    if (visibility.hideDeletedApps && context.isAppOrFileMissing(grant))
        return false;
    return !(visibility.hideTrustedApps && context.trustedAppKeys.contains(grant.app.bestIdentifier()));
}

// Whether a grant's row belongs in Needs attention, as grantRow() would make it.
bool needsAttention(const RowContext &context, const Grant &grant)
{
    if (context.isAppOrFileMissing(grant))
        return true;
    const JournalEntry *entry = context.entryOrNone(grant);
    return entry && (entry->status == JournalStatus::removeSoon || context.isReviewDue(entry));
}

// The grants of a list's rows, for the sort orders.
struct RowGrants {
    const QList<GrantRow> &rows;
    qsizetype size() const { return rows.size(); }
    const Grant &at(qsizetype i) const { return *rows.at(i).grant; }
};

} // namespace

QList<SharedGrant> grantsByRisk(const SharedGrants &grantedGrants)
{
    const QList<SharedGrant> &shared = grantedGrants.shared();
    QList<SharedGrant> byRisk;
    byRisk.reserve(shared.size());
    for (const qsizetype place : sortedPlaces(grantedGrants, GrantSort::risk, {}))
        byRisk.append(shared.at(place));
    return byRisk;
}

SectionGrantRows sectionGrantRows(const RowContext &context, const QList<SharedGrant> &byRisk,
                                  const GrantVisibility &visibility)
{
    SectionGrantRows lists;
    // A subset of the risk order is in the risk order.
    for (const SharedGrant &grant : byRisk) {
        if (!isVisible(context, *grant, visibility))
            continue;
        const bool highRisk = grant->riskBand() == RiskBand::high;
        // Most grants land in no list: whether one does is looked up first,
        // and its whole row made only then.
        const bool changed = context.isChangedSinceReview(*grant);
        const bool attention = needsAttention(context, *grant);
        if (!highRisk && !changed && !attention)
            continue;
        GrantRow row = grantRow(context, grant);
        if (changed)
            lists.recent.append(row);
        if (attention)
            lists.needsAttention.append(row);
        if (highRisk)
            lists.highRisk.append(std::move(row));
    }
    // Changed since the review in the change order; the rows come in the
    // risk order, which the sort keeps among equals.
    const QList<qsizetype> places = sortedPlaces(GrantsView(RowGrants{lists.recent}), GrantSort::change, context.changeMarkers);
    QList<GrantRow> recent;
    recent.reserve(places.size());
    for (const qsizetype place : places)
        recent.append(std::move(lists.recent[place]));
    lists.recent = std::move(recent);
    return lists;
}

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
