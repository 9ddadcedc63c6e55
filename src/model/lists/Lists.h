#pragma once

#include "AppGroupListModel.h"
#include "FullyTrustableAppListModel.h"
#include "GrantListModel.h"
#include "KeyedListModel.h"
#include "PermissionGroupListModel.h"
#include "PermissionListModel.h"
#include "SecurityCheckup.h"

#include <QObject>

#include <functional>
#include <optional>

namespace qm {


// The long lists of the sections, as list models the views read. The model
// brings them up to date once per event-loop turn after the state they
// follow changed, then announces listsUpdated. QML sees each as a keyed list
// (count, indexOf, idAt) and reads its roles.
class Lists : public QObject {
    Q_OBJECT
    Q_PROPERTY(qm::KeyedListModel *recentGrantsModel READ recentGrantsModelObject CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *needsAttentionGrantsModel READ needsAttentionGrantsModelObject CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *highRiskGrantsModel READ highRiskGrantsModelObject CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *filteredAppGroupsModel READ filteredAppGroupsModelObject CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *filteredPermissionGroupsModel READ filteredPermissionGroupsModelObject CONSTANT)
    Q_PROPERTY(qm::KeyedListModel *trustedAppGroupsModel READ trustedAppGroupsModelObject CONSTANT)
    // The fully trusted apps in the order the advanced settings list them.
    Q_PROPERTY(qm::KeyedListModel *fullyTrustedAppsModel READ fullyTrustedAppsModelObject CONSTANT)
    // The Permissions list by band.
    Q_PROPERTY(qm::PermissionListModel *permissionListModel READ permissionListModel CONSTANT)
    // The App Security pane's lists, searched by its own field, and its summary.
    Q_PROPERTY(qm::SecurityCheckup *securityCheckup READ securityCheckup CONSTANT)
    Q_PROPERTY(int missingGrantCount READ missingGrantCount NOTIFY listsUpdated)

public:
    // The count is worked out when first read after an update, from the
    // state as it stands, and kept until the next update: every view that
    // opens reads it, and counting walks every grant.
    explicit Lists(std::function<int()> missingGrantCount, QObject *parent = nullptr);

    GrantListModel *recentGrantsModel() const { return m_recentGrantsModel; }
    GrantListModel *needsAttentionGrantsModel() const { return m_needsAttentionGrantsModel; }
    GrantListModel *highRiskGrantsModel() const { return m_highRiskGrantsModel; }
    AppGroupListModel *filteredAppGroupsModel() const { return m_filteredAppGroupsModel; }
    PermissionGroupListModel *filteredPermissionGroupsModel() const { return m_filteredPermissionGroupsModel; }
    AppGroupListModel *trustedAppGroupsModel() const { return m_trustedAppGroupsModel; }
    FullyTrustableAppListModel *fullyTrustedAppsModel() const { return m_fullyTrustedAppsModel; }
    PermissionListModel *permissionListModel() const { return m_permissionListModel; }
    SecurityCheckup *securityCheckup() const { return m_securityCheckup; }
    // The granted grants whose app or file is gone.
    int missingGrantCount() const;

signals:
    // The list models were brought up to date (derived flags may have changed).
    void listsUpdated();

private:
    KeyedListModel *recentGrantsModelObject() const;
    KeyedListModel *needsAttentionGrantsModelObject() const;
    KeyedListModel *highRiskGrantsModelObject() const;
    KeyedListModel *filteredAppGroupsModelObject() const;
    KeyedListModel *filteredPermissionGroupsModelObject() const;
    KeyedListModel *trustedAppGroupsModelObject() const;
    KeyedListModel *fullyTrustedAppsModelObject() const;

    GrantListModel *m_recentGrantsModel = nullptr;
    GrantListModel *m_needsAttentionGrantsModel = nullptr;
    GrantListModel *m_highRiskGrantsModel = nullptr;
    AppGroupListModel *m_filteredAppGroupsModel = nullptr;
    PermissionGroupListModel *m_filteredPermissionGroupsModel = nullptr;
    AppGroupListModel *m_trustedAppGroupsModel = nullptr;
    FullyTrustableAppListModel *m_fullyTrustedAppsModel = nullptr;
    PermissionListModel *m_permissionListModel = nullptr;
    SecurityCheckup *m_securityCheckup = nullptr;
    std::function<int()> m_missingGrantCount;
    mutable std::optional<int> m_knownMissingGrantCount;
};

} // namespace qm
