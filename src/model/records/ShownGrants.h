#pragma once

#include "Grant.h"
#include "SharedGrant.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// The grants the last applied scan shows, read-only: what the objects that
// name or judge a grant need of the scan, without depending on how scans run.
class ShownGrants {
public:
    virtual ~ShownGrants() = default;
    // Every grant of the last applied scan, denied ones included.
    virtual const QList<Grant> &scannedGrants() const = 0;
    virtual const QList<Grant> &displayGrants() const = 0;
    // The displayed grants that count as granted.
    virtual const SharedGrants &grantedGrants() const = 0;
    // The displayed grant of this id; the first of equal ids.
    virtual std::optional<Grant> displayedGrant(const QString &grantID) const = 0;
    // Decided by the grant's app path alone.
    virtual bool isMissingAppOrFile(const Grant &grant) const = 0;
};

} // namespace qm
