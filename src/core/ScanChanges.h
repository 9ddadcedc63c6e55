#pragma once

#include "GrantChangeKind.h"
#include "GrantSnapshotEntry.h"

#include <QList>
#include <QMap>
#include <QString>

namespace qm {

// The outcome of one comparison with the baseline; never stored.
struct ScanChanges {
    // By journal key; a grant without a marker has not changed.
    QMap<QString, GrantChangeKind> markers;
    // Baseline grants the scan no longer holds, by permission then app name.
    QList<GrantSnapshotEntry> removed;

    bool operator==(const ScanChanges &) const = default;
};

} // namespace qm
