/*
 * Orders grants by turning their texts into integer ranks and comparing those. sortedPlacesOf()
 * makes one small key record per grant, sorts the records and returns the grants' original
 * indexes; the sortedPlaces() overloads apply it to three kinds of list, and sortedGrants() moves
 * the grants into that order. The comparisons form a chain in which each breaks its ties with the
 * next: change, recent, risk, app, permission.
 */
#include "GrantSort.h"

#include "TextRanks.h"

#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qm {

namespace {

std::optional<GrantChangeKind> changeOf(const QMap<QString, GrantChangeKind> &changeMarkers, const Grant &grant)
{
    // A grant without a marker gives no value, which changeSortRank() places last, at 3.
    const auto it = changeMarkers.constFind(grant.journalKey());
    if (it == changeMarkers.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

QString grantSortRawValue(GrantSort sort)
{
    // The enum value is the index here and in the display names below, so a new sort order must
    // take the same position in both tables.
    static const char *const raw[] = {"risk", "recent", "app", "permission", "change"};
    return QString::fromLatin1(raw[static_cast<int>(sort)]);
}

QString grantSortDisplayName(GrantSort sort)
{
    static const char *const names[] = {"Risk", "Recent", "App", "Permission", "Change"};
    return QString::fromLatin1(names[static_cast<int>(sort)]);
}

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

QList<Grant> sortedGrants(QList<Grant> grants, GrantSort order, const QMap<QString, GrantChangeKind> &changeMarkers)
{
    if (grants.size() < 2)
        return grants;
    // The places must be worked out before the loop moves any grant, because the sort reads the
    // grants. Each index occurs once, so no grant is moved from twice.
    const QList<qsizetype> places = sortedPlaces(grants, order, changeMarkers);
    QList<Grant> sorted;
    sorted.reserve(grants.size());
    for (const qsizetype place : places)
        sorted.append(std::move(grants[place]));
    return sorted;
}

namespace {

template <typename Grants>
QList<qsizetype> sortedPlacesOf(const Grants &grants, GrantSort order,
                                const QMap<QString, GrantChangeKind> &changeMarkers)
{
    // Each text key becomes its rank among the distinct texts, worked out
    // once per text: the sort then compares integers. Only the keys this
    // order reads are ranked.
    const size_t count = size_t(grants.size());
    const auto at = [&grants](size_t i) -> const Grant & { return grants.at(qsizetype(i)); };
    // The change order breaks its ties by recency, so it needs those ranks as well. The permission
    // order never compares lowercase names and gets zeros in their place.
    const bool byRecent = order == GrantSort::recent || order == GrantSort::change;
    const bool byApp = order != GrantSort::permission;
    std::vector<int> none(count, 0);
    // A grant without a modification time is ranked as if its time were the empty text.
    std::vector<int> recent = byRecent
        ? TextOrder::plainRanks(count, [&](size_t i) { return at(i).lastModified.value_or(QString()); })
        : none;
    const auto appNameAt = [&](size_t i) { return at(i).app.bestDisplayName(); };
    const QLocale locale;
    // The names are numbered once for both of their orders.
    const auto [appName, appLower] = byApp
        ? TextOrder::plainRanksTwice(count, appNameAt, [&locale](const QString &name) { return locale.toLower(name); })
        : std::pair(TextOrder::plainRanks(count, appNameAt), none);
    const std::vector<int> permission = TextOrder::plainRanks(count, [&](size_t i) { return at(i).permission; });

    // The sort shifts these records about instead of whole grants. The index is never compared; it
    // only remembers where the grant stood.
    struct Keys {
        qsizetype index;
        int change;
        int recent;
        std::int64_t rank;
        int appLower;
        int permission;
        int appName;
    };
    const bool needChange = order == GrantSort::change;
    std::vector<Keys> keys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Grant &grant = at(i);
        // Orders other than change skip the marker lookup and give every grant the same 3.
        const int change = needChange ? changeSortRank(changeOf(changeMarkers, grant)) : 3;
        keys.push_back(Keys{qsizetype(i), change, recent[i], grant.riskRank, appLower[i], permission[i], appName[i]});
    }
    // The last tie-break uses the name with its case, so "Mail" and "mail", equal in the app
    // order's lowercase rank, still sort apart under one permission.
    const auto permissionOrder = [](const Keys &l, const Keys &r) {
        if (l.permission != r.permission)
            return l.permission < r.permission;
        return l.appName < r.appName;
    };
    const auto appOrder = [&](const Keys &l, const Keys &r) {
        if (l.appLower != r.appLower)
            return l.appLower < r.appLower;
        return permissionOrder(l, r);
    };
    // Higher ranks come first, then lower app ranks: grants 0, 1, 2 with risk 40, 70, 70 and
    // lowercase name ranks 1, 3, 2 come out as 2, 1, 0.
    const auto riskOrder = [&](const Keys &l, const Keys &r) {
        if (l.rank != r.rank)
            return l.rank > r.rank;
        return appOrder(l, r);
    };
    // The comparison is reversed so that the greatest time text leads, which means latest first as
    // long as the texts sort in time order.
    const auto recentOrder = [&](const Keys &l, const Keys &r) {
        if (l.recent != r.recent)
            return l.recent > r.recent;
        return riskOrder(l, r);
    };
    const auto changeOrder = [&](const Keys &l, const Keys &r) {
        if (l.change != r.change)
            return l.change < r.change;
        return recentOrder(l, r);
    };
    switch (order) {
    case GrantSort::risk: std::stable_sort(keys.begin(), keys.end(), riskOrder); break;
    case GrantSort::recent: std::stable_sort(keys.begin(), keys.end(), recentOrder); break;
    case GrantSort::app: std::stable_sort(keys.begin(), keys.end(), appOrder); break;
    case GrantSort::permission: std::stable_sort(keys.begin(), keys.end(), permissionOrder); break;
    case GrantSort::change: std::stable_sort(keys.begin(), keys.end(), changeOrder); break;
    }
    QList<qsizetype> places;
    places.reserve(qsizetype(keys.size()));
    // The result maps new position to old: places 2, 0, 1 mean that the third grant comes first.
    for (const Keys &k : keys)
        places.append(k.index);
    return places;
}

} // namespace

QList<qsizetype> sortedPlaces(const QList<Grant> &grants, GrantSort order,
                              const QMap<QString, GrantChangeKind> &changeMarkers)
{
    return sortedPlacesOf(grants, order, changeMarkers);
}

QList<qsizetype> sortedPlaces(const SharedGrants &grants, GrantSort order,
                              const QMap<QString, GrantChangeKind> &changeMarkers)
{
    return sortedPlacesOf(grants, order, changeMarkers);
}

QList<qsizetype> sortedPlaces(const GrantsView &grants, GrantSort order,
                              const QMap<QString, GrantChangeKind> &changeMarkers)
{
    return sortedPlacesOf(grants, order, changeMarkers);
}

} // namespace qm
