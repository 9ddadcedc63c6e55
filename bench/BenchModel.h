#pragma once

#include "AppModel.h"
#include "AppGroupListModel.h"
#include "Baseline.h"
#include "Lists.h"
#include "ShownScan.h"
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

} // namespace qm::bench
