#include "AppModel.h"

#include "SearchMatcher.h"

#include <utility>

namespace qm {

void AppModel::ensureListModels()
{
    if (m_recentGrantsModel)
        return;
    m_recentGrantsModel = new GrantListModel(this);
    m_needsAttentionGrantsModel = new GrantListModel(this);
    m_highRiskGrantsModel = new GrantListModel(this);
    m_filteredAppGroupsModel = new AppGroupListModel(this);
    m_filteredPermissionGroupsModel = new PermissionGroupListModel(this);
    m_trustedAppGroupsModel = new AppGroupListModel(this);
    m_appsNeedingLookModel = new InstalledAppListModel(this);
    m_appsTrustedByYouModel = new InstalledAppListModel(this);
    m_verifiedAppsModel = new InstalledAppListModel(this);

    // Everything the lists are derived from. A scan changes several of these
    // in one turn, so the update waits for the turn to end. The search text
    // alone only filters the lists it applies to.
    for (const auto signal :
         {&AppModel::resultChanged, &AppModel::changeMarkersChanged, &AppModel::journalEntriesChanged,
          &AppModel::showAllPermissionsChanged, &AppModel::hideDeletedAppsChanged,
          &AppModel::hideTrustedAppsChanged, &AppModel::appsHighRiskOnlyChanged, &AppModel::trustedAppKeysChanged,
          &AppModel::fullyTrustedAppKeysChanged, &AppModel::installedAppsChanged,
          &AppModel::securityTrustedAppsChanged})
        connect(this, signal, this, [this] { scheduleListUpdate(); });
    connect(this, &AppModel::searchTextChanged, this, [this] { scheduleListUpdate(true); });
    m_listsStale = true;
    updateListModels();
}

void AppModel::scheduleListUpdate(bool searchOnly)
{
    m_listsStale = m_listsStale || !searchOnly;
    if (m_listUpdatePending)
        return;
    m_listUpdatePending = true;
    QMetaObject::invokeMethod(this, &AppModel::updateListModels, Qt::QueuedConnection);
}

QList<GrantRow> AppModel::grantRows(const QList<Grant> &grants) const
{
    QList<GrantRow> rows;
    rows.reserve(grants.size());
    const QDateTime moment = now();
    const QTimeZone zone = calendarZone();
    for (const Grant &grant : grants) {
        const JournalEntry journal = entry(grant);
        rows.append(GrantRow{grant, changeKind(grant), isMissingAppOrFile(grant), journal.status,
                             journal.isReviewDue(moment, zone)});
    }
    return rows;
}

QList<AppGroupRow> AppModel::appGroupRows(const QList<AppGroup> &groups) const
{
    QList<AppGroupRow> rows;
    rows.reserve(groups.size());
    for (const AppGroup &group : groups)
        rows.append(AppGroupRow{group, isTrusted(group.id), isFullyTrusted(group.id), appIsMissing(group)});
    return rows;
}

QList<InstalledAppRow> AppModel::installedAppRows(const QList<InstalledApp> &apps) const
{
    QList<InstalledAppRow> rows;
    rows.reserve(apps.size());
    for (const InstalledApp &app : apps)
        rows.append(InstalledAppRow{app, isSecurityTrusted(app)});
    return rows;
}

void AppModel::updateListModels()
{
    m_listUpdatePending = false;
    if (!m_recentGrantsModel)
        return;
    if (std::exchange(m_listsStale, false)) {
        m_listsUpdatedAt = now();
        m_unsearched.recent = grantRows(unsearchedRecentGrants());
        m_unsearched.needsAttention = grantRows(unsearchedNeedsAttentionGrants());
        m_unsearched.highRisk = grantRows(unsearchedHighRiskGrants());
        m_unsearched.appGroups = appGroupRows(unsearchedAppGroups());
        m_unsearched.permissionGroups = permissionGroups();
        m_trustedAppGroupsModel->setRows(appGroupRows(trustedAppGroups()));
        m_appsNeedingLookModel->setRows(installedAppRows(appsNeedingLook()));
        m_appsTrustedByYouModel->setRows(installedAppRows(appsTrustedByYou()));
        m_verifiedAppsModel->setRows(installedAppRows(verifiedApps()));
    }
    const SearchMatcher search(m_searchText);
    const auto searchedRows = [&search](QList<GrantRow> rows) {
        if (!search.isEmpty())
            rows.removeIf([&search](const GrantRow &row) { return !search.matches(row.grant); });
        return rows;
    };
    m_recentGrantsModel->setRows(searchedRows(m_unsearched.recent));
    m_needsAttentionGrantsModel->setRows(searchedRows(m_unsearched.needsAttention));
    m_highRiskGrantsModel->setRows(searchedRows(m_unsearched.highRisk));
    QList<AppGroupRow> appGroups = m_unsearched.appGroups;
    if (!search.isEmpty()) {
        appGroups.removeIf([&search](const AppGroupRow &row) {
            return !search.matches(row.group.name) && !search.matches(row.group.identifier);
        });
    }
    m_filteredAppGroupsModel->setRows(std::move(appGroups));
    m_filteredPermissionGroupsModel->setRows(searched(m_unsearched.permissionGroups, search));
    emit listsUpdated();
}

int AppModel::missingGrantCountProperty()
{
    ensureListModels();
    return missingGrantCount();
}

// clang-format off
GrantListModel *AppModel::recentGrantsModel() { ensureListModels(); return m_recentGrantsModel; }
GrantListModel *AppModel::needsAttentionGrantsModel() { ensureListModels(); return m_needsAttentionGrantsModel; }
GrantListModel *AppModel::highRiskGrantsModel() { ensureListModels(); return m_highRiskGrantsModel; }
AppGroupListModel *AppModel::filteredAppGroupsModel() { ensureListModels(); return m_filteredAppGroupsModel; }
PermissionGroupListModel *AppModel::filteredPermissionGroupsModel() { ensureListModels(); return m_filteredPermissionGroupsModel; }
AppGroupListModel *AppModel::trustedAppGroupsModel() { ensureListModels(); return m_trustedAppGroupsModel; }
InstalledAppListModel *AppModel::appsNeedingLookModel() { ensureListModels(); return m_appsNeedingLookModel; }
InstalledAppListModel *AppModel::appsTrustedByYouModel() { ensureListModels(); return m_appsTrustedByYouModel; }
InstalledAppListModel *AppModel::verifiedAppsModel() { ensureListModels(); return m_verifiedAppsModel; }
// clang-format on

} // namespace qm
