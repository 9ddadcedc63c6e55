#pragma once

#include "ListRows.h"
#include "PermissionGroup.h"

#include <QList>

namespace qm {

// The rows of the lists that the search field filters, as they stand before
// it does. Kept between updates, so that a keystroke filters these instead of
// deriving every list again.
// Rows with the ids their list model gives them, worked out once.
template <typename Row>
struct IdentifiedRows {
    QList<Row> rows;
    QList<QString> ids;
};

struct UnsearchedLists {
    IdentifiedRows<GrantRow> recent;
    IdentifiedRows<GrantRow> needsAttention;
    IdentifiedRows<GrantRow> highRisk;
    IdentifiedRows<AppGroupRow> appGroups;
    QList<PermissionGroup> permissionGroups;
};

} // namespace qm
