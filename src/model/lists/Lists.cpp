#include "Lists.h"

#include "AppGroupListModel.h"
#include "FullyTrustableAppListModel.h"
#include "GrantListModel.h"
#include "PermissionGroupListModel.h"
#include "PermissionListModel.h"
#include "SecurityCheckup.h"

#include <utility>

namespace qm {

Lists::Lists(std::function<int()> missingGrantCount, QObject *parent)
    : QObject(parent), m_recentGrantsModel(new GrantListModel(this)),
      m_needsAttentionGrantsModel(new GrantListModel(this)), m_highRiskGrantsModel(new GrantListModel(this)),
      m_filteredAppGroupsModel(new AppGroupListModel(this)),
      m_filteredPermissionGroupsModel(new PermissionGroupListModel(this)),
      m_trustedAppGroupsModel(new AppGroupListModel(this)),
      m_fullyTrustedAppsModel(new FullyTrustableAppListModel(this)),
      m_permissionListModel(new PermissionListModel(this)), m_securityCheckup(new SecurityCheckup(this)),
      m_missingGrantCount(std::move(missingGrantCount))
{
    // Before any view hears of the update, so that it reads the new count.
    connect(this, &Lists::listsUpdated, this, [this] { m_knownMissingGrantCount.reset(); });
}

int Lists::missingGrantCount() const
{
    if (!m_knownMissingGrantCount)
        m_knownMissingGrantCount = m_missingGrantCount();
    return *m_knownMissingGrantCount;
}

// clang-format off
KeyedListModel *Lists::recentGrantsModelObject() const { return m_recentGrantsModel; }
KeyedListModel *Lists::needsAttentionGrantsModelObject() const { return m_needsAttentionGrantsModel; }
KeyedListModel *Lists::highRiskGrantsModelObject() const { return m_highRiskGrantsModel; }
KeyedListModel *Lists::filteredAppGroupsModelObject() const { return m_filteredAppGroupsModel; }
KeyedListModel *Lists::filteredPermissionGroupsModelObject() const { return m_filteredPermissionGroupsModel; }
KeyedListModel *Lists::trustedAppGroupsModelObject() const { return m_trustedAppGroupsModel; }
KeyedListModel *Lists::fullyTrustedAppsModelObject() const { return m_fullyTrustedAppsModel; }
// clang-format on

} // namespace qm
