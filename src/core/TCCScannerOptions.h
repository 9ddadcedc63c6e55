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

    bool operator==(const TCCScannerOptions &) const = default;
};

} // namespace qm
