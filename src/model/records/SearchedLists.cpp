/*
 * Narrows lists to what a search keeps, giving permission groups either with their remaining
 * grants or as summaries that carry only a count. Lists to be narrowed arrive by value and are
 * trimmed or moved from, so the caller's own list stays as it was. For repeated searches,
 * PermissionGroupApps::of() numbers the distinct apps once, and the second searchedSummaries()
 * tests those apps and adds up the hits by number.
 */
#include "SearchedLists.h"

#include "SearchMatcher.h"

#include <QHash>

#include <algorithm>
#include <vector>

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

// Narrower than SearchMatcher's own test of a grant: the permission's name was already tried for
// the whole group, and an automation target found by the search does not keep a grant here.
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
            // The groups are this function's own copy, so a kept one can be moved out while the
            // loop goes on.
            kept.append(std::move(group));
            continue;
        }
        const auto matches = [&search](const Grant &grant) { return appMatches(grant, search); };
        // A group whose grants all match keeps its list as it is.
        if (!std::all_of(group.grants.cbegin(), group.grants.cend(), matches)) {
            QList<SharedGrant> grants;
            // Goes through the shared grants, so the shortened list refers to the same records
            // instead of copying them.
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
            // A group found by name counts all its grants, whatever their apps. With 5 grants of
            // which 2 have a matching app, it shows 5 when the name matches and 2 when only the
            // apps do.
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

namespace {

// An app's two texts by their buffers: grants of one client share them.
struct AppTexts {
    // Comparing addresses and sizes reads no characters. Equal texts in separate buffers become
    // separate apps, which leaves the counts right, since each grant points to its own app's
    // place.
    const QChar *name;
    qsizetype nameSize;
    const QChar *identifier;
    qsizetype identifierSize;

    bool operator==(const AppTexts &) const = default;
};

// Has to cover the same four fields as the comparison, and to stand in the namespace of AppTexts,
// where QHash finds it by argument-dependent lookup.
size_t qHash(const AppTexts &key, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(key.name), key.nameSize, quintptr(key.identifier), key.identifierSize);
}

} // namespace

PermissionGroupApps PermissionGroupApps::of(const QList<PermissionGroup> &groups)
{
    PermissionGroupApps index;
    QHash<AppTexts, int> places;
    index.grantApps.reserve(groups.size());
    for (const PermissionGroup &group : groups) {
        QList<int> grantApps;
        grantApps.reserve(group.grants.size());
        for (const Grant &grant : group.grants) {
            QString name = grant.app.bestDisplayName();
            QString identifier = grant.app.bestIdentifier();
            // The key stays valid after the strings are moved into the index below, because moving
            // a QString hands over its buffer without changing the address.
            const AppTexts key{name.constData(), name.size(), identifier.constData(), identifier.size()};
            auto place = places.constFind(key);
            if (place == places.cend()) {
                // The size before the append is the new app's place: the first app gets 0, the
                // next 1. The insert must therefore come before the append.
                place = places.insert(key, int(index.apps.size()));
                // Kept here, so that the buffers stay these texts'.
                index.apps.append(App{std::move(name), std::move(identifier)});
            }
            // One number for each grant, repeats included: grants of apps A, B, A give 0, 1, 0.
            grantApps.append(*place);
        }
        index.grantApps.append(std::move(grantApps));
    }
    return index;
}

QList<PermissionGroupSummary> searchedSummaries(const QList<PermissionGroup> &groups, const PermissionGroupApps &apps,
                                                const SearchMatcher &search)
{
    // Groups and their app numbers are paired by position alone, so the index must be made again
    // whenever the groups change or are reordered; an equal size does not prove that they belong
    // together.
    Q_ASSERT(apps.grantApps.size() == groups.size());
    const std::vector<char> found = apps.texts.matching(search, apps.apps.size(), [&apps](qsizetype i, const auto &add) {
        add(apps.apps.at(i).name);
        add(apps.apps.at(i).identifier);
    });
    QList<PermissionGroupSummary> kept;
    kept.reserve(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const PermissionGroup &group = groups.at(g);
        if (permissionNamed(group, search)) {
            kept.append(PermissionGroupSummary::of(group, group.grants.size()));
            continue;
        }
        // Each app found holds 1 and each other 0, so the sum counts grants, not apps: numbers 0,
        // 1, 0 with only app 0 found give 2.
        qsizetype count = 0;
        for (const int app : apps.grantApps.at(g))
            count += found[size_t(app)];
        if (count > 0)
            kept.append(PermissionGroupSummary::of(group, count));
    }
    return kept;
}

} // namespace qm
