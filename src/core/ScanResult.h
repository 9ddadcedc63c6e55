#pragma once

#include "Grant.h"
#include "ScanIssue.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

// The outcome of one scan.
struct ScanResult {
    QString generatedAt;
    // Database paths then location-register paths, read or not.
    QStringList databases;
    QList<Grant> grants;
    QList<ScanIssue> issues;
    // Stores that could not be read although no issue names them (optional
    // ones, or the fallbacks behind a failed one): nothing shows them, but
    // their grants are missing from this scan just the same. Given a default
    // so that results built from the first four fields need not name it.
    QStringList unreadSources = {};

    bool operator==(const ScanResult &) const = default;
};

} // namespace qm
