#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "GrantLookup.h"
#include "Groupings.h"
#include "InstalledApp.h"
#include "PermissionGroup.h"
#include "SharedGrant.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// The shown scan (ShownScan) as the objects that name, judge or list a grant
// read it: its grants, read-only, without depending on how scans run.
class ShownGrants : public GrantLookup {
public:
    // Every grant of the last applied scan, denied ones included.
    virtual const QList<Grant> &scannedGrants() const = 0;
    virtual const QList<Grant> &displayGrants() const = 0;
    // The displayed grants that count as granted.
    virtual const SharedGrants &grantedGrants() const = 0;
    // The granted grants in the risk order, shared by the section lists' rows.
    virtual const QList<SharedGrant> &grantedByRisk() const = 0;
    // Decided by the grant's app path alone.
    virtual bool isMissingAppOrFile(const Grant &grant) const = 0;
    // Path -> missing, as the last look found the grants' app paths.
    virtual const QHash<QString, bool> &missingPathCache() const = 0;
    // How a path the cache has not seen is looked at.
    virtual const std::function<bool(const QString &path)> &pathCheck() const = 0;
    // Where each app's grants stand among the displayed grants.
    virtual const GrantsByApp &grantsByApp() const = 0;
    // The app and permission groupings of the displayed grants.
    virtual const QList<AppGroup> &appGroups() const = 0;
    virtual const QList<PermissionGroup> &permissionGroups() const = 0;
    // The apps the last installed-apps scan found.
    virtual const QList<InstalledApp> &installedApps() const = 0;
};

} // namespace qm
