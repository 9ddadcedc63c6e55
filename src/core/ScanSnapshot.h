#pragma once

#include "GrantSnapshotEntry.h"

#include <QDateTime>
#include <QList>

namespace qm {

// The content of the baseline file: the grants of one scan, ordered by key.
struct ScanSnapshot {
    QDateTime scannedAt;
    QList<GrantSnapshotEntry> grants;

    bool operator==(const ScanSnapshot &) const = default;
};

} // namespace qm
