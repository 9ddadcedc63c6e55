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

    bool operator==(const ScanResult &) const = default;
};

} // namespace qm
