#pragma once

#include "GrantSnapshotEntry.h"
#include "KeyedListModel.h"

namespace qm {

// The grants gone since the last review, keyed by journal key. Roles: key,
// appName, identifier, permission.
class RemovedGrantListModel final : public RecordListModel<GrantSnapshotEntry> {
public:
    explicit RemovedGrantListModel(QObject *parent = nullptr);
};

} // namespace qm
