/*
 * Builds the lists of apps behind full trust: the downloaded apps that can still be offered, and
 * the apps already trusted. The offer is filtered from the app groups through isDownloadedApp(),
 * while fullyTrustedApps() turns each stored key into a record through appRecord(), so a key
 * without a group or grant still gets an entry.
 */
#include "FullyTrustableApp.h"

#include "RowContext.h"
#include "TextOrder.h"
#include "TextQuery.h"

#include <algorithm>

namespace qm {

QList<FullyTrustableApp> namesMatching(QList<FullyTrustableApp> apps, const QString &search)
{
    const TextQuery query = TextQuery::asTyped(search);
    apps.removeIf([&query](const FullyTrustableApp &app) { return !query.matches(app.name); });
    return apps;
}

bool isDownloadedApp(const RowContext &context, const AppGroup &group)
{
    if (!group.path)
        return false;
    const QString &path = *group.path;
    if (!path.endsWith(QLatin1String(".app")) || path.startsWith(QLatin1String("/System/")))
        return false;
    const auto cached = context.missingPathCache.constFind(path);
    // Only a cached false, meaning not missing, settles the matter. A cached true or no entry goes
    // on to pathExists(), so an app that has come back is still found.
    if (cached != context.missingPathCache.constEnd() && !*cached)
        return true;
    return context.pathExists(path);
}

QList<FullyTrustableApp> fullyTrustableApps(const RowContext &context, const QList<AppGroup> &groups)
{
    QList<FullyTrustableApp> apps;
    for (const AppGroup &group : groups) {
        if (!context.fullyTrustedAppKeys.contains(group.id) && isDownloadedApp(context, group))
            apps.append(FullyTrustableApp{group.id, group.name, group.path, group.nameIsIdentifier});
    }
    // The stable sort leaves names that compare equal in the order of their groups.
    std::stable_sort(apps.begin(), apps.end(), [](const FullyTrustableApp &a, const FullyTrustableApp &b) {
        return TextOrder::localizedLess(a.name, b.name);
    });
    return apps;
}

FullyTrustableApp appRecord(const QList<AppGroup> &groups, const SharedGrants &grantedGrants, const QString &appKey)
{
    // This is the fallback record, named by its own key and without a path; the steps below
    // overwrite what they can.
    FullyTrustableApp app{appKey, appKey, std::nullopt, true};
    const auto group = std::find_if(groups.cbegin(), groups.cend(),
                                    [&appKey](const AppGroup &g) { return g.id == appKey; });
    const auto grant = std::find_if(grantedGrants.cbegin(), grantedGrants.cend(),
                                    [&appKey](const Grant &g) { return g.app.bestIdentifier() == appKey; });
    const bool granted = grant != grantedGrants.cend();
    if (group != groups.cend()) {
        app.name = group->name;
        app.nameIsIdentifier = group->nameIsIdentifier;
    } else if (granted) {
        app.name = grant->app.bestDisplayName();
        app.nameIsIdentifier = grant->app.isNamedByIdentifier();
    }
    // The path is chosen apart from the name: a group without a path keeps its own name but takes
    // the path of the grant.
    if (group != groups.cend() && group->path)
        app.path = group->path;
    else if (granted)
        app.path = grant->app.path;
    return app;
}

QList<FullyTrustableApp> fullyTrustedApps(const QSet<QString> &keys, const QList<AppGroup> &groups,
                                          const SharedGrants &grantedGrants)
{
    QList<FullyTrustableApp> apps;
    apps.reserve(keys.size());
    for (const QString &key : keys)
        apps.append(appRecord(groups, grantedGrants, key));
    // Names that compare equal keep one order from run to run.
    std::sort(apps.begin(), apps.end(), [](const FullyTrustableApp &a, const FullyTrustableApp &b) {
        // A QSet has no fixed order and std::sort is not stable, so ties fall to the key, which is
        // unique within the set.
        if (TextOrder::localizedLess(a.name, b.name))
            return true;
        if (TextOrder::localizedLess(b.name, a.name))
            return false;
        return a.key < b.key;
    });
    return apps;
}

} // namespace qm
