/*
 * Orders grants by one of five criteria and gives each criterion its raw and display name.
 * sortedPlaces does the sorting on keys prepared beforehand and returns indexes; sortedGrants uses
 * those indexes to move the grants into a new list. The comparisons form a chain, each falling
 * back on the next: change, recent, risk, app, permission.
 */
#include "GrantSort.h"

#include "TextOrder.h"

#include <QLocale>

#include <algorithm>
#include <cstdint>

namespace qm {

namespace {

std::optional<GrantChangeKind> changeOf(const QMap<QString, GrantChangeKind> &changeMarkers, const Grant &grant)
{
    // Markers are filed by journal key, not by grant id, so the look-up must use the same key.
    const auto it = changeMarkers.constFind(grant.journalKey());
    if (it == changeMarkers.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

QString grantSortRawValue(GrantSort sort)
{
    // Indexed by the enumerator's number: the texts must stand in the enum's order, and a new
    // enumerator needs an entry here and in grantSortDisplayName, or the read goes past the end.
    static const char *const raw[] = {"risk", "recent", "app", "permission", "change"};
    return QString::fromLatin1(raw[static_cast<int>(sort)]);
}

QString grantSortDisplayName(GrantSort sort)
{
    static const char *const names[] = {"Risk", "Recent", "App", "Permission", "Change"};
    return QString::fromLatin1(names[static_cast<int>(sort)]);
}

// Lower ranks come first: disabled, new, changed, then grants without a marker.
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
    // The places must be complete before the grants are moved out below, since the keys are read
    // from the grants.
    const QList<qsizetype> places = sortedPlaces(grants, order, changeMarkers);
    QList<Grant> sorted;
    sorted.reserve(grants.size());
    // Each index occurs once in places, so no grant is read again after it was moved from.
    for (const qsizetype place : places)
        sorted.append(std::move(grants[place]));
    return sorted;
}

// The result lists input indexes in sorted order: risk ranks 1, 3, 2 sorted by risk give 1, 2, 0.
QList<qsizetype> sortedPlaces(const QList<Grant> &grants, GrantSort order,
                              const QMap<QString, GrantChangeKind> &changeMarkers)
{
    // Each grant's keys are worked out once instead of at every comparison.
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
    // Only the change order compares markers, so the other orders skip the look-up and give every
    // grant the same rank, 3.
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
    // The last link of the chain. The name is compared as written, which also separates two apps
    // whose names differ in case alone.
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
    // A higher risk rank goes first, unlike the names, which ascend.
    const auto riskOrder = [&](const Keys &l, const Keys &r) {
        if (l.rank != r.rank)
            return l.rank > r.rank;
        return appOrder(l, r);
    };
    const auto recentOrder = [&](const Keys &l, const Keys &r) {
        // Also reversed, so the greater text goes first. A grant without a date takes part as an
        // empty string.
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
    // A stable sort keeps grants that tie on every key in their input order, so the result is
    // repeatable.
    case GrantSort::risk: std::stable_sort(keys.begin(), keys.end(), riskOrder); break;
    case GrantSort::recent: std::stable_sort(keys.begin(), keys.end(), recentOrder); break;
    case GrantSort::app: std::stable_sort(keys.begin(), keys.end(), appOrder); break;
    case GrantSort::permission: std::stable_sort(keys.begin(), keys.end(), permissionOrder); break;
    case GrantSort::change: std::stable_sort(keys.begin(), keys.end(), changeOrder); break;
    }
    QList<qsizetype> places;
    places.reserve(keys.size());
    for (const Keys &k : std::as_const(keys))
        places.append(k.index);
    return places;
}

} // namespace qm
