#include "SearchedLists.h"

#include "SearchMatcher.h"

#include <algorithm>

namespace qm {

QList<Grant> searched(QList<Grant> grants, const SearchMatcher &search)
{
    if (!search.isEmpty())
        grants.removeIf([&search](const Grant &grant) { return !search.matches(grant); });
    return grants;
}

QList<AppGroup> searched(QList<AppGroup> groups, const SearchMatcher &search)
{
    if (!search.isEmpty()) {
        groups.removeIf([&search](const AppGroup &group) {
            return !search.matches(group.name) && !search.matches(group.identifier);
        });
    }
    return groups;
}

namespace {

// A permission's grants a search keeps: all of them when it finds the
// permission's name, else those whose app it finds.
bool permissionNamed(const PermissionGroup &group, const SearchMatcher &search)
{
    return search.isEmpty() || search.matches(group.displayName);
}

bool appMatches(const Grant &grant, const SearchMatcher &search)
{
    return search.matches(grant.app.bestDisplayName()) || search.matches(grant.app.bestIdentifier());
}

} // namespace

QList<PermissionGroup> searched(QList<PermissionGroup> groups, const SearchMatcher &search)
{
    if (search.isEmpty())
        return groups;
    QList<PermissionGroup> kept;
    for (PermissionGroup &group : groups) {
        if (permissionNamed(group, search)) {
            kept.append(std::move(group));
            continue;
        }
        const auto matches = [&search](const Grant &grant) { return appMatches(grant, search); };
        // A group whose grants all match keeps its list as it is.
        if (!std::all_of(group.grants.cbegin(), group.grants.cend(), matches)) {
            QList<SharedGrant> grants;
            for (const SharedGrant &grant : group.grants.shared()) {
                if (matches(*grant))
                    grants.append(grant);
            }
            if (grants.isEmpty())
                continue;
            group.grants = std::move(grants);
        }
        kept.append(std::move(group));
    }
    return kept;
}

QList<PermissionGroupSummary> searchedSummaries(const QList<PermissionGroup> &groups, const SearchMatcher &search)
{
    QList<PermissionGroupSummary> kept;
    kept.reserve(groups.size());
    for (const PermissionGroup &group : groups) {
        if (permissionNamed(group, search)) {
            kept.append(PermissionGroupSummary::of(group, group.grants.size()));
            continue;
        }
        const auto count = std::count_if(group.grants.cbegin(), group.grants.cend(),
                                         [&search](const Grant &grant) { return appMatches(grant, search); });
        if (count > 0)
            kept.append(PermissionGroupSummary::of(group, qsizetype(count)));
    }
    return kept;
}

} // namespace qm
