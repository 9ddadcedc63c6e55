#include "AppModel.h"

#include "SearchMatcher.h"
#include "TextOrder.h"
#include "TextQuery.h"

#include <algorithm>

namespace qm {

namespace {

const QString authorizationDenied = QStringLiteral("authorization denied");
const QString fullDiskAccess = QStringLiteral("full disk access");

bool anyIssueSays(const QList<ScanIssue> &issues, const QString &text)
{
    return std::any_of(issues.cbegin(), issues.cend(),
                       [&text](const ScanIssue &issue) { return TextQuery::contains(issue.message, text); });
}

// Groups in order of each key's first appearance, members in list order.
template <typename Key>
QList<QList<Grant>> groupBy(const QList<Grant> &grants, Key key)
{
    QHash<QString, qsizetype> slot;
    QList<QList<Grant>> groups;
    for (const Grant &grant : grants) {
        const QString k = key(grant);
        auto it = slot.constFind(k);
        if (it == slot.constEnd()) {
            it = slot.insert(k, groups.size());
            groups.append(QList<Grant>());
        }
        groups[*it].append(grant);
    }
    return groups;
}

void sortByRiskRank(QList<Grant> &grants)
{
    std::stable_sort(grants.begin(), grants.end(),
                     [](const Grant &a, const Grant &b) { return a.riskRank > b.riskRank; });
}

} // namespace

// --- section lists and scan-state flags -----------------------------------------

QList<Grant> AppModel::recentGrants() const
{
    return searched(unsearchedRecentGrants(), SearchMatcher(m_searchText));
}

QList<Grant> AppModel::needsAttentionGrants() const
{
    return searched(unsearchedNeedsAttentionGrants(), SearchMatcher(m_searchText));
}

QList<Grant> AppModel::highRiskGrants() const
{
    return searched(unsearchedHighRiskGrants(), SearchMatcher(m_searchText));
}

// Sorting and then searching keeps the order that searching first would give:
// the sorts are stable.
QList<Grant> AppModel::unsearchedRecentGrants() const
{
    QList<Grant> grants = visibleGrants();
    grants.removeIf([this](const Grant &grant) { return !m_changeMarkers.contains(grant.journalKey()); });
    std::stable_sort(grants.begin(), grants.end(),
                     [this](const Grant &a, const Grant &b) { return compareChange(a, b); });
    return grants;
}

QList<Grant> AppModel::unsearchedNeedsAttentionGrants() const
{
    const QDateTime moment = now();
    const QTimeZone zone = calendarZone();
    QList<Grant> grants = visibleGrants();
    grants.removeIf([&](const Grant &grant) {
        const JournalEntry journal = entry(grant);
        return !(journal.isReviewDue(moment, zone) || isMissingAppOrFile(grant)
                 || journal.status == JournalStatus::removeSoon);
    });
    std::stable_sort(grants.begin(), grants.end(),
                     [this](const Grant &a, const Grant &b) { return compareRisk(a, b); });
    return grants;
}

QList<Grant> AppModel::unsearchedHighRiskGrants() const
{
    QList<Grant> grants = visibleGrants();
    grants.removeIf([](const Grant &grant) { return grant.riskBand() != RiskBand::high; });
    std::stable_sort(grants.begin(), grants.end(),
                     [this](const Grant &a, const Grant &b) { return compareRisk(a, b); });
    return grants;
}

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
        if (!TextQuery::contains(issue.message, authorizationDenied) && !TextQuery::contains(issue.message, fullDiskAccess))
            issues.append(issue);
    }
    return issues;
}

// --- app and permission groups ---------------------------------------------------

QList<AppGroup> AppModel::appGroups() const
{
    const auto permitted = [this](const Grant &grant) { return m_showAllPermissions || grant.isEverydayPermission(); };
    QList<AppGroup> groups;
    for (const QList<Grant> &grants :
         groupBy(m_displayGrants, [](const Grant &grant) { return grant.app.bestIdentifier(); })) {
        AppGroup group;
        for (const Grant &grant : grants) {
            if (!permitted(grant))
                continue;
            (grant.isGranted() ? group.granted : group.denied).append(grant);
        }
        // An app holding nothing we show is left out, refused grants and all.
        if (group.granted.isEmpty())
            continue;
        sortByRiskRank(group.granted);
        sortByRiskRank(group.denied);
        const Grant &first = grants.first();
        group.id = first.app.bestIdentifier();
        group.name = first.app.bestDisplayName();
        group.identifier = group.id;
        group.path = first.app.path;
        groups.append(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const AppGroup &a, const AppGroup &b) {
        const auto ra = a.granted.first().riskRank;
        const auto rb = b.granted.first().riskRank;
        if (ra != rb)
            return ra > rb;
        return TextOrder::localizedLess(a.name, b.name);
    });
    return groups;
}

