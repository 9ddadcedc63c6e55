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

// Asks for every grant list, as a window does once their sections have been
// shown: the lists make them, and keep them up to date, only from then on.
inline void wantGrantLists(AppModel &model)
{
    for (std::size_t i = 0; i < grantListCount; ++i)
        model.lists()->grantListModel(GrantList(i));
}

} // namespace qm::bench
