#pragma once

#include "RowContext.h"
#include "SectionLists.h"
#include "ShownGrants.h"

#include <QString>

namespace qm {

// What the selection and the search field pick, as the lists read them.
struct ListSelection {
    QString searchText;
    bool appsHighRiskOnly = false;
};

// Everything the lists are made from, as the state stands at one update.
// Holds references: it lives no longer than that update.
struct ListInput {
    const RowContext &context;
    GrantVisibility visibility;
    const ListSelection &selection;
    // The grants, their groupings and the installed apps; a part the update
    // does not remake is never asked for, so what the scan makes on first use
    // is not made for nothing.
    const ShownGrants &shown;
    bool appStoreMode = false;
    // The App Security checkup covers the default Mac apps alone (that edition).
    bool defaultMacAppsOnly = false;
};

} // namespace qm
