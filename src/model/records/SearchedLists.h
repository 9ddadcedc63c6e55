#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "PermissionGroup.h"

#include <QList>

namespace qm {

class SearchMatcher;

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

} // namespace qm
