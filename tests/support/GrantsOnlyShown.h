#pragma once

#include "ShownGrants.h"

namespace qm::test {

// A stand-in scan for objects that read only its grants: no risk order, no
// groupings, no installed apps, and every path not looked at yet.
struct GrantsOnlyShown : ShownGrants {
    const QList<SharedGrant> &grantedByRisk() const override { return m_byRisk; }
    const QHash<QString, bool> &missingPathCache() const override { return m_missing; }
    const std::function<bool(const QString &path)> &pathCheck() const override { return m_pathCheck; }
    // Made of the displayed grants at every look, as they may change between two.
    const GrantsByApp &grantsByApp() const override
    {
        return m_byApp = GrantsByApp::of(SharedGrant::of(displayGrants()));
    }
    const QList<AppGroup> &appGroups() const override { return m_appGroups; }
    const QList<PermissionGroup> &permissionGroups() const override { return m_permissionGroups; }
    const QList<InstalledApp> &installedApps() const override { return m_installedApps; }

private:
    QList<SharedGrant> m_byRisk;
    QHash<QString, bool> m_missing;
    std::function<bool(const QString &path)> m_pathCheck;
    mutable GrantsByApp m_byApp;
    QList<AppGroup> m_appGroups;
    QList<PermissionGroup> m_permissionGroups;
    QList<InstalledApp> m_installedApps;
};

} // namespace qm::test
