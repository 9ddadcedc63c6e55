#pragma once

#include "SidebarItem.h"

#include <QMap>
#include <QString>

#include <optional>

namespace qm {

// What a section picks each time it is assigned, the search text emptied
// first: screenshot mode shows every section with an example picked.
struct Preselection {
    std::optional<QString> appKey;
    std::optional<QString> permissionService;
    std::optional<QString> grantID;
    std::optional<QString> trustedAppKey;

    bool operator==(const Preselection &) const = default;
};
// By section; a section without one keeps its search and picks.
using Preselections = QMap<SidebarItem, Preselection>;

} // namespace qm
