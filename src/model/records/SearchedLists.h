#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "PermissionGroup.h"
#include "SearchMatcher.h"

#include <QList>

namespace qm {

// What the search field keeps of each list, in the list's order; an empty
// search keeps everything.
// A grant stays when the search finds its permission, app or automation target.
QList<Grant> searched(QList<Grant> grants, const SearchMatcher &search);
// An app group stays when the search finds its name or identifier.
QList<AppGroup> searched(QList<AppGroup> groups, const SearchMatcher &search);
// A permission group stays whole when the search finds the permission's
// name; else it keeps the grants whose app the search finds, if any.
QList<PermissionGroup> searched(QList<PermissionGroup> groups, const SearchMatcher &search);
// The same search, each kept group as its list row shows it.
QList<PermissionGroupSummary> searchedSummaries(const QList<PermissionGroup> &groups, const SearchMatcher &search);

// The apps of the permission groups' grants, each told once: a search of the
// Permissions list then tests each app's texts once and counts a group's
// grants by their app, instead of testing every grant's texts.
struct PermissionGroupApps {
    struct App {
        QString name;
        QString identifier;
    };
    // Each app as its grants name it (the same texts are one app).
    QList<App> apps;
    // By group, in the groups' order: each grant's app, as its place in `apps`.
    QList<QList<int>> grantApps;
    // The apps' texts, folded once for every search.
    SearchIndex texts;

    static PermissionGroupApps of(const QList<PermissionGroup> &groups);
};

// searchedSummaries() through the apps of these same groups.
QList<PermissionGroupSummary> searchedSummaries(const QList<PermissionGroup> &groups, const PermissionGroupApps &apps,
                                                const SearchMatcher &search);

} // namespace qm