QList<AppGroup> AppModel::filteredAppGroups() const
{
    return searched(unsearchedAppGroups(), SearchMatcher(m_searchText));
}

QList<AppGroup> AppModel::unsearchedAppGroups() const
{
    QList<AppGroup> groups;
    for (AppGroup &group : appGroups()) {
        if (m_hideDeletedApps && appIsMissing(group))
            continue;
        if (m_hideTrustedApps && trustedAppKeys().contains(group.id))
            continue;
        if (m_appsHighRiskOnly && !group.hasHighRisk())
            continue;
        groups.append(std::move(group));
    }
    return groups;
}

namespace {

std::optional<AppGroup> groupWithId(const QList<AppGroup> &groups, const QString &id)
{
    const auto it = std::find_if(groups.cbegin(), groups.cend(), [&id](const AppGroup &g) { return g.id == id; });
    return it == groups.cend() ? std::nullopt : std::optional<AppGroup>(*it);
}

} // namespace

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
    QList<Grant> grants;
    for (const Grant &grant : std::as_const(m_grantedGrants)) {
        if (!m_showAllPermissions && !grant.isEverydayPermission())
            continue;
        if (m_hideDeletedApps && isMissingAppOrFile(grant))
            continue;
        grants.append(grant);
    }
    return grants;
}

QList<PermissionGroup> AppModel::permissionGroups() const
{
    QList<PermissionGroup> groups;
    for (QList<Grant> &grants : groupBy(permissionAuditGrants(), [](const Grant &grant) { return grant.service; })) {
        const Grant &first = grants.first();
        PermissionGroup group{first.service, first.permission, first.explanation, first.riskBand(), first.riskRank, {}};
        std::stable_sort(grants.begin(), grants.end(), [](const Grant &a, const Grant &b) {
            return TextOrder::localizedLess(a.app.bestDisplayName(), b.app.bestDisplayName());
        });
        group.grants = std::move(grants);
        groups.append(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(), [](const PermissionGroup &a, const PermissionGroup &b) {
        if (a.riskRank != b.riskRank)
            return a.riskRank > b.riskRank;
        if (const int byName = TextOrder::localizedCompare(a.displayName, b.displayName))
            return byName < 0;
        // Never leave the order to the grouping: the key decides a tie.
        return TextOrder::plainLess(a.id, b.id);
    });
    return groups;
}

QList<PermissionGroup> AppModel::filteredPermissionGroups() const
{
    return searched(permissionGroups(), SearchMatcher(m_searchText));
}

std::optional<PermissionGroup> AppModel::selectedPermissionGroup() const
{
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
    if (!group.path)
        return false;
    const QString &path = *group.path;
    if (!path.endsWith(QLatin1String(".app")) || path.startsWith(QLatin1String("/System/")))
        return false;
    const auto cached = m_missingPathCache.constFind(path);
    if (cached != m_missingPathCache.constEnd() && !*cached)
        return true;
    return !pathIsMissing(path);
}

QList<FullyTrustableApp> AppModel::fullyTrustableApps() const
{
    return fullyTrustableApps(appGroups());
}

QList<FullyTrustableApp> AppModel::fullyTrustableApps(const QList<AppGroup> &groups) const
{
    QList<FullyTrustableApp> apps;
    for (const AppGroup &group : groups) {
        if (!fullyTrustedAppKeys().contains(group.id) && isDownloadedApp(group))
            apps.append(FullyTrustableApp{group.id, group.name, group.path});
    }
    std::stable_sort(apps.begin(), apps.end(), [](const FullyTrustableApp &a, const FullyTrustableApp &b) {
        return TextOrder::localizedLess(a.name, b.name);
    });
    return apps;
}

FullyTrustableApp AppModel::appRecord(const QList<AppGroup> &groups, const QString &appKey) const
{
    FullyTrustableApp app{appKey, appKey, std::nullopt};
    const auto group = groupWithId(groups, appKey);
    const auto grant = std::find_if(m_grantedGrants.cbegin(), m_grantedGrants.cend(),
                                    [&appKey](const Grant &g) { return g.app.bestIdentifier() == appKey; });
    const bool granted = grant != m_grantedGrants.cend();
    if (group)
        app.name = group->name;
    else if (granted)
        app.name = grant->app.bestDisplayName();
    if (group && group->path)
        app.path = group->path;
    else if (granted)
        app.path = grant->app.path;
    return app;
}

QString AppModel::displayName(const QString &appKey) const
{
    return appRecord(appGroups(), appKey).name;
}

std::optional<QString> AppModel::path(const QString &appKey) const
{
    return appRecord(appGroups(), appKey).path;
}

QList<AppGroup> AppModel::trustedAppGroups() const
{
    QList<AppGroup> groups;
    for (AppGroup &group : appGroups()) {
        if (isTrusted(group.id))
            groups.append(std::move(group));
    }
    return groups;
}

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
