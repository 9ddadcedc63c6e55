#include "SectionLists.h"

namespace qm {

namespace {

// The granted grants the settings leave visible that `keep` keeps, copying only those.
template <typename Keep>
QList<Grant> visibleGrantsWhere(const RowContext &context, const QList<Grant> &grantedGrants,
                                const GrantVisibility &visibility, Keep keep)
{
    QList<Grant> grants;
    for (const Grant &grant : grantedGrants) {
        if (!visibility.showAllPermissions && !grant.isEverydayPermission())
            continue;
        if (visibility.hideDeletedApps && context.isMissing(grant.app.path))
            continue;
        if (visibility.hideTrustedApps && context.trustedAppKeys.contains(grant.app.bestIdentifier()))
            continue;
        if (keep(grant))
            grants.append(grant);
    }
    return grants;
}

} // namespace

QList<Grant> recentSectionGrants(const RowContext &context, const QList<Grant> &grantedGrants,
                                 const GrantVisibility &visibility)
{
    QList<Grant> grants = visibleGrantsWhere(context, grantedGrants, visibility, [&context](const Grant &grant) {
        return context.changeMarkers.contains(grant.journalKey());
    });
    return sortedGrants(std::move(grants), GrantSort::change, context.changeMarkers);
}

QList<Grant> needsAttentionSectionGrants(const RowContext &context, const QList<Grant> &grantedGrants,
                                         const GrantVisibility &visibility)
{
    QList<Grant> grants = visibleGrantsWhere(context, grantedGrants, visibility, [&context](const Grant &grant) {
        const JournalEntry journal = context.entry(grant);
        return journal.isReviewDue(context.now, context.zone) || context.isMissing(grant.app.path)
            || journal.status == JournalStatus::removeSoon;
    });
    return sortedGrants(std::move(grants), GrantSort::risk, context.changeMarkers);
}

QList<Grant> highRiskSectionGrants(const RowContext &context, const QList<Grant> &grantedGrants,
                                   const GrantVisibility &visibility)
{
    QList<Grant> grants = visibleGrantsWhere(context, grantedGrants, visibility,
                                             [](const Grant &grant) { return grant.riskBand() == RiskBand::high; });
    return sortedGrants(std::move(grants), GrantSort::risk, context.changeMarkers);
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
