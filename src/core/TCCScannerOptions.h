#pragma once

#include "TCCDatabasePaths.h"

#include <QStringList>

namespace qm {

// The privacy scanner's configuration.
struct TCCScannerOptions {
    QStringList databasePaths = TCCDatabasePaths::defaults();
    QStringList locationClientsPaths = TCCDatabasePaths::locationDefaults();
    QStringList notificationPrefsPaths = TCCDatabasePaths::notificationDefaults();
    // false keeps only "allowed" and "limited" rows.
    bool includeDenied = true;
    // Bounds on reading one privacy database: how long to wait for a writer's
    // lock, and how long the whole read may take before it is stopped.
    int databaseBusyTimeoutMs = 2000;
    int databaseTimeLimitMs = 10000;

    bool operator==(const TCCScannerOptions &) const = default;
};

} // namespace qm
