#pragma once

#include "AppGroupListModel.h"
#include "GrantListModel.h"
#include "PermissionGroup.h"

#include <QList>

namespace qm {

// The rows of the lists that the search field filters, as they stand before
// it does. Kept between updates, so that a keystroke filters these instead of
// deriving every list again.
struct UnsearchedLists {
    QList<GrantRow> recent;
    QList<GrantRow> needsAttention;
    QList<GrantRow> highRisk;
    QList<AppGroupRow> appGroups;
    QList<PermissionGroup> permissionGroups;
};

} // namespace qm
