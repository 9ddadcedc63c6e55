/*
 * Turns a flat list of shared grants into the groups the app and permission lists show, and
 * filters the granted grants down to those the permission lists list. Grouping works on places,
 * that is indexes into the caller's list, so records stay shared and mostly integers get sorted.
 * GrantsByApp::of makes the places by app, and groupApps then reads the grants through them, so
 * both must be given the same list in the same order. groupPermissions makes its own places by
 * service and filters nothing itself, so its input is the output of permissionAuditGrants.
 */
#include "Groupings.h"

#include "TextRanks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qm {

namespace {

// The places of the grants in groups, in order of each key's first
// appearance, members in list order; `keys` learns each group's key.
template <typename Key>
QList<QList<qsizetype>> groupPlaces(const QList<SharedGrant> &grants, Key key, TextOrder::DistinctTexts &keys)
{
    // Each group's size counted first: its list is made once, at that size.
    std::vector<qsizetype> groupOf;
    groupOf.reserve(size_t(grants.size()));
    std::vector<qsizetype> sizes;
    for (qsizetype i = 0; i < grants.size(); ++i) {
        const qsizetype group = keys.indexOf(key(*grants.at(i)));
        // A new key gets the next index, equal to the number of groups so far, so `keys` must come
        // in empty. Keys a, b, a give groupOf 0, 1, 0 and sizes 2, 1, and in the end the groups
        // {0, 2} and {1}.
        if (group == qsizetype(sizes.size()))
            sizes.push_back(0);
        ++sizes[size_t(group)];
        groupOf.push_back(group);
    }
    QList<QList<qsizetype>> groups(qsizetype(sizes.size()));
    for (size_t group = 0; group < sizes.size(); ++group)
        groups[qsizetype(group)].reserve(sizes[group]);
    // Going up through the list keeps each group's places ascending. A group exists only because
    // some grant opened it, so none is empty and callers may take first() unchecked.
    for (qsizetype i = 0; i < grants.size(); ++i)
        groups[groupOf[size_t(i)]].append(i);
    return groups;
}

template <typename Key>
QList<QList<qsizetype>> groupPlaces(const QList<SharedGrant> &grants, Key key)
{
    TextOrder::DistinctTexts keys;
    return groupPlaces(grants, key, keys);
}

// Whether the permission lists show this granted grant.
bool audited(const Grant &grant, bool showAllPermissions, bool hideDeletedApps,
             const std::function<bool(const Grant &)> &isMissing)
{
    // The missing check comes last: isMissing is called only when deleted apps are hidden and the
    // permission itself would be shown.
    return (showAllPermissions || grant.isEverydayPermission()) && !(hideDeletedApps && isMissing(grant));
}

// Highest rank first; being stable, it leaves grants of equal rank in list order.
void sortByRiskRank(QList<SharedGrant> &grants)
{
    std::stable_sort(grants.begin(), grants.end(),
                     [](const SharedGrant &a, const SharedGrant &b) { return a->riskRank > b->riskRank; });
}

} // namespace

GrantsByApp GrantsByApp::of(const QList<SharedGrant> &displayGrants)
{
    GrantsByApp byApp;
    TextOrder::DistinctTexts apps;
    // `apps` numbers the keys just as the groups are numbered, which lets placesOf use a key's
    // index directly in m_places. Its index can be taken only after this call has filled it.
    byApp.m_places = groupPlaces(displayGrants, [](const Grant &grant) { return grant.app.bestIdentifier(); }, apps);
    byApp.m_apps = apps.takeIndex();
    return byApp;
}

