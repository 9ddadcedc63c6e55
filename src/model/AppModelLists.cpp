/*
 * Answers list and selection queries from the last applied scan, narrowing grants and groups first
 * by the visibility settings and then, for most lists, by the search text. App and permission
 * groups are built on first use, even from const methods, and kept until dropGroupings empties
 * them. Whoever changes an input of a grouping has to drop it, or the old groups keep being
 * returned. Selections are optional keys, and without one the first suitable group stands in.
 */
#include "AppModel.h"

#include "Groupings.h"
#include "SearchMatcher.h"
#include "SectionLists.h"
#include "TextQuery.h"

#include <algorithm>

namespace qm {

namespace {

const QString authorizationDenied = QStringLiteral("authorization denied");
const QString fullDiskAccess = QStringLiteral("full disk access");

// False for an empty list, so a scan without issues never asks for Full Disk Access.
bool anyIssueSays(const QList<ScanIssue> &issues, const QString &text)
{
    return std::any_of(issues.cbegin(), issues.cend(),
                       [&text](const ScanIssue &issue) { return TextQuery::contains(issue.message, text); });
}

} // namespace

// --- section lists and scan-state flags -----------------------------------------

QList<Grant> AppModel::recentGrants() const
{
    return searched(recentSectionGrants(rowContext(), m_grantedGrants, grantVisibility()),
                    SearchMatcher(m_searchText));
}

QList<Grant> AppModel::needsAttentionGrants() const
{
    return searched(needsAttentionSectionGrants(rowContext(), m_grantedGrants, grantVisibility()),
                    SearchMatcher(m_searchText));
}

QList<Grant> AppModel::highRiskGrants() const
{
    return searched(highRiskSectionGrants(rowContext(), m_grantedGrants, grantVisibility()),
                    SearchMatcher(m_searchText));
}

// Unlike the three lists above, this one ignores the search text.
QList<Grant> AppModel::missingGrants() const
{
    if (m_hideDeletedApps)
        return {};
    QList<Grant> grants;
    for (const Grant &grant : std::as_const(m_grantedGrants)) {
        if (isMissingAppOrFile(grant))
            grants.append(grant);
    }
    return grants;
}

GrantVisibility AppModel::grantVisibility() const
{
    // Matched by position, so the order here has to follow GrantVisibility.
    return GrantVisibility{m_showAllPermissions, m_hideDeletedApps, m_hideTrustedApps};
}

// A single grant is enough to keep this off, even if another store was refused. appStoreNeedsFDA
// makes the same test for the opposite mode, so the two are never both true.
bool AppModel::shouldShowFullDiskAccessState() const
{
    if (m_services.config.appStoreMode || !m_result.grants.isEmpty())
        return false;
    return anyIssueSays(m_result.issues, authorizationDenied);
}

bool AppModel::appStoreNeedsFDA() const
{
    if (!m_services.config.appStoreMode || !m_result.grants.isEmpty())
        return false;
    return anyIssueSays(m_result.issues, authorizationDenied);
}

QList<ScanIssue> AppModel::appWideIssues() const
{
    if (!m_services.config.appStoreMode)
        return m_result.issues;
    // That edition asks for Full Disk Access in the permissions pane instead.
    QList<ScanIssue> issues;
    for (const ScanIssue &issue : std::as_const(m_result.issues)) {
        // Either phrase alone is enough to leave an issue out.
        if (!TextQuery::contains(issue.message, authorizationDenied) && !TextQuery::contains(issue.message, fullDiskAccess))
            issues.append(issue);
    }
    return issues;
}

// --- app and permission groups ---------------------------------------------------

void AppModel::dropGroupings(bool permissionsOnly)
{
    // A scan prepared off this thread carries the number it started with. applyPreparedScan
    // discards its ready-made groups when the number has moved on, so a partial drop has to count
    // too.
    ++m_groupingGeneration;
    // App groups come from the display grants and the show-all setting alone, so they survive a
    // change in which paths are missing. Permission groups do not, as permissionAuditGrants checks
    // for missing apps.
    if (!permissionsOnly)
        m_appGroups.reset();
    m_permissionGroups.reset();
}

QList<AppGroup> AppModel::appGroups() const
{
    // Tests whether a list was built, not whether it has entries: an empty result is kept and not
    // grouped again on each call.
    if (!m_appGroups)
        m_appGroups = groupApps(m_displayGrants, m_showAllPermissions);
    return *m_appGroups;
}

QList<AppGroup> AppModel::filteredAppGroups() const
{
    return searched(listedAppGroups(rowContext(), appGroups(), grantVisibility(), m_appsHighRiskOnly),
                    SearchMatcher(m_searchText));
}

namespace {

std::optional<AppGroup> groupWithId(const QList<AppGroup> &groups, const QString &id)
{
    const auto it = std::find_if(groups.cbegin(), groups.cend(), [&id](const AppGroup &g) { return g.id == id; });
    return it == groups.cend() ? std::nullopt : std::optional<AppGroup>(*it);
}

} // namespace

// Only an unset key falls back to the first filtered group. A key whose group is gone gives
// nullopt, not another app.
std::optional<AppGroup> AppModel::selectedAppGroup() const
{
    std::optional<QString> key = m_selectedAppKey;
    if (!key) {
        const QList<AppGroup> filtered = filteredAppGroups();
        if (filtered.isEmpty())
            return std::nullopt;
        key = filtered.first().id;
    }
    // Looked up unfiltered: a selected app the filters hide stays shown.
    return groupWithId(appGroups(), *key);
}

QList<Grant> AppModel::permissionAuditGrants() const
{
    // Without qm:: the name would find this method itself, which hides the free function.
    return qm::permissionAuditGrants(m_grantedGrants, m_showAllPermissions, m_hideDeletedApps,
                                     [this](const Grant &grant) { return isMissingAppOrFile(grant); });
}

QList<PermissionGroup> AppModel::permissionGroups() const
{
    if (!m_permissionGroups)
        m_permissionGroups = groupPermissions(permissionAuditGrants());
    return *m_permissionGroups;
}

QList<PermissionGroup> AppModel::filteredPermissionGroups() const
{
    return searched(permissionGroups(), SearchMatcher(m_searchText));
}

std::optional<PermissionGroup> AppModel::selectedPermissionGroup() const
{
    // The fallback comes from the unsearched groups, so typing a search does not change it, unlike
    // in selectedAppGroup.
    const QList<PermissionGroup> groups = permissionGroups();
    std::optional<QString> key = m_selectedPermissionService;
    if (!key) {
        if (groups.isEmpty())
            return std::nullopt;
        key = groups.first().id;
    }
    const auto it = std::find_if(groups.cbegin(), groups.cend(),
                                 [&key](const PermissionGroup &g) { return g.id == *key; });
    return it == groups.cend() ? std::nullopt : std::optional<PermissionGroup>(*it);
}

void AppModel::showPermission(const QString &service)
{
    // Selected before the view switches, so whatever reacts to the new view finds the new key.
    setSelectedPermissionService(service);
    setViewMode(SidebarItem::permissions);
}

void AppModel::showApp(const QString &appKey)
{
    setSelectedAppKey(appKey);
    setViewMode(SidebarItem::apps);
}

// --- trusted app lists -------------------------------------------------------------

bool AppModel::isDownloadedApp(const AppGroup &group) const
{
    return qm::isDownloadedApp(rowContext(), group);
}

QList<FullyTrustableApp> AppModel::fullyTrustableApps() const
{
    return qm::fullyTrustableApps(rowContext(), appGroups());
}

QString AppModel::displayName(const QString &appKey) const
{
    return appRecord(appGroups(), m_grantedGrants, appKey).name;
}

std::optional<QString> AppModel::path(const QString &appKey) const
{
    return appRecord(appGroups(), m_grantedGrants, appKey).path;
}

// Starts from appGroups, not filteredAppGroups, so neither the search text nor hiding trusted apps
// shortens this list.
QList<AppGroup> AppModel::trustedAppGroups() const
{
    const QList<AppGroup> all = appGroups();
    QList<AppGroup> groups;
    for (const AppGroup &group : all) {
        if (isTrusted(group.id))
            groups.append(group);
    }
    return groups;
}

// Trust is checked only for the fallback: a stored key still finds its group after the app has
// lost its trust.
std::optional<AppGroup> AppModel::selectedTrustedAppGroup() const
{
    const QList<AppGroup> groups = appGroups();
    std::optional<QString> key = m_selectedTrustedAppKey;
    if (!key) {
        const auto first = std::find_if(groups.cbegin(), groups.cend(),
                                        [this](const AppGroup &g) { return isTrusted(g.id); });
        if (first == groups.cend())
            return std::nullopt;
        key = first->id;
    }
    return groupWithId(groups, *key);
}

} // namespace qm
