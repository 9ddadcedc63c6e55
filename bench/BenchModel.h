#pragma once

#include "AppModel.h"
#include "TCCScannerOptions.h"

namespace qm::bench {

// Scans of this one store, denied rows included, as the app scans.
inline TCCScannerOptions singleStoreOptions(const QString &database)
{
    TCCScannerOptions options;
    options.databasePaths = {database};
    options.locationClientsPaths = {};
    options.notificationPrefsPaths = {};
    options.includeDenied = true;
    return options;
}

// Makes every list model the window reads, as the window does before the first scan.
inline void makeWindowListModels(AppModel &model)
{
    model.recentGrantsModel();
    model.needsAttentionGrantsModel();
    model.highRiskGrantsModel();
    model.filteredAppGroupsModel();
    model.filteredPermissionGroupsModel();
    model.trustedAppGroupsModel();
    model.securityCheckup();
    model.permissionListModel();
    model.selectedPermission()->grants();
}

} // namespace qm::bench
