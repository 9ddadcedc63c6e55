/*
 * Derives the rows of the grant and app sections: a grant section first filters by the visibility
 * settings and its own test, then sorts the copies. Grants and app groups are filtered by separate
 * code, so a new visibility setting has to go into both. The change markers, keyed by journal key,
 * both choose the recent section's grants and order them.
 */
#include "SectionLists.h"

#include "TextOrder.h"

#include <QLocale>

#include <algorithm>

namespace qm {

namespace {

std::optional<GrantChangeKind> changeOf(const QMap<QString, GrantChangeKind> &changeMarkers, const Grant &grant)
{
    const auto it = changeMarkers.constFind(grant.journalKey());
    if (it == changeMarkers.constEnd())
        return std::nullopt;
    return *it;
}

// The granted grants the settings leave visible that `keep` keeps, copying only those.
template <typename Keep>
QList<Grant> visibleGrantsWhere(const RowContext &context, const QList<Grant> &grantedGrants,
                                const GrantVisibility &visibility, Keep keep)
{
    // `keep` runs last, on grants that passed the settings, so a section's test never sees a
    // hidden one.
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

// Lower ranks sort first: disabled 0, new 1, changed 2, and 3 for a grant without a marker.
int changeSortRank(const std::optional<GrantChangeKind> &kind)
{
    if (!kind)
        return 3;
    switch (*kind) {
    case GrantChangeKind::disabled: return 0;
    case GrantChangeKind::new_: return 1;
    case GrantChangeKind::changed: return 2;
    }
    return 3;
}

// Sorts small key records instead of the grants, then moves the grants out in that order. `grants`
// is taken by value, so a caller that moves its list in lets them be moved instead of copied.
QList<Grant> sortedGrants(QList<Grant> grants, GrantSort order, const QMap<QString, GrantChangeKind> &changeMarkers)
{
    if (grants.size() < 2)
        return grants;
    // The same orders as the comparators, with each grant's keys worked out once
    // instead of at every comparison.
    struct Keys {
        qsizetype index;
        int change;
        QString recent;
        std::int64_t rank;
        QString appLower;
        QString permission;
        QString appName;
    };
    const QLocale locale;
    // Only the change order reads this key; the others skip the marker lookup and store 3.
    const bool needChange = order == GrantSort::change;
    QList<Keys> keys;
    keys.reserve(grants.size());
    for (qsizetype i = 0; i < grants.size(); ++i) {
        const Grant &grant = grants.at(i);
        const QString name = grant.app.bestDisplayName();
        const int change = needChange ? changeSortRank(changeOf(changeMarkers, grant)) : 3;
        keys.append(Keys{i, change, grant.lastModified.value_or(QString()), grant.riskRank, locale.toLower(name),
                         grant.permission, name});
    }
    // Each order falls back on the one above it to break ties: change, recent, risk, app,
    // permission. Two new grants of equal date are therefore ordered by rank, then by lower-cased
    // app name, permission and app name.
    const auto permissionOrder = [](const Keys &l, const Keys &r) {
        if (const int c = TextOrder::plainCompare(l.permission, r.permission))
            return c < 0;
        return TextOrder::plainLess(l.appName, r.appName);
    };
    const auto appOrder = [&](const Keys &l, const Keys &r) {
        if (const int c = TextOrder::plainCompare(l.appLower, r.appLower))
            return c < 0;
        return permissionOrder(l, r);
    };
    const auto riskOrder = [&](const Keys &l, const Keys &r) {
        if (l.rank != r.rank)
            return l.rank > r.rank;
        return appOrder(l, r);
    };
    // The comparison is turned round, so later dates lead and a grant without one, held as empty
    // text, comes last.
    const auto recentOrder = [&](const Keys &l, const Keys &r) {
        if (const int c = TextOrder::plainCompare(l.recent, r.recent))
            return c > 0;
        return riskOrder(l, r);
    };
    const auto changeOrder = [&](const Keys &l, const Keys &r) {
        if (l.change != r.change)
            return l.change < r.change;
        return recentOrder(l, r);
    };
    switch (order) {
    // A stable sort keeps grants whose keys all tie in their incoming order.
    case GrantSort::risk: std::stable_sort(keys.begin(), keys.end(), riskOrder); break;
    case GrantSort::recent: std::stable_sort(keys.begin(), keys.end(), recentOrder); break;
    case GrantSort::app: std::stable_sort(keys.begin(), keys.end(), appOrder); break;
    case GrantSort::permission: std::stable_sort(keys.begin(), keys.end(), permissionOrder); break;
    case GrantSort::change: std::stable_sort(keys.begin(), keys.end(), changeOrder); break;
    }
    QList<Grant> sorted;
    sorted.reserve(grants.size());
    // Each index occurs once in the keys, so no grant is moved from twice.
    for (const Keys &k : std::as_const(keys))
        sorted.append(std::move(grants[k.index]));
    return sorted;
}

// Each sorts as compareChange and compareRisk do, with every grant's keys
// worked out once.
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
    // One reason is enough: a review due, a missing app or a status of removing soon. With
    // hideDeletedApps set the missing apps are already gone, so that test only adds grants while
    // they are shown.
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
    // Keeps the order of `all`. showAllPermissions is not looked at here, so the groups have to
    // reflect it already, as those built in PreparedScan::of do.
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
