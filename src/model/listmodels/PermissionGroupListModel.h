#pragma once

#include "KeyedListModel.h"
#include "PermissionGroup.h"

namespace qm {

// A permission list keyed by the service key. Roles: id, displayName,
// explanation, riskBand, riskRank, grantCount.
class PermissionGroupListModel final : public RecordListModel<PermissionGroupSummary> {
public:
    explicit PermissionGroupListModel(QObject *parent = nullptr);
};

} // namespace qm
