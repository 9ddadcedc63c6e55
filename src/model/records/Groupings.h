#pragma once

#include "AppGroup.h"
#include "PermissionGroup.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace qm {

// The groupings of the grants the app and permission lists show. Plain
// functions of their inputs, so a scan's can be made off the GUI thread.

// The displayed grants by app: each app holding a grant it may show, with its
// granted and refused grants by rank; apps by their highest rank, then name.
QList<AppGroup> groupApps(const QList<Grant> &displayGrants, bool showAllPermissions);
// The same of the displayed grants as shared records, which the groups share.
QList<AppGroup> groupApps(const QList<SharedGrant> &displayGrants, bool showAllPermissions);

// The app keys of these groups: of groupApps(), the apps that hold a
// permission the Apps section lists.
QSet<QString> appKeys(const QList<AppGroup> &groups);

// The granted grants the permission lists show.
QList<Grant> permissionAuditGrants(const SharedGrants &grantedGrants, bool showAllPermissions, bool hideDeletedApps,
                                   const std::function<bool(const Grant &)> &isMissing);

// The same of shared grants, shared again.
QList<SharedGrant> permissionAuditGrants(const QList<SharedGrant> &grantedGrants, bool showAllPermissions,
                                         bool hideDeletedApps, const std::function<bool(const Grant &)> &isMissing);

// Those grants by permission, apps by name in each; permissions by rank, then name.
QList<PermissionGroup> groupPermissions(const QList<SharedGrant> &auditGrants);

} // namespace qm