QList<AppGroup> groupApps(const QList<SharedGrant> &shared, const GrantsByApp &byApp, bool showAllPermissions)
{
    const auto permitted = [showAllPermissions](const Grant &grant) {
        return showAllPermissions || grant.isEverydayPermission();
    };
    QList<AppGroup> groups;
    // Each app's places sorted out first, so that its lists are made at their size.
    std::vector<qsizetype> grantedAt;
    std::vector<qsizetype> deniedAt;
    const auto sharedAt = [&shared](const std::vector<qsizetype> &places) {
        QList<SharedGrant> grants;
        if (!places.empty())
            grants.reserve(qsizetype(places.size()));
        for (const qsizetype place : places)
            grants.append(shared.at(place));
        return grants;
    };
    for (const QList<qsizetype> &places : byApp.places()) {
        // Both lists are reused from app to app, so they must be emptied before the next app's
        // places go in.
        grantedAt.clear();
        deniedAt.clear();
        for (const qsizetype place : places) {
            const Grant &grant = *shared.at(place);
            if (!permitted(grant))
                continue;
            (grant.isGranted() ? grantedAt : deniedAt).push_back(place);
        }
        // An app holding nothing we show is left out, refused grants and all.
        if (grantedAt.empty())
            continue;
        QList<SharedGrant> granted = sharedAt(grantedAt);
        QList<SharedGrant> denied = sharedAt(deniedAt);
        sortByRiskRank(granted);
        sortByRiskRank(denied);
        AppGroup group;
        group.granted = std::move(granted);
        group.denied = std::move(denied);
        // The app's details come from its first grant in the list, even one not shown here, so
        // they stay the same whichever permissions are asked for.
        const Grant &first = *shared.at(places.first());
        group.id = first.app.bestIdentifier();
        group.name = first.app.bestDisplayName();
        group.nameIsIdentifier = first.app.isNamedByIdentifier();
        group.identifier = group.id;
        group.path = first.app.path;
        groups.append(std::move(group));
    }
    // By the highest rank, then name: the names ranked once in the user's
    // order, the sort then compares integers.
    const std::vector<int> nameRank =
        TextOrder::localizedRanks(size_t(groups.size()), [&](size_t i) { return groups.at(qsizetype(i)).name; });
    // Indexes are sorted rather than groups, because nameRank is indexed by a group's original
    // position.
    std::vector<qsizetype> order(size_t(groups.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        // `granted` is sorted by now and never empty here, so its first grant has the app's
        // highest rank. Refused grants don't count: an app granted rank 2 and refused rank 5 is
        // placed by 2.
        const auto ra = groups.at(a).granted.first().riskRank;
        const auto rb = groups.at(b).granted.first().riskRank;
        if (ra != rb)
            return ra > rb;
        return nameRank[size_t(a)] < nameRank[size_t(b)];
    });
    QList<AppGroup> sorted;
    sorted.reserve(groups.size());
    // Each index occurs once in `order`, so each group is moved from once; `groups` is spent
    // afterwards.
    for (const qsizetype place : order)
        sorted.append(std::move(groups[place]));
    return sorted;
}

// Copies each grant it keeps, in list order; the overload below applies the same test but shares
// the records.
QList<Grant> permissionAuditGrants(const SharedGrants &grantedGrants, bool showAllPermissions, bool hideDeletedApps,
                                   const std::function<bool(const Grant &)> &isMissing)
{
    QList<Grant> grants;
    for (const Grant &grant : grantedGrants) {
        if (audited(grant, showAllPermissions, hideDeletedApps, isMissing))
            grants.append(grant);
    }
    return grants;
}

QList<SharedGrant> permissionAuditGrants(const QList<SharedGrant> &grantedGrants, bool showAllPermissions,
                                         bool hideDeletedApps, const std::function<bool(const Grant &)> &isMissing)
{
    QList<SharedGrant> grants;
    for (const SharedGrant &grant : grantedGrants) {
        if (audited(*grant, showAllPermissions, hideDeletedApps, isMissing))
            grants.append(grant);
    }
    return grants;
}

QList<PermissionGroup> groupPermissions(const QList<SharedGrant> &auditGrants)
{
    // The apps' names ranked once in the user's order: the grants of each
    // permission are then sorted by integers, not by collating names again.
    const std::vector<int> nameRank = TextOrder::localizedRanks(
        size_t(auditGrants.size()), [&](size_t i) { return auditGrants.at(qsizetype(i))->app.bestDisplayName(); });
    QList<QList<qsizetype>> members = groupPlaces(auditGrants, [](const Grant &grant) { return grant.service; });
    QList<PermissionGroup> groups;
    groups.reserve(members.size());
    for (QList<qsizetype> &places : members) {
        // Taken before the places are sorted, so the group's texts and rank come from the first
        // grant in the list, not from the app whose name sorts first.
        const Grant &first = *auditGrants.at(places.first());
        PermissionGroup group{first.service, first.permission, first.explanation, first.riskBand(), first.riskRank, {}};
        // Places index auditGrants, and nameRank was made over that same list. Places 0, 2, 5 with
        // name ranks 4, 1, 2 become 2, 5, 0.
        std::stable_sort(places.begin(), places.end(),
                         [&nameRank](qsizetype a, qsizetype b) { return nameRank[size_t(a)] < nameRank[size_t(b)]; });
        QList<SharedGrant> grants;
        grants.reserve(places.size());
        for (const qsizetype place : std::as_const(places))
            grants.append(auditGrants.at(place));
        group.grants = std::move(grants);
        groups.append(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const PermissionGroup &a, const PermissionGroup &b) {
        if (a.riskRank != b.riskRank)
            return a.riskRank > b.riskRank;
        // Only a nonzero comparison decides here; names that collate as equal fall through to the
        // key, which differs between any two groups.
        if (const int byName = TextOrder::localizedCompare(a.displayName, b.displayName))
            return byName < 0;
        // Never leave the order to the grouping: the key decides a tie.
        return TextOrder::plainLess(a.id, b.id);
    });
    return groups;
}

// The ids are the apps' best identifiers, the keys that holdsPermissions looks up by bundle
// identifier.
QSet<QString> appKeys(const QList<AppGroup> &groups)
{
    QSet<QString> keys;
    for (const AppGroup &group : groups)
        keys.insert(group.id);
    return keys;
}

} // namespace qm
