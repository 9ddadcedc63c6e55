#pragma once

#include "Grant.h"

#include <QString>

#include <optional>

namespace qm {

// Finds a shown grant by its id: all that an object acting on one grant the
// user named needs of the scan.
class GrantLookup {
public:
    virtual ~GrantLookup() = default;
    // The displayed grant of this id; the first of equal ids.
    virtual std::optional<Grant> displayedGrant(const QString &grantID) const = 0;
};

} // namespace qm
